/*
 * Moves the puck through its life on a table: it takes the selected skin, is held under a speed
 * cap, and is carried through holes and teleporters. Table events arrive as notifications while
 * the object is enabled; hole and teleport handlers check the payload and then hand over to a
 * routine that runs across frames. The falling_ flag ties these together, since hole and teleport
 * messages are dropped while it is set. Challenge rules are read on the spot from
 * ChallengeManager, and a win or loss is passed to PlaytimeOverseer.
 */
#include "games/drumhollow/puck.h"

#include <cstddef>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "games/drumhollow/board_elements.h"
#include "games/drumhollow/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace Drumhollow {

namespace {

// Must list the same names that onEnable subscribes to, because onDisable unsubscribes by walking
// this array. A name missing here would leave its handler registered on a disabled puck.
constexpr const char* kObserved[] = {
    "CollectibleWasSelected", "FellInHole",      "Teleport", "WallWasHit",
    "PaddleWasHit",           "CoinWasCollected"};

std::string condition(const char* name) {
    return ChallengeManager::GetCondition<std::string>(name, "");
}

}  // namespace

// Runs again on each reactivation, including the one inside ResetPuck. The renderer has to be
// looked up before the skin and colour are applied, as both go through puckSVG.
void Puck::onEnable() {
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "CollectibleWasSelected",
                    [this](const engine::Value& note) { PuckWasSelected(note); });
    bus.addObserver(owner, "FellInHole", [this](const engine::Value& note) { MakePuckFall(note); });
    bus.addObserver(owner, "Teleport", [this](const engine::Value& note) { Teleport(note); });
    bus.addObserver(owner, "WallWasHit", [this] { RegisterBounce(); });
    bus.addObserver(owner, "PaddleWasHit", [this] { RegisterBounce(); });
    bus.addObserver(owner, "CoinWasCollected", [this] { CoinWasCollected(); });

    puckSVG = getComponentInChildren<engine::VectorRenderer>(true);
    PuckWasSelected(engine::Value(GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0)));
    // The current scale becomes the size restored after a fall, so the object must be back at full
    // size before it is enabled; a half-shrunk puck would be recorded as normal.
    PuckScale = transform()->localScale();
    setColour(Color::white);
}

void Puck::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    for (const char* name : kObserved) bus.removeObserver(gameObject(), name);
    // Deactivating the object ends the hole and teleport routines.
    falling_ = false;
}

void Puck::start() {
    if (startedOnce_) return;
    startedOnce_ = true;
    // Kept from the first start only, so a cap later lowered by ForcePuckSlowdown does not replace
    // the stored value.
    storedMaxVelocity = MaxVelocity;
}

// Undoes what a fall, a teleport or the phasing challenge may have left behind, so the next user
// of the pooled puck gets it visible, full size, at rest and under gravity.
bool Puck::OnEnterPool(BehaviourObjectPool& pool) {
    transform()->setLocalScale(PuckScale);
    setColour(Color::white);
    setGravity(1.0f);
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) {
        body->setVelocity(Vector2::zero);
        body->setAngularVelocity(0.0f);
    }
    falling_ = false;
    return BehaviourThatPools::OnEnterPool(pool);
}

void Puck::setColour(const Color& colour) {
    if (engine::VectorRenderer* image = puckSVG.get()) image->color = colour;
}

void Puck::setGravity(float scale) {
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) body->setGravityScale(scale);
}

void Puck::ChangePuck(const std::string& icon) {
    if (engine::VectorRenderer* image = puckSVG.get()) image->setImageName(icon);
}

void Puck::ChangePuck(int collectibleIndex) {
    const auto& list = CollectionController::collectibles;
    if (collectibleIndex < 0 || collectibleIndex >= static_cast<int>(list.size()) ||
        !list[static_cast<std::size_t>(collectibleIndex)]) {
        ZDebug::LogWarning("[Puck] No collectible " + std::to_string(collectibleIndex) +
                           " in the collection; the puck keeps its skin");
        return;
    }
    ChangePuck(list[static_cast<std::size_t>(collectibleIndex)]->icon);
}

