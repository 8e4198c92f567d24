/*
 * Launches the puck with an impulse, caps and ends its motion, and reacts to walls, holes, spikes
 * and pickups. Board events arrive as notifications, subscribed while the object is enabled, whose
 * handlers track challenge conditions or start a fall or burst routine. A shot records where it
 * began, the frame update watches the speed until the puck stops, and either routine ends by
 * returning the puck to that spot. That reset switches the object off and on, so the disable and
 * enable handlers run again.
 */
#include "games/tamsprig/puck.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "games/tamsprig/drag_input.h"
#include "games/tamsprig/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace Tamsprig {

namespace {

// Must list the same names as onEnable: one left out would keep its observer after disabling and
// gain another on the next enable.
constexpr const char* kObserved[] = {
    "CollectibleWasSelected", "FellInHole",       "HitSpike",        "WallWasHit",
    "PaddleWasHit",           "CoinWasCollected", "StarWasCollected"};

std::string condition(const char* name) {
    return ChallengeManager::GetCondition<std::string>(name, "");
}

}  // namespace

void Puck::onEnable() {
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "CollectibleWasSelected",
                    [this](const engine::Value& note) { PuckWasSelected(note); });
    bus.addObserver(owner, "FellInHole", [this] { MakePuckFall(); });
    bus.addObserver(owner, "HitSpike", [this] { MakePuckExplode(); });
    bus.addObserver(owner, "WallWasHit", [this] { RegisterBounce(); });
    bus.addObserver(owner, "PaddleWasHit", [this] { RegisterBounce(); });
    bus.addObserver(owner, "CoinWasCollected", [this] { CoinWasCollected(); });
    bus.addObserver(owner, "StarWasCollected", [this] { StarWasCollected(); });

    // Fetched before the icon and colour are applied, because both setters do nothing without a
    // renderer.
    puckSVG = getComponentInChildren<engine::VectorRenderer>(true);
    // Applies the stored choice through the same handler as a live selection, with index 0 when
    // none is saved.
    PuckWasSelected(engine::Value(GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0)));
    PuckScale = transform()->localScale();
    setColour(Color::white);
}

void Puck::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    for (const char* name : kObserved) bus.removeObserver(gameObject(), name);
    // Deactivating the object ends the hole and spike routines.
    fallingOrBursting_ = false;
}

void Puck::start() {
    if (startedOnce_) return;
    // The cap is captured once, so a later start cannot record a value already lowered by
    // ForcePuckSlowdown as the normal one.
    startedOnce_ = true;
    storedMaxVelocity = MaxVelocity;
}

void Puck::setColour(const Color& colour) {
    if (engine::VectorRenderer* image = puckSVG.get()) image->color = colour;
}

void Puck::ChangePuck(const std::string& icon) {
    if (engine::VectorRenderer* image = puckSVG.get()) image->setImageName(icon);
}

void Puck::PuckWasSelected(const engine::Value& note) {
    GameSpecificStorage* storage = GameSpecificStorage::find();
    if (storage == nullptr) return;
    const auto index = note.as<int>();
    // With five icons, 0 to 4 pass. Negatives must be rejected here, before the cast to an
    // unsigned index below.
    if (index < 0 || index >= static_cast<int>(storage->collectibleIcons.size())) {
        ZDebug::LogWarning("[Puck] No collectible icon for index " + std::to_string(index));
        return;
    }
    ChangePuck(storage->collectibleIcons[static_cast<std::size_t>(index)]);
}

void Puck::ForceStopPuck(bool sendNotification) {
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) {
        body->setVelocity(Vector2::zero);
        body->setAngularVelocity(0.0f);
    }
    // Undoes any slowdown, so the next shot begins with the full cap.
    MaxVelocity = storedMaxVelocity;
    isMoving = false;
    if (sendNotification) NotificationServer::instance().postNotification("PuckStoppedMoving");
}

void Puck::SlingPuck(const Vector2& direction) {
    NotificationServer::instance().postNotification("PuckWasSlung");
    PreviousShotPosition = transform()->position();
    if (engine::Rigidbody2D* body = MyPhysicsBody.get())
        body->addForce(direction, engine::ForceMode2D::Impulse);
    isMoving = true;
    MaxVelocity = storedMaxVelocity;
    PlaytimeOverseer* overseer = PlaytimeOverseer::instance();
    if (overseer == nullptr) return;
    if (overseer->isFTUE()) {
        overseer->resetMovesLeft();
        overseer->turnOffTutorial();
    }
    // A count of zero or less is left as it is.
    if (overseer->totalShotsRemaining > 0) --overseer->totalShotsRemaining;
}

// Reductions add up until the next stop or shot: two calls of 2 turn a cap of 10 into 6.
void Puck::ForcePuckSlowdown(float slowdownAmount) {
    MaxVelocity -= slowdownAmount;
}

