/*
 * Drives a rechargeable shield and the touch and keyboard control that raises it. Charge runs from
 * 0 to 1 in currCharge: update() drains it while the shield is up and refills it while it is down,
 * and asteroid hits take a further lump. The collector turns pointer and key presses into
 * ActivateShield() and DeactivateShield() calls, ignoring them outside unpaused gameplay. Round
 * events reset the state, and the meters and shield art are repainted from the charge on each
 * gameplay frame.
 */
#include "games/skerrowin/shield.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/physics2d/physics2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/sound/sound_controller.h"
#include "games/shared/game_layers.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/skerrowin_control.h"
#include "shell/challenges/challenge_manager.h"

namespace Skerrowin {

void Shield::start() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "startGame", [this] {
        DeactivateShield();
        capacityModifier = ChallengeManager::GetCondition("shield capacity", 1.0f);
        // A capacity of 0 or less would divide the drain by zero: the shield would empty
        // and refill every other frame.
        if (!(capacityModifier > 0.0f)) {
            // The negated test also catches NaN, which a plain "<= 0" comparison would let
            // through.
            ZDebug::LogWarning(fmt::format(
                "[Shield] shield capacity {} is not above 0; it counts as 1", capacityModifier));
            capacityModifier = 1.0f;
        }
        currCharge = 1.0f;
    });
    bus.addObserver(gameObject(), "LevelWasCompleted", [this] { currCharge = 1.0f; });
    bus.addObserver(gameObject(), "endGame", [this] { DeactivateShield(); });
    if (engine::GameObject* bubble = shieldObject.get()) {
        shieldCollider = bubble->getComponentInChildren<engine::CircleCollider2D>(true);
        shieldArt = bubble->getComponentInChildren<engine::VectorRenderer>();
    }
    DeactivateShield();
}

// Raising needs at least minChargeToUse, so a drained shield must first recharge to that
// threshold. Asteroids already inside the bubble are killed and paid for before it appears.
void Shield::ActivateShield() {
    engine::GameObject* bubble = shieldObject.get();
    if (bubble == nullptr || currCharge < minChargeToUse || isUp()) return;
    const engine::CircleCollider2D* circle = shieldCollider.get();
    if (circle != nullptr) {
        const engine::Vector3 at = bubble->transform()->position();
        // The collider radius is local, so it is scaled to world units: radius 0.5 at scale 3
        // queries 1.5.
        const float radius = circle->radius() * circle->transform()->lossyScale().x;
        const std::vector<engine::Collider2D*> hits = engine::Physics2D::overlapCircleAll(
            engine::Vector2(at.x, at.y), radius, 1u << Tovin::GameLayers::kAsteroid);
        std::vector<const Asteroid*> charged;
        for (engine::Collider2D* hit : hits) {
            Asteroid* asteroid = hit->getComponentInParent<Asteroid>(true);
            if (asteroid == nullptr) return;  // not a rock: the shield stays down this time
            // A rock killed earlier in this loop, or one with two colliders, is paid once.
            if (asteroid->dead || asteroid->dying ||
                std::find(charged.begin(), charged.end(), asteroid) != charged.end())
                continue;
            // Recorded before Die() so that a second collider of the same asteroid finds it here
            // and costs nothing more.
            charged.push_back(asteroid);
            // With startingHP 2 and a weight of 0.1 this takes 0.2. The charge may fall below zero
            // here; update() brings it back to 0 on its next drain step and drops the shield.
            currCharge -= asteroid->startingHP * drainPerAsteroidWeight;
            asteroid->Die(true);
            // A kill that ended the round (a completed challenge) leaves the shield down.
            if (!SkerrowinControl::inGameplay) return;
        }
    }
    bubble->setActive(true);
    SoundController::playLoopingEvent("shieldloop", "shield", nullptr);
}

