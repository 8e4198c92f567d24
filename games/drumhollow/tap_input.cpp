/*
 * Turns touches and keys into flipper strokes and throws the puck off the flippers. Pointer and
 * key events feed one hold count; its first press and last release post PlayerStartedTap and
 * PlayerEndedTap, which FlipperMovement answers by switching the hinge motor. In a challenge with
 * a tap limit a press also uses up a tap, and going over the limit fails the challenge.
 * FlipperMirror copies the left flipper's angle, FlipperCollider handles the rebound, and the
 * autotest calls press and release directly, past the hold count.
 */
#include "games/drumhollow/tap_input.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics2d/rigidbody2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "games/drumhollow/board_elements.h"
#include "games/drumhollow/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"

using engine::Vector2;

namespace Drumhollow {

namespace {

// keyHeld_ is indexed in step with this list, so it needs an entry for each key added here.
constexpr engine::KeyCode kKeys[] = {engine::KeyCode::Space, engine::KeyCode::LeftArrow,
                                     engine::KeyCode::RightArrow};

bool flipInput() {
    return ChallengeManager::GetCondition<bool>("flip input", false);
}

}  // namespace

// ---- TapInput ----

void TapInput::awake() {
    // From the scene's start, not the game view's first showing: a challenge may start
    // before the view has ever been up.
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "StartChallenge", [this] { SetTaps(); });
    bus.addObserver(gameObject(), "StopChallenge", [this] { ClearTaps(); });
}

void TapInput::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "StartChallenge");
    bus.removeObserver(gameObject(), "StopChallenge");
}

void TapInput::SetTaps() {
    // A limit of -1 means that taps are not counted; it is also the value when the challenge sets
    // no such condition.
    numberOfTapsAllowed = ChallengeManager::GetCondition<int>("taps allowed", -1);
    numberOfTapsUsed = 0;
}

void TapInput::ClearTaps() {
    numberOfTapsAllowed = -1;
}

void TapInput::press() {
    NotificationServer& bus = NotificationServer::instance();
    bus.postNotification("PlayerStartedTap");
    playSound("Drumhollow_MovePaddle");
    if (numberOfTapsAllowed < 0) return;
    ++numberOfTapsUsed;
    // With 3 taps allowed, the presses report 2, 1 and 0 left; the fourth reports -1 and fails the
    // challenge.
    bus.postNotification("TapsAllowedChanged",
                         engine::Value(numberOfTapsAllowed - numberOfTapsUsed));
    if (numberOfTapsUsed > numberOfTapsAllowed) {
        // Cleared before the failure is forced, so further presses are no longer counted and
        // cannot fail the challenge again.
        numberOfTapsAllowed = -1;
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
            overseer->ForceFailChallenge();
    }
}

void TapInput::release() {
    NotificationServer::instance().postNotification("PlayerEndedTap");
}

void TapInput::down() {
    // Overlapping holds make one stroke: with Space down and then a finger down the count goes 1,
    // 2, and the flippers drop when both are let go.
    if (held_++ == 0) press();
}

void TapInput::up() {
    // After onDisable has reset the count, a finger still on the screen can send a late up.
    // Without this check the count would go below zero and the next press would be missed.
    if (held_ == 0) return;
    if (--held_ == 0) release();
}

void TapInput::onPointerDown(engine::PointerEventData&) {
    down();
}

void TapInput::onPointerUp(engine::PointerEventData&) {
    up();
}

void TapInput::update() {
    // The keys count while the table is on screen and the in-game options are not up.
    const bool playing = MenuController::panelIsShowing("GameView") &&
                         !MenuController::panelIsShowing(OptionsPanel::kPanelName);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (!keyHeld_[i] && playing && engine::Input::getKeyDown(kKeys[i])) {
            keyHeld_[i] = true;
            down();
        } else if (keyHeld_[i] && !engine::Input::getKey(kKeys[i])) {
            keyHeld_[i] = false;
            up();
        }
    }
}

void TapInput::onDisable() {
    // The view went away under a held press: the flippers drop and the next press counts.
    for (bool& key : keyHeld_) key = false;
    // The end is posted only when something was held, so hiding an idle view sends no stray
    // release.
    if (held_ > 0) {
        held_ = 0;
        release();
    }
}

// ---- flippers ----

