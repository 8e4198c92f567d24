#pragma once

#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/contact2d.h"
#include "engine/physics2d/rigidbody2d.h"

// The golf toy's level: the ball at its tee, the launcher that shoots it (or fans of its
// copies for the shot solver), and the flag and kill triggers that end a shot.
namespace Pellowin {

// A ball with a 2D body: the player's (solveSet -1) or a copy fired by the solver.
class Physics2DBall : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(Physics2DBall, "Physics2DBall")

  public:
    static constexpr float kGravityScale = 0.1f;

    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::Rigidbody2D> myRigidBody;
    int solveSet = -1;

    void enableSolveSet(int solveSetIndex) { solveSet = solveSetIndex; }
    void launchFrom(const engine::Vector3& position, const engine::Vector3& direction,
                    float velocity);
    // Back to rest at the tee, without gravity.
    void reset(const engine::Vector3& position);

  private:
    void takeParts();
};

// Shoots the player's ball along the arrow, or runs the brute-force shot solver.
class BallLauncher : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(BallLauncher, "BallLauncher")

  public:
    // The solver fires this many sets of this many balls, one set every interval, for
    // this long (seconds of game time).
    static constexpr int kBallsPerSet = 32;
    static constexpr float kSetInterval = 0.1f;
    static constexpr float kSolveDuration = 15.0f;

    std::vector<std::vector<engine::Ref<Physics2DBall>>> allBallSets;
    engine::Ref<Physics2DBall> firstBall;
    float launchVelocity = 10.0f;
    engine::Ref<engine::Transform> arrowTransform;
    float solveTimeScale = 1.0f;

    void reset();
    void launch();
    void solve();
    std::vector<engine::Ref<Physics2DBall>> launchSolveSet(int setIndex);

    // The arrow's turn (degrees about z) for ball i of a solver set.
    static float solveAngle(int i) { return 5.0f * static_cast<float>(i) + 10.0f - 90.0f; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    engine::Routine solveRoutine();
};

// On the level's root: inactive until the first reset.
class LevelController : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(LevelController, "LevelController")

  public:
    engine::Ref<BallLauncher> launcher;
    std::function<void(bool)> solveComplete;

    void reset();
    void solve(std::function<void(bool)> complete);

  protected:
    void awake() override;
    void onDestroy() override;
};

// The flag's trigger: a ball that reaches it completes the objective.
class FlagCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT_NAMED(FlagCollider, "FlagCollider")

  public:
    void onTriggerEnter2D(engine::Collider2D* other) override;
};

// A kill zone's trigger: a ball that reaches it fails the objective.
class KillCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT_NAMED(KillCollider, "KillCollider")

  public:
    void onTriggerEnter2D(engine::Collider2D* other) override;
};

// The ball of a trigger contact when it is still in play: a ball that an earlier contact
// of the same step took out (the flag, then a kill zone) is no longer active.
Physics2DBall* ballInPlay(engine::Collider2D* other);

}  // namespace Pellowin