void Shield::DeactivateShield() {
    if (engine::GameObject* bubble = shieldObject.get()) {
        // An inactive bubble means the shield is already down, so repeated calls do not stop the
        // loop again.
        if (!bubble->activeSelf()) return;
        bubble->setActive(false);
    }
    SoundController::stopLoopingEvent("shield");
}

// Only subtracts; the check for an empty shield is left to the next update().
void Shield::HitAsteroid(float asteroidStartingHP) {
    currCharge -= drainPerAsteroidWeight * asteroidStartingHP;
}

void Shield::setMeterFill(engine::Image& meter, float fill) {
    meter.setFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

void Shield::update() {
    if (!SkerrowinControl::inUnpausedGameplay()) return;
    const float dt = engine::Time::deltaTime();
    if (isUp()) {
        // Capacity stretches time rather than the 0 to 1 range: at drainSpeed 0.5 a full shield
        // lasts 2 seconds with capacity 1 and 4 with capacity 2. Recharging slows by the same
        // factor.
        currCharge -= drainSpeed * dt / capacityModifier;
        if (currCharge <= 0.0f) {
            currCharge = 0.0f;
            DeactivateShield();
        }
    } else {
        currCharge = std::min(1.0f, currCharge + rechargeSpeed * dt / capacityModifier);
    }
    // Uses the same threshold as ActivateShield(), so normalColor means there is enough charge to
    // raise the shield. A raised shield can show lowColor and still hold until it reaches 0.
    const engine::Color colour = currCharge >= minChargeToUse ? normalColor : lowColor;
    for (const engine::Ref<engine::Image>& meter : meters) {
        if (engine::Image* image = meter.get()) {
            // maxMeterFill scales the picture only: charge 0.5 with a maximum of 0.8 fills 0.4.
            setMeterFill(*image, currCharge * maxMeterFill);
            image->setColor(colour);
        }
    }
    if (engine::VectorRenderer* art = shieldArt.get()) art->color = colour;
}

void ShieldTouchCollector::press() {
    if (!SkerrowinControl::inUnpausedGameplay()) return;
    if (Shield* shield = Shield::find()) shield->ActivateShield();
}

void ShieldTouchCollector::release() {
    if (!SkerrowinControl::inUnpausedGameplay()) return;
    if (Shield* shield = Shield::find()) shield->DeactivateShield();
}

// Adds only the change in this collector's holds to heldBy_. Going from pointer and key to key
// alone adds 1 - 2 = -1, and repeating the same state adds 0.
void ShieldTouchCollector::setHeld(bool pointer, bool key) {
    const int before = (pointerHeld_ ? 1 : 0) + (keyHeld_ ? 1 : 0);
    pointerHeld_ = pointer;
    keyHeld_ = key;
    heldBy_ += (pointerHeld_ ? 1 : 0) + (keyHeld_ ? 1 : 0) - before;
}

void ShieldTouchCollector::onPointerDown(engine::PointerEventData&) {
    setHeld(true, keyHeld_);
    press();
}

void ShieldTouchCollector::onPointerUp(engine::PointerEventData&) {
    setHeld(false, keyHeld_);
    // Pointer and key can hold together, so the shield drops only when the last of them lets go.
    if (!keyHeld_) release();
}

void ShieldTouchCollector::update() {
    using engine::Input;
    using engine::KeyCode;
    const KeyCode s = static_cast<KeyCode>('s');
    if (Input::getKeyDown(s) || Input::getKeyDown(KeyCode::DownArrow)) {
        setHeld(pointerHeld_, true);
        press();
    }
    // S and the down arrow count as one hold, which ends once both are up.
    if (keyHeld_ && !Input::getKey(s) && !Input::getKey(KeyCode::DownArrow)) {
        setHeld(pointerHeld_, false);
        if (!pointerHeld_) release();
    }
}

// Takes this collector's holds back out of heldBy_, so a disabled one is no longer counted.
void ShieldTouchCollector::onDisable() {
    setHeld(false, false);
}

}  // namespace Skerrowin
