/*
 * Moves the climber's two arms and decides each frame whether they slide, rest or climb. The
 * controller's update moves the arms first, then centres the midpoint between them and, while
 * climbing, takes the distance from it. A grab asks the selected arm for a rung: success hands the
 * selection to the other arm, failure sets the falling state and posts "PlayerFalling".
 * ClimbRestart leads back to climbing through a routine that waits for a catch while update keeps
 * both arms sliding. The arms stay put until the ladder is built.
 */
#include "games/rungwhistle/ladder_player.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics.h"
#include "framework/core/events/notification_server.h"
#include "games/rungwhistle/ladder_manager.h"

namespace Rungwhistle {

// ---- LadderPlayerArm ----

void LadderPlayerArm::onEnable() {
    ResetMeshPosition();
}

void LadderPlayerArm::update() {
    if (engine::Transform* mesh = meshParent.get()) {
        mesh->setLocalPosition(engine::Vector3::moveTowards(
            mesh->localPosition(), meshPositionTarget, meshMoveSpeed * engine::Time::deltaTime()));
    }
}

void LadderPlayerArm::ResetMeshPosition() {
    meshPositionTarget = engine::Vector3::forward * resetOffset;
    meshMoveSpeed = 0.75f;
}

void LadderPlayerArm::MoveArm(float climbSpeed) {
    ResetMeshPosition();
    transform()->translate(engine::Vector3::up * (engine::Time::deltaTime() * climbSpeed));
}

void LadderPlayerArm::Falling(float fallSpeed) {
    transform()->translate(engine::Vector3::down * (engine::Time::deltaTime() * fallSpeed));
    const engine::Transform* mesh = meshParent.get();
    // A new random target is drawn only once the mesh has arrived at the last one, so the tremble
    // is a chain of slow, short drifts. A fall begins by finishing the move already under way.
    if (mesh != nullptr && mesh->localPosition() == meshPositionTarget) {
        meshPositionTarget =
            engine::Vector3(engine::Random::range(-0.1f, 0.1f), engine::Random::range(-0.1f, 0.1f),
                            engine::Random::range(fallingOffset, 0.0f));
        meshMoveSpeed = 0.1f;
    }
}

bool LadderPlayerArm::IsOverlappingLadderRung(const engine::Vector3&, float radiusMultiplier,
                                              bool disableColliders) {
    meshPositionTarget = engine::Vector3::forward * grabOffset;
    meshMoveSpeed = 0.75f;
    const std::vector<engine::Collider*> found =
        engine::Physics::overlapSphere(handPoint(), HandRadius * radiusMultiplier, contactMask);
    if (disableColliders) {
        for (engine::Collider* c : found) c->setEnabled(false);
    }
    return !found.empty();
}

bool LadderPlayerArm::CanCatchRung() {
    // A quarter of HandRadius makes a sphere of 0.03 units, so a falling hand must pass close to a
    // rung. Colliders stay on because this is asked every frame of the wait.
    return IsOverlappingLadderRung(engine::Vector3::up * 0.25f, 0.25f, false);
}

// ---- LadderPlayerController ----

LadderPlayerArm* LadderPlayerController::CurrentArm() const {
    return isLeftArmSelected ? leftArm.get() : rightArm.get();
}

LadderPlayerArm* LadderPlayerController::OffArm() const {
    return isLeftArmSelected ? rightArm.get() : leftArm.get();
}

LadderPlayerArm* LadderPlayerController::HigherArm() const {
    LadderPlayerArm* left = leftArm.get();
    LadderPlayerArm* right = rightArm.get();
    if (left != nullptr && right != nullptr && left->YPosition() > right->YPosition()) return left;
    return right;
}

void LadderPlayerController::update() {
    const LadderManager* ladder = LadderManager::find();
    // Past this check the methods called below use both arms and the midpoint without testing them
    // again.
    if (ladder == nullptr || !ladder->isLadderBuilt || !leftArm || !rightArm || !midpoint) return;
    if (playerState == PlayerState::Falling)
        UpdateFalling();
    else if (playerState == PlayerState::Climbing)
        UpdateClimbing();
    UpdateArmMidpoint();
}

void LadderPlayerController::UpdateArmMidpoint() {
    engine::Vector3 p = midpoint->position();
    p.y = (leftArm->YPosition() + rightArm->YPosition()) * 0.5f;
    midpoint->setPosition(p);
    if (playerState == PlayerState::Climbing) UpdateDistanceClimbed();
}

void LadderPlayerController::UpdateDistanceClimbed() {
    // floor, unlike a plain cast, stays right below zero: a midpoint at -0.5 over a start of -3
    // gives -1 + 3 = 2, where truncation would give 3. Zero and negative distances are not posted,
    // so a listener keeps its last value.
    const int d = static_cast<int>(std::floor(midpoint->position().y)) - climbStartY;
    if (d > 0)
        NotificationServer::instance().postNotification("DistanceClimbedUpdate", engine::Value(d));
}

void LadderPlayerController::UpdateFalling() {
    LadderPlayerArm* higher = HigherArm();
    LadderPlayerArm* lower = higher == leftArm.get() ? rightArm.get() : leftArm.get();
    higher->Falling(fallSpeedForHigher);
    lower->Falling(fallSpeed);
    if (LadderManager* ladder = LadderManager::find()) ladder->UpdateLadderRungsForFalling();
}

bool LadderPlayerController::InputHeld() {
    if (engine::Input::touchCount() < 1) return false;
    const engine::TouchPhase phase = engine::Input::getTouch(0).phase;
    return phase == engine::TouchPhase::Moved || phase == engine::TouchPhase::Stationary;
}

bool LadderPlayerController::InputUp() {
    return engine::Input::touchCount() >= 1 &&
           engine::Input::getTouch(0).phase == engine::TouchPhase::Ended;
}

void LadderPlayerController::UpdateClimbing() {
    LadderPlayerArm* current = CurrentArm();
    if (InputHeld()) {
        inputTime += engine::Time::deltaTime();
        // Where the curve gives 0.5, the speed is 0.125 + 0.5 * 1.375 = 0.8125 units a second with
        // the default limits.
        const float shape = armSpeedCurve.evaluate(
            engine::Mathf::clamp(inputTime / armSpeedUpDuration, 0.0f, 1.0f));
        current->MoveArm(engine::Mathf::lerp(armSpeedMin, armSpeedMax, shape));
    }
    // A release grabs at once, even after a tap that raised nothing; without one, the grab comes
    // in the frame that takes the hold past maxInputTime.
    if (!InputUp() && inputTime <= maxInputTime) return;
    // The overlap test runs first, so the rungs it finds are turned off even when the height test
    // then fails. Hands at equal height fail.
    if (current->IsOverlappingLadderRung(engine::Vector3::zero, 1.0f, true) &&
        current->YPosition() > OffArm()->YPosition())
        MoveSuccess();
    else
        MoveFailure();
}

void LadderPlayerController::MoveSuccess() {
    isLeftArmSelected = !isLeftArmSelected;
    inputTime = 0.0f;
    if (LadderManager* ladder = LadderManager::find()) ladder->UpdateLadderRungsForClimbing();
}

void LadderPlayerController::MoveFailure() {
    inputTime = 0.0f;
    playerState = PlayerState::Falling;
    NotificationServer::instance().postNotification("PlayerFalling");
}

engine::Routine LadderPlayerController::WaitForRungToGrab() {
    for (;;) {
        LadderPlayerArm* higher = HigherArm();
        if (higher != nullptr && higher->CanCatchRung()) break;
        co_await engine::nextFrame();
    }
    // Recovering matches neither branch in update, so the arms stop where the hand caught.
    playerState = PlayerState::Recovering;
    leftArm->ResetMeshPosition();
    rightArm->ResetMeshPosition();
    co_await engine::waitSeconds(0.5);
    // The lower arm has to move next, since a grab counts only above the other hand.
    isLeftArmSelected = leftArm->YPosition() < rightArm->YPosition();
    inputTime = 0.0f;
    playerState = PlayerState::Climbing;
    climbStartY = static_cast<int>(std::floor(midpoint->position().y));
    UpdateDistanceClimbed();
}

bool LadderPlayerController::ClimbRestart() {
    if (playerState != PlayerState::Falling || waitForRung_.isRunning() || !leftArm || !rightArm ||
        !midpoint)
        return false;
    waitForRung_ = startRoutine(WaitForRungToGrab());
    return true;
}

}  // namespace Rungwhistle