// Serves both the notification and the saved choice read in onEnable. The index points into the
// storage's collectibleIcons, not the collection list that ChangePuck(int) uses; a payload of
// another type is ignored silently.
void Puck::PuckWasSelected(const engine::Value& note) {
    GameSpecificStorage* storage = GameSpecificStorage::find();
    if (storage == nullptr || !(note.is<int>() || note.is<std::int64_t>())) return;
    const auto index = note.as<int>();
    if (index < 0 || index >= static_cast<int>(storage->collectibleIcons.size())) {
        ZDebug::LogWarning("[Puck] No collectible icon for index " + std::to_string(index));
        return;
    }
    ChangePuck(storage->collectibleIcons[static_cast<std::size_t>(index)]);
}

// Lowers the cap, not the current speed, and repeated calls add up. With a cap of 10 and an amount
// of 3, a puck moving at 9 is cut to 7 by the next update, while one at 5 is unaffected.
void Puck::ForcePuckSlowdown(float slowdownAmount) {
    MaxVelocity -= slowdownAmount;
}

void Puck::update() {
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) {
        // The puck on a table is always live: a body at rest would sleep on a moving wall
        // that slides away under it.
        body->wakeUp();
        const Vector2 velocity = body->velocity();
        if (velocity.magnitude() > MaxVelocity) {
            normalisedVelocity = velocity.normalized();
            body->setVelocity(normalisedVelocity * MaxVelocity);
        }
    }
    const float now = engine::Time::time();
    if (ChallengeManager::GetCondition<bool>("phasing puck", false)) {
        // The ping-pong climbs to 1.2 in 2.4 seconds and returns in another 2.4. Clamping at 1
        // holds the puck at the full fade from second 2.0 to 2.8 of each 4.8-second cycle.
        const float fade = engine::Mathf::clamp01(engine::Mathf::pingPong(now * 0.5f, 1.2f));
        setColour(Color::lerp(Color::white, transparentWhite, fade));
    }
    PlaytimeOverseer* overseer = PlaytimeOverseer::find();
    if (overseer == nullptr || overseer->transitioningBetweenLevels) return;
    // Deadlines are absolute times, and a value of zero or below means unarmed. Each is disarmed
    // before the overseer is called, so it fires once. The time limit is tested first and returns,
    // so it wins if both deadlines pass in the same frame.
    if (failAtTime > 0.0f && now > failAtTime &&
        ChallengeManager::GetCondition<float>("time limit", 0.0f) > 0.0f) {
        failAtTime = -1.0f;
        overseer->ForceFailChallenge();
        return;
    }
    if (winAtTime > 0.0f && now >= winAtTime &&
        ChallengeManager::GetCondition<float>("survive for seconds", 0.0f) > 0.0f) {
        winAtTime = -1.0f;
        overseer->ChallengeSucceed();
    }
}

void Puck::RegisterBounce() {
    if (ChallengeManager::GetCondition<int>("maximum bounces", -1) <= 0) return;
    // Starting from 2, the first two bounces post 1 and 0, and the third fails the challenge.
    if (remainingBounces != 0) {
        --remainingBounces;
        NotificationServer::instance().postNotification("BounceRegistered",
                                                        engine::Value(remainingBounces));
        return;
    }
    remainingBounces = -1;
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance()) overseer->ForceFailChallenge();
}

void Puck::CoinWasCollected() {
    if (condition("collect in one shot") == "coins") collectedCoinThisShot = true;
}

void Puck::MakePuckFall(const engine::Value& note) {
    HoleTrigger* hole = note.is<HoleTrigger*>() ? note.as<HoleTrigger*>() : nullptr;
    if (hole == nullptr || falling_) return;
    const Vector2 exit(hole->exitPoint.x, hole->exitPoint.y);
    // Checked before falling_ is set, so a winning touch never starts the fall.
    if (condition("succeed on touch") == "hole") {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance()) overseer->ChallengeSucceed();
        return;
    }
    falling_ = true;
    // Position and exit direction are passed by value, so the routine does not need the hole to
    // outlive it.
    startRoutine(fall(hole->transform()->position(), exit));
}