void FlipperMovement::start() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "PlayerStartedTap", [this] { raiseFlipper(); });
    bus.addObserver(gameObject(), "PlayerEndedTap", [this] { dropFlipper(); });
    // With flipped input the motor runs at rest, so the flippers start raised and a press lowers
    // them.
    if (flipInput()) setMotor(true);
}

void FlipperMovement::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "PlayerStartedTap");
    bus.removeObserver(gameObject(), "PlayerEndedTap");
}

void FlipperMovement::setMotor(bool on) {
    if (engine::HingeJoint2D* hinge = leftFlipper.get()) hinge->setUseMotor(on);
}

void FlipperMovement::raiseFlipper() {
    // The condition is read at the stroke itself, so a challenge that starts mid-scene takes
    // effect from the next press or release.
    setMotor(!flipInput());
}

void FlipperMovement::dropFlipper() {
    setMotor(flipInput());
}

void FlipperMirror::lateUpdate() {
    engine::Transform* left = leftFlipper.get();
    if (left == nullptr) return;
    // A left flipper at 25 degrees puts this one at -25; running in lateUpdate lets the left one's
    // update come first.
    transform()->setEulerAngles(-left->eulerAngles());
}

float FlipperCollider::forceFactor(float distanceFromPivot) const {
    // A straight line from the hinge's value at distance 0 to the tip's at 1, continuing beyond
    // it. With 2 at the hinge and 6 at the tip, a distance of -0.5 gives 4; the side does not
    // matter.
    return hingeForceMultiplier +
           (tipForceMultiplier - hingeForceMultiplier) * std::abs(distanceFromPivot);
}

void FlipperCollider::onCollisionEnter2D(const engine::Collision2D& collision) {
    NotificationServer::instance().postNotification("FlipperWasHit");
    playSound("Drumhollow_HitFlipper");
    hits.clear();
    for (const auto& contact : collision.contacts) hits.push_back(contact.point);
    if (hits.empty()) return;
    hit = hits.front();
    hitNormal = collision.contacts.front().normal;
    engine::Rigidbody2D* body = collision.rigidbody;
    if (body == nullptr) return;
    // The arrival (relative to the flipper, at the first touch) mirrored about the
    // contact normal, at the arrival's speed.
    const Vector2 arrival = collision.relativeVelocity;
    // A puck arriving at (3, -4) on a normal of (0, -1) has a dot product of 4 and leaves at (3,
    // 4), with its speed of 5 kept.
    reflect = arrival - 2.0f * Vector2::dot(arrival, hitNormal) * hitNormal;
    body->setVelocity(reflect.normalized() * arrival.magnitude());
    const float pivotX = rotater ? rotater->position().x : transform()->position().x;
    // The contact normal points into the flipper: the push goes the other way.
    flipperForce = -hitNormal * forceFactor(hit.x - pivotX);
    // Applied after the velocity is set, which would otherwise wipe out the push.
    body->addForce(flipperForce, engine::ForceMode2D::Impulse);
}

// ---- the autotest bot at the table ----

void TableAutotest::queueTasks() {
    using Step = void (AutotestTask::*)();
    if (engine::Random::range(0, 10) == 0) {
        queueWait();
        // queueOwn takes members of the base task, hence the cast; it holds as long as the call is
        // made on a TableAutotest.
        queueOwn(static_cast<Step>(&TableAutotest::pause));
        queueWait();
        return;
    }
    queueOwn(static_cast<Step>(&TableAutotest::raise));
    queueWait();
    queueOwn(static_cast<Step>(&TableAutotest::drop));
}

void TableAutotest::fillActionList() {
    // The actions reach the task through this reference and do nothing once it is null.
    engine::Ref<TableAutotest> self(this);
    actions.emplace_back("flip", [self] {
        if (TableAutotest* t = self.get()) {
            t->raise();
            t->drop();
        }
    });
    actions.emplace_back("pause", [self] {
        if (TableAutotest* t = self.get()) t->pause();
    });
}

void TableAutotest::raise() {
    // This skips the hold count but uses up challenge taps as a player's press does, so a raise
    // needs its own drop.
    if (TapInput* input = engine::findObjectOfType<TapInput>(true)) input->press();
}

void TableAutotest::drop() {
    if (TapInput* input = engine::findObjectOfType<TapInput>(true)) input->release();
}

void TableAutotest::pause() {
    pressButtonWithName("OptionsButton");
}

}  // namespace Drumhollow
