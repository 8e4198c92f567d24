/*
 * Connects the climber to the screen through notifications and starts play. Building the ladder at
 * the start is what lets the climber's update begin to move it. From then on "PlayerFalling"
 * brings the climb bar up, a press or Space asks the climber to wait for a rung, and
 * "DistanceClimbedUpdate" rewrites the label. Panel and label listen only while enabled.
 */
#include "games/rungwhistle/rungwhistle_panels.h"

#include "engine/input/input.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/rungwhistle/ladder_manager.h"
#include "games/rungwhistle/ladder_player.h"

void RungwhistleControl::playtimeShouldBegin() {
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
    if (Rungwhistle::LadderManager* ladder = Rungwhistle::LadderManager::instance())
        ladder->InitialSpawn();
    // Play has begun: the deep-link controller takes a waiting support link now.
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
}

namespace Rungwhistle {

void GamePanel::onEnable() {
    const engine::Ref<GamePanel> self(this);
    NotificationServer::instance().addObserver(gameObject(), "PlayerFalling", [self] {
        if (GamePanel* panel = self.get()) panel->ShowButton();
    });
}

void GamePanel::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "PlayerFalling");
}

void GamePanel::ShowButton() {
    if (SimpleAnimator* animator = bottomBarMoveIn.get()) animator->moveToFront();
    if (engine::GameObject* bar = bottomBar.get()) bar->setActive(true);
}

void GamePanel::ClimbButtonWasPressed() {
    LadderPlayerController* climber = LadderPlayerController::instance();
    // The climber is asked before the bar is touched. The bar stays active while it plays out, so
    // a second press can still arrive here; its refusal keeps the animation from being started
    // again.
    if (climber == nullptr || !climber->ClimbRestart()) return;
    // The callback holds the bar itself and not the panel, so it can hide the bar without needing
    // the panel.
    const engine::Ref<engine::GameObject> bar = bottomBar;
    if (SimpleAnimator* animator = bottomBarMoveIn.get()) {
        animator->goReverse([bar] {
            if (engine::GameObject* b = bar.get()) b->setActive(false);
        });
    } else if (engine::GameObject* b = bar.get()) {
        b->setActive(false);
    }
}

void ClimbKey::update() {
    GamePanel* target = panel.get();
    if (target == nullptr || !engine::Input::getKeyDown(engine::KeyCode::Space)) return;
    // activeInHierarchy also counts the parents, so Space does nothing while an enclosing object
    // is inactive.
    if (target->bottomBar && target->bottomBar->activeInHierarchy())
        target->ClimbButtonWasPressed();
}

void DistanceClimbedLabel::onEnable() {
    const engine::Ref<DistanceClimbedLabel> self(this);
    NotificationServer::instance().addObserver(gameObject(), "DistanceClimbedUpdate",
                                               [self](const engine::Value& note) {
                                                   if (DistanceClimbedLabel* l = self.get())
                                                       l->UpdateDisplay(note);
                                               });
    // The climber posts only distances above zero, so the "0m" has to be written here.
    ResetDisplay();
}

void DistanceClimbedLabel::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "DistanceClimbedUpdate");
}

void DistanceClimbedLabel::UpdateDisplay(const engine::Value& note) {
    if (engine::Text* text = label.get())
        text->setText(std::to_string(note.as<std::int64_t>()) + "m");
}

void DistanceClimbedLabel::ResetDisplay() {
    UpdateDisplay(engine::Value(0));
}

}  // namespace Rungwhistle
