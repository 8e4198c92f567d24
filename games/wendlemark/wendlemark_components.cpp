/*
 * Runs the toy's ball and paddles. The ball goes to its start position, then waits for the
 * scene-boot notification before it launches. A paddle that touches an object tagged as the ball
 * sends it the PaddleHit message by name, so paddles need no link to the ball's class, and a reset
 * region repeats the reset and the launch. The paddles take their positions from the pointer or
 * from a target at each update, and do nothing while that camera or target is unset.
 */
#include "games/wendlemark/wendlemark_components.h"

#include <cmath>
#include <numbers>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/render/screen.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/util/math_extensions.h"
#include "games/shared/entry_pattern.h"

using engine::Vector3;

namespace Wendlemark {

void WendlemarkControl::playtimeShouldBegin() {
    SmallGames::beginPlaytime(initialGamePanel);
}

// ---- ball ----

void BallMover::start() {
    Reset();
    NotificationServer::instance().addObserver(gameObject(), "SceneBootDidCompleteNotification",
                                               [this] { StartBallMoving(); });
}

// Also looks up the body that StartBallMoving and PaddleHit use, so it has to run before either.
// The velocity must be zeroed here because the launch adds to whatever the ball already has.
void BallMover::Reset() {
    myRigidBody = gameObject()->getComponent<engine::Rigidbody>();
    transform()->setPosition(startPos);
    if (engine::Rigidbody* body = myRigidBody.get()) {
        body->setVelocity(Vector3::zero);
        // Continuous detection: however fast the paddles have made it, the ball meets the
        // paddle or the reset region in its way instead of passing it within one step.
        body->setCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    }
    speed = initalSpeed;
}

Vector3 BallMover::launchDirection(float u) {
    // An eighth of a turn is spread over u, starting from straight down: u = 0.5 gives 22.5 - 90 =
    // -67.5 degrees.
    const float angle = u * std::numbers::pi_v<float> * 0.25f - std::numbers::pi_v<float> / 2.0f;
    return Vector3(std::cos(angle), std::sin(angle), 0.0f);
}

void BallMover::StartBallMoving() {
    if (engine::Rigidbody* body = myRigidBody.get())
        body->addForce(launchDirection(engine::Random::value()) * kLaunchSpeed,
                       engine::ForceMode::VelocityChange);
}

void BallMover::PaddleHit() {
    engine::Console::info("Paddel Was Hit");
    engine::Rigidbody* body = myRigidBody.get();
    if (body == nullptr) return;
    const Vector3 v = body->velocity();
    // Worked out from the body's present velocity, not from the old value of the field, which only
    // records the result.
    speed = v.magnitude() * kHitSpeedUp;
    // A ball at rest stays at rest: a zero velocity has no direction to speed up along.
    if (speed <= 0.0f) return;
    body->setVelocity(v.normalized() * speed);
}

void BallMover::onTriggerEnter(engine::Collider* other) {
    if (other == nullptr || !other->gameObject()->compareTag(kResetTag)) return;
    Reset();
    StartBallMoving();
}

// ---- paddles ----

void PaddleContact::onCollisionEnter(const engine::Collision& collision) {
    if (collision.collider == nullptr) return;
    engine::GameObject* other = collision.collider->gameObject();
    if (other->compareTag(kBallTag)) other->sendMessage("PaddleHit");
}

Vector3 worldPointAt(const engine::Camera& camera, float screenX, float screenY) {
    // A camera at z = -10 gives a depth of 10, which ends at z = 0 when it looks along +z.
    const float depth = -camera.transform()->position().z;
    return camera.screenToWorldPoint(Vector3(screenX, screenY, depth));
}

void PaddleMover::update() {
    const engine::Camera* camera = targetCamera.get();
    if (camera == nullptr) return;
    const Vector3 pointer = engine::Input::mousePosition();
    const Vector3 world = worldPointAt(*camera, pointer.x, pointer.y);
    const Vector3 here = transform()->position();
    const Vector3 target(world.x, here.y, world.z);
    // The gap halves at each update: with the pointer at x = 4 the paddle goes from 0 to 2, then
    // to 3.
    transform()->setPosition(Vector3::lerp(here, target, 0.5f));
}

void PaddleMoverAuto::update() {
    const engine::Transform* t = target.get();
    if (t == nullptr) return;
    Vector3 p = transform()->position();
    p.x = -t->position().x;
    transform()->setPosition(p);
}

float PaddleMoverAutoSides::sideY(float targetX, bool leftSide) {
    // A target x of 1.5 gives 2.5, and 6 gives 10, past the end of the range.
    const float d = MathExtensions::Map(targetX, -3.0f, 3.0f, -5.0f, 5.0f);
    return leftSide ? -d : d;
}

void PaddleMoverAutoSides::update() {
    const engine::Transform* t = target.get();
    if (t == nullptr) return;
    Vector3 p = transform()->position();
    p.y = sideY(t->position().x, leftSide);
    transform()->setPosition(p);
}

void AlignToScreen::start() {
    const engine::Camera* camera = targetCamera.get();
    if (camera == nullptr) return;
    transform()->setPosition(worldPointAt(*camera, x * static_cast<float>(engine::Screen::width()),
                                          y * static_cast<float>(engine::Screen::height())));
}

}  // namespace Wendlemark
