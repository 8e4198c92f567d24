#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/layer_mask.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Rungwhistle {

enum class PlayerState { Falling = 0, Recovering = 1, Climbing = 2 };

// One of the climber's two arms: its object moves up and down the ladder; its visible mesh
// leans towards the ladder for a grab, rests slightly back, and trembles while falling.
class LadderPlayerArm : public engine::Behaviour {
    ENGINE_COMPONENT(Rungwhistle, LadderPlayerArm)

  public:
    static constexpr float HandRadius = 0.12f;

    // Scene data.
    engine::Ref<engine::Transform> meshParent;
    float resetOffset = -0.1f;
    float fallingOffset = -0.3f;
    float grabOffset = 0.08f;
    engine::Vector3 handOffsetPosition;
    std::uint32_t contactMask = engine::LayerMask::kDefaultRaycastLayers;

    float meshMoveSpeed = 0.75f;
    // Where meshParent is heading, in its parent's space.
    engine::Vector3 meshPositionTarget;

    float YPosition() const { return transform()->position().y; }
    // The centre of the hand's sphere.
    engine::Vector3 handPoint() const { return transform()->position() + handOffsetPosition; }

    // Raises the arm along its own up axis by one frame at climbSpeed.
    void MoveArm(float climbSpeed);
    // Lowers the arm by one frame at fallSpeed, trembling.
    void Falling(float fallSpeed);
    void ResetMeshPosition();
    // A small sphere at the hand that turns nothing off.
    bool CanCatchRung();
    // Whether the hand's sphere (its radius times radiusMultiplier) finds a collider of the
    // contact layers; with disableColliders every one found is turned off. Every test also
    // leans the mesh towards its grabbing pose. The sphere stands at the hand point;
    // extraOffset is not added.
    bool IsOverlappingLadderRung(const engine::Vector3& extraOffset, float radiusMultiplier,
                                 bool disableColliders);

  protected:
    void onEnable() override;
    void update() override;
};

// The climber: two arms, one selected. Holding a finger raises the selected arm; lifting it
// grabs: on a rung above the other hand the other arm becomes the selected one, anything
// else drops the climber, who slides down until the climb button lets a hand catch a rung.
class LadderPlayerController : public SingletonBehaviour<LadderPlayerController> {
    ENGINE_COMPONENT(Rungwhistle, LadderPlayerController)

  public:
    // Scene data.
    engine::Ref<LadderPlayerArm> leftArm;
    engine::Ref<LadderPlayerArm> rightArm;
    engine::Ref<engine::Transform> midpoint;
    float maxInputTime = 1.5f;
    float armSpeedMin = 0.125f;
    float armSpeedMax = 1.5f;
    float armSpeedUpDuration = 1.0f;
    engine::AnimationCurve armSpeedCurve;
    float fallSpeed = 2.0f;
    float fallSpeedForHigher = 2.0f;

    bool isLeftArmSelected = false;
    float inputTime = 0.0f;
    int climbStartY = 0;
    PlayerState playerState = PlayerState::Falling;

    LadderPlayerArm* CurrentArm() const;
    LadderPlayerArm* OffArm() const;
    // The left arm when it is strictly higher than the right, otherwise the right.
    LadderPlayerArm* HigherArm() const;

    void UpdateFalling();
    void UpdateClimbing();
    void UpdateArmMidpoint();
    void UpdateDistanceClimbed();
    // The first touch is held (moving or resting) / has just ended.
    static bool InputHeld();
    static bool InputUp();
    void MoveSuccess();
    void MoveFailure();
    // Waits until the higher hand can catch a rung, recovers for half a second, then climbs.
    engine::Routine WaitForRungToGrab();
    // Starts WaitForRungToGrab, only while falling and when it does not run already (a
    // second one would later throw a climbing climber back into Recovering); answers
    // whether it started.
    bool ClimbRestart();
    bool isWaitingForRung() const { return waitForRung_.isRunning(); }

  protected:
    void update() override;

  private:
    engine::RoutineHandle waitForRung_;
};

}  // namespace Rungwhistle