void Puck::update() {
    engine::Rigidbody2D* body = MyPhysicsBody.get();
    if (body != nullptr && isMoving) {
        const Vector2 velocity = body->velocity();
        const float speed = velocity.magnitude();
        if (speed <= MinVelocityForStop) {
            ForceStopPuck(true);
        } else if (speed > MaxVelocity) {
            normalisedVelocity = velocity.normalized();
            // Keeps the direction and trims only the length: (12, 16) has speed 20, so a cap of 10
            // gives (6, 8).
            body->setVelocity(normalisedVelocity * MaxVelocity);
        }
    }
    if (failAtTime > 0.0f && engine::Time::time() > failAtTime &&
        ChallengeManager::GetCondition<float>("time limit", 0.0f) > 0.0f) {
        PlaytimeOverseer* overseer = PlaytimeOverseer::find();
        // During a level transition the deadline stays armed, so the failure waits for the
        // transition to end. Clearing it first makes it fire once.
        if (overseer != nullptr && !overseer->transitioningBetweenLevels) {
            failAtTime = -1.0f;
            overseer->ForceFailChallenge();
        }
    }
}

void Puck::RegisterBounce() {
    if (ChallengeManager::GetCondition<int>("maximum bounces", -1) <= 0) return;
    // Starting from 2, the first two bounces report 1 and 0, and the third fails the challenge.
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

void Puck::StarWasCollected() {
    if (condition("collect in one shot") == "stars") collectedStarThisShot = true;
}

void Puck::MakePuckFall() {
    if (fallingOrBursting_) return;
    DragInput::SetAllowedDrag(false);
    // Here the hole is the goal: the level finishes with no fall and no reset.
    if (condition("succeed on touch") == "hole") {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance()) overseer->LevelFinished();
        return;
    }
    // Set before the routine starts, so another hole or spike hit is ignored until onDisable
    // clears it during the reset.
    fallingOrBursting_ = true;
    startRoutine(fall());
}

engine::Routine Puck::fall() {
    const Vector3 target(0.1f, 0.1f, 0.1f);
    float elapsed = 0.0f;
    ForceStopPuck(true);
    const bool invisible = ChallengeManager::GetCondition<bool>("invisible puck", false);
    // An invisible puck is shown for the fall, then hidden again after the reset.
    if (invisible && puckSVG) puckSVG->setEnabled(true);
    while (elapsed <= 0.5f) {
        const float t = elapsed / 0.5f;
        // Each step starts from the current scale, so the shrink speeds up: from 1, t = 0.2 gives
        // 0.82 and t = 0.4 then gives 0.532, not 0.64.
        transform()->setLocalScale(Vector3::lerp(transform()->localScale(), target, t));
        setColour(Color::lerp(Color::white, transparentWhite, t));
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    if (condition("fail on touch") == "hole") {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
            overseer->ForceFailChallenge();
    }
    co_await engine::waitSeconds(0.5);
    ResetPuck();
    if (invisible && puckSVG) puckSVG->setEnabled(false);
}

void Puck::MakePuckExplode() {
    if (fallingOrBursting_) return;
    DragInput::SetAllowedDrag(false);
    fallingOrBursting_ = true;
    startRoutine(burst());
}

engine::Routine Puck::burst() {
    setColour(transparentWhite);
    float duration = 0.0f;
    if (engine::ParticleSystem* particles = deathParticles.get()) {
        particles->play();
        duration = particles->main().duration;
    }
    ForceStopPuck(true);
    // Waits twice the effect's duration, so 1.5 gives 3 seconds; without particles the wait is
    // zero.
    co_await engine::waitSeconds(2.0 * duration);
    if (condition("fail on touch") == "spike") {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
            overseer->ForceFailChallenge();
    }
    const bool invisible = ChallengeManager::GetCondition<bool>("invisible puck", false);
    ResetPuck();
    // ResetPuck turns the renderer on, so hiding has to come after it.
    if (invisible && puckSVG) puckSVG->setEnabled(false);
}

void Puck::ResetPuck() {
    engine::GameObject* object = gameObject();
    object->setActive(false);
    transform()->setPosition(PreviousShotPosition);
    // The scale must be restored before reactivation, because onEnable reads it back into
    // PuckScale and would otherwise adopt the shrunken size as normal.
    transform()->setLocalScale(PuckScale);
    setColour(Color::white);
    object->setActive(true);
    DragInput::SetAllowedDrag(true);
    if (engine::Rigidbody2D* body = MyPhysicsBody.get()) body->setVelocity(Vector2::zero);
    if (puckSVG) puckSVG->setEnabled(true);
}

}  // namespace Tamsprig
