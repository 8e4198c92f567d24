/*
 * Holds the character in one of two states, kept in started: waiting on a static body or playing
 * on a dynamic one. Input goes through jump, which either starts the fall or spends the single
 * jump that a collision grants.
 */
#include "games/scurreth/scurreth_player_controller.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace Scurreth {

void ScurrethPlayerController::reset() {
    if (engine::Transform* spawn = spawnPoint.get())
        transform()->setLocalPosition(spawn->localPosition());
    transform()->setLocalEulerAngles(engine::Vector3());
    started = false;
    // Gravity does not move a static body, so the character stays put until jump makes it dynamic.
    if (engine::Rigidbody2D* body = playerRigidBody.get())
        body->setBodyType(engine::RigidbodyType2D::Static);
    jumpForce = baseJumpForce;
}

void ScurrethPlayerController::jump() {
    engine::Rigidbody2D* body = playerRigidBody.get();
    if (body == nullptr) return;
    if (!started) {
        body->setBodyType(engine::RigidbodyType2D::Dynamic);
        started = true;
        return;
    }
    if (!canJump) return;
    body->addForce(jumpForce, engine::ForceMode2D::Impulse);
    canJump = false;
}

void ScurrethPlayerController::onCollisionEnter2D(const engine::Collision2D&) {
    canJump = true;
    jumpForce = baseJumpForce;
}

void ScurrethPlayerController::update() {
    if (engine::Input::getMouseButtonUp(0) || engine::Input::getKeyDown(engine::KeyCode::Space))
        jump();
}

}  // namespace Scurreth
