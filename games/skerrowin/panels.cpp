#include "games/skerrowin/panels.h"

#include "engine/input/input.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/sound/sound_controller.h"
#include "games/skerrowin/skerrowin_control.h"
#include "shell/challenges/challenge_manager.h"

namespace Skerrowin {

// ---- MainMenu ----

void MainMenu::panelWillMoveIn() {
    buttonWasPressed = false;
    NotificationServer::instance().postNotification("returnToMainMenu");
}

void MainMenu::StartGame() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    if (SkerrowinControl* control = SkerrowinControl::instance()) control->StartGame();
}

// ---- FTUEOverlay ----

void FTUEOverlay::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    SkerrowinControl* control = SkerrowinControl::instance();
    if (control == nullptr) return;
    control->HideFTUE();
    control->StartGame();
}

// ---- HUD ----

void HUD::awake() {
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "playerScoreDidChange", [this](const engine::Value& score) {
        if (engine::Text* t = playerScoreText.get()) t->setText(std::to_string(score.as<int>()));
    });
    bus.addObserver(owner, "godModeChanged", [this](const engine::Value& on) {
        if (engine::GameObject* indicator = godModeIndicator.get())
            indicator->setActive(on.as<bool>());
    });
    bus.addObserver(owner, "startGame", [this] {
        if (engine::Text* t = levelText.get()) t->setText("1");
        if (engine::GameObject* button = pauseButton.get()) button->setActive(true);
        if (engine::GameObject* counter = challengeCounter.get()) {
            const ChallengeManager* manager = ChallengeManager::find();
            counter->setActive(manager != nullptr && manager->activeChallenge() &&
                               ChallengeManager::GetCondition("finish after levels", -1) < 1);
        }
        if (engine::Text* t = challengeScoreText.get()) t->setText("0");
    });
    bus.addObserver(owner, "touchDown", [] {});
    bus.addObserver(owner, "nextLevel", [this](const engine::Value& level) {
        if (engine::Text* t = levelText.get()) t->setText(std::to_string(level.as<int>()));
    });
    if (engine::Text* t = playerScoreText.get()) t->setText("0");
}

void HUD::update() {
    // The controller writes the challenge counter's text (time left, kills left).
    if (const SkerrowinControl* control = SkerrowinControl::find()) {
        engine::Text* t = challengeScoreText.get();
        if (t != nullptr && t->text() != control->challengeScoreText)
            t->setText(control->challengeScoreText);
    }
    const bool key = engine::Input::getKeyDown(engine::KeyCode::Escape) ||
                     engine::Input::getKeyDown(static_cast<engine::KeyCode>('p'));
    // The keys press the pause button of a round in progress; over the options they wait.
    if (key && SkerrowinControl::inGameplay && !MenuController::panelIsShowing("OptionsMenu"))
        Pause();
}

void HUD::Pause() {
    SkerrowinControl::setPaused(!SkerrowinControl::paused());
    SoundController* sound = SoundController::find();
    if (SkerrowinControl::paused()) {
        if (sound != nullptr) sound->pauseSFX();
        MenuController::showUI("PausePanel");
    } else {
        if (sound != nullptr) sound->unPauseSFX();
        MenuController::hideUI("PausePanel");
    }
}

// ---- PausePanel ----

void PausePanel::Unpause() {
    if (HUD* hud = HUD::find()) {
        hud->Pause();
        return;
    }
    SkerrowinControl::setPaused(false);
    MenuController::hideUI("PausePanel");
}

void PausePanel::ShowSettings() {
    MenuController::showUI("OptionsMenu", engine::Value(true));
}

}  // namespace Skerrowin
