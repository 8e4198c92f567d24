/*
 * Walks the player through the panels named in choicePanels, taking one pick from each. A button's
 * press goes to ChoiceTemplate::MadeAChoice, which passes on one per enabling to
 * ChoiceUI::MadeAChoice. That method checks the selected button against the panel in front,
 * appends the pick to the shared FerrowickGameplay::choicesMade and shows the next panel.
 * BeginChoosing has to run first, because picks are dropped until it sets choosing_.
 */
#include "games/ferrowick/choice_ui.h"

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"

namespace Ferrowick {

namespace {

// Climbs from the object itself towards the root, so its own name can match too; a null object
// gives false.
bool isUnder(engine::GameObject* object, const std::string& panelName) {
    for (engine::Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        if (t->gameObject()->name() == panelName) return true;
    }
    return false;
}

}  // namespace

void ChoiceUI::BeginChoosing() {
    currentPanelIndex = 0;
    choosing_ = !choicePanels.empty();
    MenuController::showUI("ColoursPanel");
}

PossibleChoice ChoiceUI::choiceFrom(engine::GameObject* source) {
    PossibleChoice choice;
    if (source == nullptr) return choice;
    if (auto* text = source->getComponentInChildren<engine::Text>())
        choice.choiceText = text->text();
    if (auto* picture = source->getComponentInChildren<engine::VectorImage>()) {
        choice.choiceImage = picture->imageName();
        choice.choiceTint = picture->color();
        choice.choiceScale = picture->transform()->localScale();
    }
    return choice;
}

void ChoiceUI::MadeAChoice() {
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* source = events != nullptr ? events->currentSelectedGameObject() : nullptr;
    // The range checks must stay ahead of the indexing in isUnder's argument. Once the index has
    // moved on, a late press on the answered panel fails here.
    if (!choosing_ || currentPanelIndex < 0 ||
        currentPanelIndex >= static_cast<int>(choicePanels.size()) ||
        !isUnder(source, choicePanels[currentPanelIndex])) {
        ZDebug::Log("[ChoiceUI] A pick outside the panel in front is not recorded.");
        return;
    }
    FerrowickGameplay::choicesMade.push_back(choiceFrom(source));
    ++currentPanelIndex;
    if (currentPanelIndex < static_cast<int>(choicePanels.size())) {
        MenuController::showUI(choicePanels[currentPanelIndex]);
    } else {
        // With three panels the last pick takes the index from 2 to 3, which ends the run and
        // rewinds it.
        currentPanelIndex = 0;
        choosing_ = false;
        MenuController::showUI("GameOverPanel");
    }
}

void ChoiceTemplate::onEnable() {
    actualUI = engine::findObjectOfType<ChoiceUI>(true);
    buttonWasPressed = false;
}

void ChoiceTemplate::MadeAChoice() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    if (ChoiceUI* ui = actualUI.get()) ui->MadeAChoice();
}

}  // namespace Ferrowick
