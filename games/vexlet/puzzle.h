#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "games/vexlet/spline_colour_set.h"

class BezierSpline;
class BezierSplineMesh;
class SimpleAnimator;
namespace engine {
class GameObject;
class Transform;
class VectorRenderer;
}  // namespace engine

namespace Vexlet {

// What a target pays when hit. Only Normal and Coin are ever placed.
enum class TargetType { Normal = 0, Coin = 1, MegaCoin = 2, Quest = 3 };

// The paddle that slides along a track: its icon shows the selected collectible, and it
// follows the collection's choice while it lives.
class Paddle : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, Paddle)

  public:
    // Scene data.
    engine::Ref<engine::VectorRenderer> paddleIcon;
    engine::Color transparentWhite{1.0f, 1.0f, 1.0f, 0.0f};

    // The icon of the stored collectible choice; an index outside the icons keeps it.
    void ChangePaddleDisplay();
    // "CollectibleWasSelected": the icon of the boxed index.
    void UpdatePaddleDisplay(const engine::Value& note);
    // The "phasing puck" tint at game time `time`: opaque white blended towards
    // transparentWhite by min(1, ping-pong(0.5 time, 1.2)).
    engine::Color phasingTint(float time) const;

  protected:
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    void showIcon(int index);
};

// The play area's marker; it has no behaviour.
class Playfield : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, Playfield)
};

// One level: an authored track drawn as four ribbons, a paddle that bounces between its
// ends and a target window drawn as a partial ribbon. Reads the taps, moves paddle and
// target, decides hits and misses, applies the challenge modifiers and tells the round
// driver through "PlayerStartedLevel", "HitTarget" and "MissedTarget". Positions along the
// track are spline parameters from 0 to 1.
class Puzzle : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, Puzzle)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(Continue), ENGINE_MESSAGE(GhostTap))

  public:
    static constexpr float kNoTarget = -std::numeric_limits<float>::infinity();

    // Scene data.
    engine::Ref<BezierSpline> spline;
    engine::Ref<engine::GameObject> target;  // a VectorRenderer and a SimpleAnimator
    std::string targetNormalSVG;
    std::string targetCoinSVG;
    engine::Ref<Paddle> paddle;
    engine::Ref<engine::GameObject> missIcon;  // carries a SimpleAnimator
    float minimumDistanceBetweenTargets = 0.2f;
    float paddleMoveSpeed = 0.4f;
    engine::Ref<engine::Transform> hitEffectTransform;
    bool includeAsOptionForTutorial = true;
    std::vector<engine::Ref<BezierSplineMesh>> splineMeshes;  // shadow, main, highlight, main
    engine::Ref<BezierSplineMesh> partialSplineMesh;

    // Run-time state. The deadlines are game times in seconds, -1 when unset.
    float failAtTime = -1.0f;
    float winAtTime = -1.0f;
    bool started = false;
    bool failOnMiss = false;
    bool missed = false;
    bool paused = false;
    float currentTargetPoint = kNoTarget;
    TargetType currentTargetType = TargetType::Normal;
    float currentPaddlePoint = 0.5f;
    bool currentlyMovingPositively = true;
    bool targetMovingPositively = false;
    bool insideTarget = false;
    float splineLength = 0.0f;
    float partialSplineStart = 0.0f;
    float partialSplineEnd = 0.0f;
    float targetAreaAtEquipmentLevelZero = 0.065f;
    float targetAreaIncreasePerEquipmentLevel = 0.003f;
    engine::AnimationCurve targetAreaScalingForEnemyLevel;
    float currentChanceForCoinTarget = 0.0f;

    // One-time set-up (the driver's boot): references, track length, window constants,
    // the pause observer.
    void Bootstrap();
    // Reset, then the first target; the level waits for its first tap.
    void StartGameplay(bool failOnMiss, bool resetEffects);
    void Continue();
    void Reset();
    // "PuzzleShouldPause" with a boxed boolean.
    void PuzzleShouldPause(const engine::Value& note);
    // A tap made by a call (the space key, the autoplay): acts as a tap on a desktop player
    // while the puzzle is active and neither paused nor frozen by a miss.
    void GhostTap();
    // Track meshes 0 to 3 take shadow, main, highlight and main.
    void UpdateSplineMeshColors(const SplineColourSet& colourSet);
    // Switches the renderers of the track meshes (not the window's).
    void setTrackVisible(bool visible);

    // The steps of a frame, open for tests.
    void SetNewTargetPoint();
    void UpdateTargetDisplay();
    void UpdatePartialSplineDisplay();
    void UpdatePaddleDisplay();
    void ActOnDetectedInput();
    void MissedTarget();
    // Half the window's width in parameter units: 0.65 over the track's length.
    float windowHalfWidth() const;
    // The paddle's speed at game time `time` under "variable speed" (a) and "faster paddle"
    // (f); a value not above 0 leaves its modifier out.
    static float paddleSpeed(float speed, float variable, float faster, float time);

  protected:
    void update() override;
    void onDestroy() override;

  private:
    void DetectInput();
    // Places `moved` at parameter t of the track, facing along it, keeping its own z.
    void placeOnTrack(engine::Transform* moved, float t);

    engine::Ref<engine::Transform> targetTransform_;
    engine::Ref<engine::VectorRenderer> targetRenderer_;
    engine::Ref<SimpleAnimator> targetAnimator_;
    engine::Ref<SimpleAnimator> missAnimator_;
    engine::Ref<engine::Transform> paddleTransform_;
    bool booted_ = false;
};

}  // namespace Vexlet
