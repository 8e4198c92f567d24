/*
 * Shows the challenges of the game as a list of buttons, previews one and starts it. The list
 * copies a template button for the enabled challenges at its first move-in and recounts the
 * completed ones at each move-in. A pressed button passes its challenge to the list, which stores
 * it in the static previewedChallenge and opens the description panel, so the two panels share
 * nothing else. Starting hands that challenge to the ChallengeManager before the game is notified.
 * A completion comes back as a notification and refreshes the one button concerned.
 */
#include "shell/challenges/challenge_panels.h"

#include <fmt/format.h>

#include "engine/math/vector3.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/close_button.h"
#include "shell/challenges/challenge_analytics.h"

namespace {
std::string localized(std::string_view key) {
    return LocalizationController::stringForKey(key).value_or("");
}

// The search resumes behind the inserted text, so a replacement that contains the token is not
// replaced again. In "<1> of <1>" with "12", the first match is at 0 and the search goes on from
// 2. The token must not be empty, or the loop would not end.
void replaceAll(std::string& text, std::string_view token, std::string_view with) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + with.size())) {
        text.replace(at, token.size(), with);
    }
}
}  // namespace

// ---- ChallengeButton ----------------------------------------------------------------------

void ChallengeButton::Initialise(int challengeNum, std::shared_ptr<Challenge> newChallenge) {
    if (newChallenge) challenge = std::move(newChallenge);
    if (!challenge) return;
    if (numberText && challengeNum > 0) numberText->setText(std::to_string(challengeNum));
    if (nameText) {
        nameText->setFont(
            LocalizationController::currentFont());  // a localised text: the language's font
        // The challenge's name doubles as its localisation key.
        nameText->setText(localized(challenge->name));
    }
    const bool completed = challenge->completed();
    if (button) button->setInteractable(!completed);
    if (completedIndicator) completedIndicator->setActive(completed);
}

void ChallengeButton::ShowChallenge() {
    if (ChallengeUI* list = ChallengeUI::instance()) list->ShowChallenge(challenge);
}

// ---- ChallengeUI --------------------------------------------------------------------------

void ChallengeUI::awake() {
    // Registered once here and not at each move-in, so reopening the panel adds no second
    // observer.
    NotificationServer::instance().addObserver(
        gameObject(), "challengeCompleted",
        [this](const engine::Value& v) { ChallengeCompleted(v); });
}

void ChallengeUI::panelWillMoveIn() {
    ChallengeManager* manager = ChallengeManager::instance();
    if (manager == nullptr) return;
    // Filtered before numbering, so a disabled challenge leaves no gap in the numbers.
    std::vector<std::shared_ptr<Challenge>> shown;
    for (const std::shared_ptr<Challenge>& challenge : manager->challenges) {
        if (!manager->isDisabled(*challenge)) shown.push_back(challenge);
    }
    // Buttons are made once, so the script must have defined and disabled its challenges before
    // the first move-in.
    if (!initialised) {
        ChallengeButton* templateButton = buttonTemplate.get();
        if (templateButton == nullptr) {
            ZDebug::LogError("[ChallengeUI] No button template for the challenge list", this);
        } else {
            engine::Transform* parent =
                buttonParent ? buttonParent.get() : templateButton->transform()->parent();
            const engine::Vector3 first = templateButton->transform()->localPosition();
            int number = 0;
            for (const std::shared_ptr<Challenge>& challenge : shown) {
                ChallengeButton* copy = engine::instantiate(templateButton, parent);
                // The offset counts from 0 and the label from 1: with a spacing of 150 the third
                // copy sits 300 below the template and shows 3.
                copy->transform()->setLocalPosition(
                    first - engine::Vector3(0.0f, buttonSpacing * number, 0.0f));
                copy->gameObject()->setActive(true);
                ++number;
                // Keyed by the raw pointer because the completion notification carries the same
                // pointer.
                buttonsByChallenge[challenge.get()] = engine::Ref<ChallengeButton>(copy);
                copy->Initialise(number, challenge);
            }
        }
        initialised = true;
    }
    int completed = 0;
    for (const std::shared_ptr<Challenge>& challenge : shown)
        completed += challenge->completed() ? 1 : 0;
    if (progressCountText)
        progressCountText->setText(fmt::format("{} / {}", completed, shown.size()));
}

