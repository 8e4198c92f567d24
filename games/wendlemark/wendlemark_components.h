#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/contact.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"

// The tap-tracking toy: a ball that starts by itself, paddles that deflect it and make it
// faster, and reset regions that send it back to its start.
namespace Wendlemark {

inline constexpr const char* kBallTag = "WallBounceBall";
inline constexpr const char* kResetTag = "ResetRegion";

// The entry component on the game-start object.
class WendlemarkControl : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(WendlemarkControl, "WendlemarkControl")
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    std::string initialGamePanel = "StartPanel";

    void playtimeShouldBegin();
};

// The ball: launched when the scene has booted, 10 % faster at each paddle hit, and
// launched again from its start by every reset region.
class BallMover : public engine::Behaviour, public engine::ContactReceiver {
    ENGINE_COMPONENT_NAMED(BallMover, "BallMover")
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(PaddleHit))

  public:
    // The speed of every launch (units a second), and the speed-up of a paddle hit.
    static constexpr float kLaunchSpeed = 3.0f;
    static constexpr float kHitSpeedUp = 1.1f;

    engine::Vector3 startPos;
    engine::Ref<engine::Rigidbody> myRigidBody;
    float speed = 1.0f;
    float initalSpeed = 2.0f;

    void Reset();
    void StartBallMoving();
    void PaddleHit();

    // The launch direction for a draw u in [0, 1): from straight down (u = 0) to down and
    // to the right at 45 degrees.
    static engine::Vector3 launchDirection(float u);

    void onTriggerEnter(engine::Collider* other) override;

  protected:
    void start() override;
};

// What every paddle does: a collision with the ball tells the ball it was hit.
class PaddleContact : public engine::ContactReceiver {
  public:
    void onCollisionEnter(const engine::Collision& collision) override;
};

// The player's paddle: halfway to the pointer's x each frame.
class PaddleMover : public engine::Behaviour, public PaddleContact {
    ENGINE_COMPONENT_NAMED(PaddleMover, "PaddleMover")

  public:
    engine::Ref<engine::Camera> targetCamera;

  protected:
    void update() override;
};

// A paddle that mirrors the ball across the middle: its x is minus the ball's.
class PaddleMoverAuto : public engine::Behaviour, public PaddleContact {
    ENGINE_COMPONENT_NAMED(PaddleMoverAuto, "PaddleMoverAuto")

  public:
    engine::Ref<engine::Transform> target;

  protected:
    void update() override;
};

// A side paddle: its y follows the ball's x, mapped from -3..3 onto -5..5 (not clamped),
// turned round on the left side.
class PaddleMoverAutoSides : public engine::Behaviour, public PaddleContact {
    ENGINE_COMPONENT_NAMED(PaddleMoverAutoSides, "PaddleMoverAutoSides")

  public:
    engine::Ref<engine::Transform> target;
    bool leftSide = false;

    static float sideY(float targetX, bool leftSide);

  protected:
    void update() override;
};

// Places its object once, at start, where the camera sees a point of the screen given as
// fractions of its width and height, in the plane of the world's origin.
class AlignToScreen : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(AlignToScreen, "AlignToScreen")

  public:
    engine::Ref<engine::Camera> targetCamera;
    float x = 0.5f;
    float y = 0.5f;

  protected:
    void start() override;
};

// The world point the camera sees at a screen point, in the plane of the world's origin
// (at the depth of minus the camera's z).
engine::Vector3 worldPointAt(const engine::Camera& camera, float screenX, float screenY);

}  // namespace Wendlemark
