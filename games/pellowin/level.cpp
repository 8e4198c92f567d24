/*
 * Carries a shot from launch to outcome. A launch notification places the ball at the arrow and
 * sends it along the arrow's up axis; a flag or kill trigger then takes the ball out of play and
 * posts the result. A level reset puts the ball back at rest for the next shot. The solver reuses
 * the same launch code on copies of the first ball, turning the one shared arrow for each copy.
 */
#include "games/pellowin/level.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "framework/core/events/notification_server.h"
#include "games/pellowin/pellowin_control.h"

using engine::Vector2;
using engine::Vector3;

namespace Pellowin {

// ---- Physics2DBall ----

void Physics2DBall::takeParts() {
    // Only empty references are filled, so parts assigned beforehand are kept, and a launch or
    // reset needs no earlier set-up call.
    if (!myTransform) myTransform = transform();
    if (!myRigidBody) myRigidBody = gameObject()->getComponent<engine::Rigidbody2D>();
}

void Physics2DBall::launchFrom(const Vector3& position, const Vector3& direction, float velocity) {
    takeParts();
    // A flag or kill contact deactivates the ball, and the solver copies a deactivated original,
    // so each launch has to switch it on.
    gameObject()->setActive(true);
    stopAllRoutines();
    myTransform->setPosition(position);
    engine::Rigidbody2D* body = myRigidBody.get();
    if (body == nullptr) return;
    body->setCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    body->setBodyType(engine::RigidbodyType2D::Dynamic);
    body->setGravityScale(kGravityScale);
    // Normalizing leaves the speed to velocity alone: direction (0, 2, 0) at 10 gives (0, 10), not
    // (0, 20).
    const Vector3 v = direction.normalized() * velocity;
    body->setVelocity(Vector2(v.x, v.y));
}

void Physics2DBall::reset(const Vector3& position) {
    takeParts();
    gameObject()->setActive(true);
    myTransform->setPosition(position);
    stopAllRoutines();
    if (engine::Rigidbody2D* body = myRigidBody.get()) {
        // Both velocities are cleared along with gravity, because a leftover velocity would carry
        // the ball off the tee even without gravity. The next launch sets the gravity scale again.
        body->setVelocity(Vector2(0.0f, 0.0f));
        body->setAngularVelocity(0.0f);
        body->setGravityScale(0.0f);
    }
    solveSet = -1;
}

// ---- BallLauncher ----

void BallLauncher::awake() {
    // The callback captures this, so onDestroy has to remove it under the same object and name.
    NotificationServer::instance().addObserver(gameObject(), "BallsShouldLaunchNotification",
                                               [this] { launch(); });
}

void BallLauncher::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "BallsShouldLaunchNotification");
}

void BallLauncher::reset() {
    if (Physics2DBall* ball = firstBall.get(); ball != nullptr && arrowTransform)
        ball->reset(arrowTransform->position());
}

void BallLauncher::launch() {
    if (Physics2DBall* ball = firstBall.get(); ball != nullptr && arrowTransform)
        ball->launchFrom(arrowTransform->position(), arrowTransform->up(), launchVelocity);
}

void BallLauncher::solve() {
    if (Physics2DBall* ball = firstBall.get()) ball->gameObject()->setActive(false);
    engine::Time::setTimeScale(solveTimeScale);
    startRoutine(solveRoutine());
}

engine::Routine BallLauncher::solveRoutine() {
    allBallSets.clear();
    // Single-precision steps of 0.1 up to 15: 150 sets.
    float t = 0.0f;
    int setIndex = 0;
    while (t < kSolveDuration) {
        // The set fires before the wait, so set 0 is already in flight when the routine first
        // suspends. The index passed equals the set's position in allBallSets.
        allBallSets.push_back(launchSolveSet(setIndex++));
        t += kSetInterval;
        co_await engine::waitSeconds(kSetInterval);
    }
}

std::vector<engine::Ref<Physics2DBall>> BallLauncher::launchSolveSet(int setIndex) {
    std::vector<engine::Ref<Physics2DBall>> set;
    Physics2DBall* original = firstBall.get();
    engine::Transform* arrow = arrowTransform.get();
    if (original == nullptr || arrow == nullptr) return set;
    set.reserve(kBallsPerSet);
    for (int i = 0; i < kBallsPerSet; ++i) {
        // The turn starts from identity for each ball, since rotate adds to the current rotation:
        // ball 1 belongs at -75 degrees, but would get -80 - 75 = -155 without this.
        arrow->setRotation(engine::Quaternion::identity);
        arrow->rotate(Vector3(0.0f, 0.0f, solveAngle(i)));
        Physics2DBall* copy = engine::instantiate(original, original->transform()->parent());
        if (copy == nullptr) continue;
        // Marked before launch, so that the flag can tell this copy from the player's ball on
        // contact.
        copy->enableSolveSet(setIndex);
        set.emplace_back(copy);
        copy->launchFrom(arrow->position(), arrow->up(), launchVelocity);
    }
    return set;
}

// ---- LevelController ----

void LevelController::awake() {
    // Registered before the level switches itself off below, since this notification is what
    // switches it on again.
    NotificationServer::instance().addObserver(gameObject(), "LevelShouldResetNotification",
                                               [this] { reset(); });
    gameObject()->setActive(false);
}

void LevelController::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "LevelShouldResetNotification");
}

void LevelController::reset() {
    gameObject()->setActive(true);
    if (BallLauncher* l = launcher.get()) l->reset();
}

void LevelController::solve(std::function<void(bool)> complete) {
    // Set before the launcher starts, so that outcomes of the solver's balls are counted and do
    // not end an attempt.
    PellowinControl::isSolving = true;
    solveComplete = std::move(complete);
    if (BallLauncher* l = launcher.get()) l->solve();
}

// ---- objectives ----

Physics2DBall* ballInPlay(engine::Collider2D* other) {
    if (other == nullptr) return nullptr;
    engine::GameObject* object = other->gameObject();
    Physics2DBall* ball = object->getComponent<Physics2DBall>();
    if (ball == nullptr) {
        // A collider may sit on a different object from its body, so the ball is also looked for
        // on the body's object.
        if (engine::Rigidbody2D* body = other->attachedRigidbody())
            ball = body->gameObject()->getComponent<Physics2DBall>();
    }
    if (ball == nullptr || !ball->gameObject()->activeInHierarchy()) return nullptr;
    return ball;
}

void FlagCollider::onTriggerEnter2D(engine::Collider2D* other) {
    Physics2DBall* ball = ballInPlay(other);
    if (ball == nullptr) return;
    // Deactivated before posting, so an observer that puts the ball back in play is not undone
    // afterwards.
    ball->gameObject()->setActive(false);
    NotificationServer& bus = NotificationServer::instance();
    // A solver copy posts two notifications, this one carrying the ball and then the general
    // completion; the player's ball, with solveSet -1, posts only the second.
    if (ball->solveSet >= 0) bus.postNotification("ObjectiveDidSolveNotification", ball);
    bus.postNotification("ObjectiveDidCompleteNotification");
}

void KillCollider::onTriggerEnter2D(engine::Collider2D* other) {
    Physics2DBall* ball = ballInPlay(other);
    if (ball == nullptr) return;
    ball->gameObject()->setActive(false);
    NotificationServer::instance().postNotification("ObjectiveDidFailNotification");
}

}  // namespace Pellowin
