/*
 * Builds the challenge buttons and leads from a press to a running round. A button hands its
 * challenge to the menu, which shows it in the popup and remembers it as displayedChallenge;
 * starting makes that one active and starts the game. On completion a notification leads the menu
 * to the matching button, found by the challenge's address. ChallengeManager must have filled its
 * list before the panel first moves in, because the buttons are built once.
 */
#include <fmt/format.h>

#include "engine/core/ascii.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/localization/localization_controller.h"
#include "games/corvantide/active_singleton.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"

namespace Corvantide {

// A null challenge or a negative number leaves the current one in place, so Initialise(nullptr,
// -1) just refreshes the completed state.
void ChallengeButton::Initialise(std::shared_ptr<Challenge> newChallenge, int number) {
    if (newChallenge) challenge = std::move(newChallenge);
    if (number >= 0) {
        if (engine::Text* t = nameText.get()) t->setText(std::to_string(number));
    }
    // Without a challenge this is false and the button stays pressable, but the menu's
    // ShowChallenge ignores the null it is then handed.
    const bool completed = challenge && challenge->completed();
    if (engine::Button* b = button.get()) b->setInteractable(!completed);
    if (engine::GameObject* o = completedIndicator.get()) o->setActive(completed);
}

void ChallengeButton::ShowChallenge() {
    ChallengesMenu* menu = engine::findObjectOfType<ChallengesMenu>(true);
    if (menu == nullptr) {
        ZDebug::LogError("[ChallengeButton] no challenges menu in the scene");
        return;
    }
    menu->ShowChallenge(challenge);
}

void ChallengesMenu::awake() {
    NotificationServer::instance().addObserver(
        gameObject(), "challengeCompleted",
        [this](const engine::Value& payload) { challengeCompleted(payload); });
}

void ChallengesMenu::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "challengeCompleted");
}

void ChallengesMenu::panelWillMoveIn() {
    // Cleared as the panel comes in, so that one finished challenge round leads back here once.
    shouldReturnToChallengesMenu = false;
    ChallengeManager* manager = engine::findObjectOfType<ChallengeManager>(true);
    if (manager == nullptr) {
        ZDebug::LogError("[ChallengesMenu] no challenge manager in the scene");
        return;
    }
    if (!initialised) {
        ChallengeButton* source = buttonTemplate.get();
        engine::Transform* parent = buttonParent.get();
        int number = 1;
        for (const std::shared_ptr<Challenge>& challenge : manager->challenges) {
            if (source == nullptr) break;
            ChallengeButton* copy = engine::instantiate(source, parent);
            copy->gameObject()->setName(fmt::format("Challenge{}", number));
            copy->gameObject()->setActive(true);
            // The raw pointer stays valid as a key because the button's Initialise stores a
            // shared_ptr to the same challenge.
            buttonsByChallenge[challenge.get()] = copy;
            copy->Initialise(challenge, number);
            ++number;
        }
        initialised = true;
    }
    int completed = 0;
    for (const std::shared_ptr<Challenge>& challenge : manager->challenges)
        completed += challenge->completed() ? 1 : 0;
    if (engine::Text* t = progressCountText.get())
        t->setText(fmt::format("{} / {}", completed, manager->challenges.size()));
}

void ChallengesMenu::ShowChallenge(const std::shared_ptr<Challenge>& challenge) {
    if (!challenge) return;
    displayedChallenge = challenge;
    if (engine::GameObject* popup = detailPopup.get()) popup->setActive(true);
    if (engine::Text* t = detailText.get()) {
        t->setFont(LocalizationController::currentFont());  // a localised text: the language's font
        t->setText(challenge->localizedDescription());
    }
    engine::VectorImage* icon = detailIcon.get();
    if (icon == nullptr) return;
    // Hidden first, so that a challenge with no icon, or with one missing from goalIcons, does not
    // show the icon of the previous challenge.
    icon->gameObject()->setActive(false);
    if (!challenge->goalIconName) return;
    const std::string wanted = engine::ascii::toLower(*challenge->goalIconName);
    for (const std::string& name : goalIcons) {
        if (engine::ascii::toLower(name) != wanted) continue;
        icon->setImageName(name);
        icon->gameObject()->setActive(true);
        return;
    }
}

void ChallengesMenu::HideChallenge() {
    if (engine::GameObject* popup = detailPopup.get()) popup->setActive(false);
    displayedChallenge.reset();
}

void ChallengesMenu::StartChallenge() {
    const std::shared_ptr<Challenge> challenge = displayedChallenge;
    if (!challenge) {
        ZDebug::LogWarning("[ChallengesMenu] start pressed without a challenge shown");
        return;
    }
    // Set before StartGame, since the round's conditions are read through activeChallenge; set
    // later, reads at the start would get their defaults.
    ChallengeManager::activeChallenge = challenge;
    challenge->StartChallenge();
    HideChallenge();
    if (CorvantideControl* control = activeSingleton<CorvantideControl>()) control->StartGame();
}

void ChallengesMenu::challengeCompleted(const engine::Value& payload) {
    const Challenge* done = payload.as<Challenge*>();
    auto it = buttonsByChallenge.find(done);
    // Complete has already stored the flag, so the refresh disables the button and shows its
    // completed indicator. A challenge without a button is skipped, and the popup closes in either
    // case.
    if (it != buttonsByChallenge.end()) {
        if (ChallengeButton* b = it->second.get()) b->Initialise(nullptr, -1);
    }
    HideChallenge();
}

}  // namespace Corvantide