void ChallengeUI::ChallengeCompleted(const engine::Value& challengeObject) {
    if (!challengeObject.is<Challenge*>()) return;
    auto it = buttonsByChallenge.find(challengeObject.as<Challenge*>());
    // A disabled challenge has no entry here. The arguments -1 and null refresh the button but
    // keep its number and challenge.
    if (it != buttonsByChallenge.end() && it->second) it->second->Initialise(-1, nullptr);
}

void ChallengeUI::ShowChallenge(const std::shared_ptr<Challenge>& challenge) {
    // Must be set before the panel is shown, as the panel reads it when it moves in.
    ChallengeDescriptionUI::previewedChallenge = challenge;
    MenuController::showUI("ChallengeDescriptionPanel");
}

void ChallengeUI::HideChallenge() {
    if (ChallengeManager* manager = ChallengeManager::instance())
        manager->setActiveChallenge(nullptr);
}

// ---- ChallengeDescriptionUI ---------------------------------------------------------------

void ChallengeDescriptionUI::panelWillMoveIn() {
    if (!previewedChallenge || !description) return;
    std::string text = localized(previewedChallenge->locKey);
    // Tokens go by the position of the condition in the script line: with "time:30.5,targets:8",
    // "<1>" becomes 30 and "<2>" becomes 8. A missing goal leaves an empty string.
    replaceAll(text, "<1>", previewedChallenge->GetGoalValueForLoc(0));
    replaceAll(text, "<2>", previewedChallenge->GetGoalValueForLoc(1));
    replaceAll(text, "<3>", previewedChallenge->GetGoalValueForLoc(2));
    description->setFont(LocalizationController::currentFont());
    description->setText(std::move(text));
}

void ChallengeDescriptionUI::panelWillMoveOut() {
    NotificationServer::instance().postNotification("ForceBoardReset",
                                                    engine::Value(suppressStopChallenge));
}

void ChallengeDescriptionUI::ReturnToChallengeMenu() {
    previewedChallenge = nullptr;
    MenuController::hideUI("ChallengeDescriptionPanel");
}

void ChallengeDescriptionUI::StartChallenge() {
    // Set before any panel is hidden, since a move-out sends this flag along with its board reset.
    suppressStopChallenge = true;
    ChallengeManager* manager = ChallengeManager::instance();
    if (manager == nullptr) return;
    // Activated before the notifications, so that their observers can already read the challenge's
    // conditions.
    manager->setActiveChallenge(previewedChallenge);
    ChallengeAnalytics::challengeStart(manager->activeChallengeName);
    MenuController::hideUI("ChallengesPanel");
    CloseButton::show(false);
    NotificationServer& server = NotificationServer::instance();
    server.postNotification("StartChallenge");
    server.postNotification("ForceInstantBoardReset", engine::Value(suppressStopChallenge));
    server.postNotification("StartChallengeRound");
    // On the game's storage, so that it runs while this panel is inactive.
    engine::Behaviour* host = GameSpecificStorage::instance();
    // The panel may be destroyed during the delay; the handle then resolves to null, where a
    // captured pointer would dangle.
    engine::ObjectHandle self = handle();
    AnimationHelper::playAfterDelay(
        host != nullptr ? host : static_cast<engine::Behaviour*>(this), 1.0f, [self] {
            if (auto* panel = static_cast<ChallengeDescriptionUI*>(engine::Object::resolve(self))) {
                panel->suppressStopChallenge = false;
            }
        });
}