engine::Routine Puck::fall(Vector3 holePosition, Vector2 exitDirection) {
    const Vector3 target(0.1f, 0.1f, 0.1f);
    float elapsed = 0.0f;
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) {
        body->setVelocity(Vector2::zero);
        body->setAngularVelocity(0.0f);
    }
    setGravity(0.0f);
    while (elapsed <= kHoleSeconds) {
        const float t = elapsed / kHoleSeconds;
        // Scale and position are interpolated from their current values, so the steps compound:
        // after frames at t = 0.25 and 0.5, 0.375 of the distance remains instead of 0.5. The
        // colour starts from fixed white and fades linearly.
        transform()->setLocalScale(Vector3::lerp(transform()->localScale(), target, t));
        setColour(Color::lerp(Color::white, transparentWhite, t));
        const Vector3 at = transform()->position();
        const Vector3 into(holePosition.x, holePosition.y, at.z);
        transform()->setPosition(Vector3::lerp(at, into, t));
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    // Tested only after the shrink has played, so the fall is seen before the challenge fails.
    if (condition("fail on touch") == "hole") {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
            overseer->ForceFailChallenge();
        // The failed challenge has sent the puck back to the pool.
        if (!gameObject()->activeInHierarchy()) co_return;
    }
    co_await engine::waitSeconds(kHoleHoldSeconds);
    setColour(Color::white);
    transform()->setLocalScale(PuckScale);
    setGravity(1.0f);
    if (engine::Rigidbody2D* body = MyPhysicsBody.get())
        body->addForce(exitDirection.normalized() * kHoleThrowSpeed, engine::ForceMode2D::Impulse);
    // Cleared last, so hole and teleport messages stay ignored until the puck has been thrown out.
    falling_ = false;
}

void Puck::Teleport(const engine::Value& note) {
    Teleporter* destination = note.is<Teleporter*>() ? note.as<Teleporter*>() : nullptr;
    if (destination == nullptr || falling_) return;
    const Vector3 at = destination->transform()->position();
    engine::Rigidbody2D* body = MyPhysicsBody.get();
    // The speed has to be read before the body is stopped, because jump uses it to launch the puck
    // at the other end.
    const float speed = body != nullptr ? body->velocity().magnitude() : 0.0f;
    if (body != nullptr) {
        body->setVelocity(Vector2::zero);
        body->setAngularVelocity(0.0f);
    }
    setGravity(0.0f);
    startRoutine(jump(Vector2(at.x, at.y),
                      Vector2(destination->exitPoint.x, destination->exitPoint.y), speed));
}

// The puck waits one frame, motionless and weightless, before it moves. The exit point serves as a
// direction, so its length does not matter; the impulse is divided by the body's mass, so entry
// speed is matched at a mass of 1.
engine::Routine Puck::jump(Vector2 to, Vector2 exitDirection, float speed) {
    co_await engine::nextFrame();
    transform()->setPosition(Vector3(to.x, to.y, 0.0f));
    setGravity(1.0f);
    if (engine::Rigidbody2D* body = MyPhysicsBody.get())
        body->addForce(exitDirection.normalized() * speed, engine::ForceMode2D::Impulse);
}

// Switching the object off ends a running fall or jump, which would otherwise keep moving the
// puck. Scale is restored while it is inactive because onEnable records it again on reactivation.
void Puck::ResetPuck() {
    engine::GameObject* object = gameObject();
    object->setActive(false);
    transform()->setPosition(PreviousShotPosition);
    transform()->setLocalScale(PuckScale);
    setColour(Color::white);
    object->setActive(true);
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) body->setVelocity(Vector2::zero);
    if (puckSVG) puckSVG->setEnabled(true);
}

}  // namespace Drumhollow
