/*
 * Turns the recorded picks into a column of entries and removes them again on restart.
 * panelWillMoveIn reads FerrowickGameplay::choicesMade, copies choicesTemplate under choicesHolder
 * for each pick and keeps a reference to the copy in previousChoices. clearEntries destroys
 * entries through those references alone, so a copy left out of that list would stay on the panel.
 */
#include "games/ferrowick/game_over_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/ferrowick/ferrowick_control.h"

namespace Ferrowick {

void GameOverUI::clearEntries() {
    for (const engine::Ref<engine::GameObject>& entry : previousChoices) {
        // An entry that is already gone yields null and is skipped.
        if (engine::GameObject* o = entry.get()) engine::destroy(o);
    }
    previousChoices.clear();
}

void GameOverUI::panelWillMoveIn() {
    clearEntries();
    engine::GameObject* source = choicesTemplate.get();
    engine::GameObject* holder = choicesHolder.get();
    // The old entries are cleared by now, so a missing template or holder leaves an empty list.
    if (source == nullptr || holder == nullptr) return;
    const std::vector<PossibleChoice> newestFirst(FerrowickGameplay::choicesMade.rbegin(),
                                                  FerrowickGameplay::choicesMade.rend());
    const engine::Vector3 at = source->transform()->position();
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const PossibleChoice& choice = newestFirst[i];
        engine::GameObject* entry =
            engine::instantiate(source, engine::Vector3(at.x, at.y, 0.0f),
                                source->transform()->rotation(), holder->transform());
        auto* rect = entry->getComponent<engine::RectTransform>();
        const float h = rect != nullptr ? rect->rect().height : 0.0f;
        const engine::Vector3 local = entry->transform()->localPosition();
        // Rows are two entry heights apart: with a height of 100, i = 0, 1, 2 gives y = 0, 200,
        // 400.
        entry->transform()->setLocalPosition(
            engine::Vector3(local.x, static_cast<float>(i) * h * 2.0f, 0.0f));
        if (auto* text = entry->getComponentInChildren<engine::Text>(true))
            text->setText(choice.choiceText);
        if (auto* picture = entry->getComponentInChildren<engine::VectorImage>(true)) {
            // For a pick without a picture this copies the record's defaults, whose zero scale
            // hides the element.
            picture->setImageName(choice.choiceImage);
            picture->setColor(choice.choiceTint);
            picture->transform()->setLocalScale(choice.choiceScale);
        }
        previousChoices.emplace_back(entry);
        // The template is inactive, so the copy is switched on only once it is filled.
        entry->setActive(true);
    }
}

void GameOverUI::RestartGame() {
    MenuController::hideUI("GameOverPanel");
    MenuController::switchMainGroup("StartPanel");
    MenuController::showUI("StartPanel");
    clearEntries();
    // Emptied along with the entries, so the next run's list starts from nothing.
    FerrowickGameplay::SetupGame();
}

}  // namespace Ferrowick
