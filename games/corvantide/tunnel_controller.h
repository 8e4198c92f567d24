#pragma once

#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/math/gradient.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_shape.h"
#include "games/shared/value_range.h"

namespace Corvantide {

class Enemy;

struct ColorSet {
    engine::Gradient background;
    engine::Gradient tunnel;
};

struct TunnelAnimation {
    engine::AnimationCurve motion;
    float amplitude = 0.0f;
};

// A backdrop: a vertical strip with one row of vertices per colour key of a gradient
// (key j at height key time - 0.5 in the object's frame), drawn behind the tube. The
// material's alpha fades it.
class Backdrop : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, Backdrop)

  public:
    engine::Ref<engine::MeshRenderer> meshRenderer;

    void Lay(const engine::Gradient& background);
    void SetAlpha(float alpha);
    float alpha() const;
    // The line points of the last lay: (0, key time, 0) per colour key.
    const std::vector<engine::Vector3>& points() const { return points_; }

  private:
    std::vector<engine::Vector3> points_;
};

// The scene-wide manager of the tubes: the first tube of a game, the outline morphs, the
// spike clock, the lane colours, the warning pulse and the level transition to a new tube.
class TunnelController : public SingletonBehaviour<TunnelController> {
    ENGINE_COMPONENT(Corvantide, TunnelController)

  public:
    float colorRotation = 0.0f;
    float colorRotateSpeed = 0.0f;
    float shapeTransitionDuration = 1.0f;
    float shapePeriod = 10.0f;
    float tunnelRadius = 1.0f;
    float nextTransitionTime = 0.0f;
    float levelTransitionDuration = 2.0f;
    float minDeviceAspect = 1.333f;
    float maxDeviceAspect = 2.167f;
    float maxPolygonAspect = 1.2f;
    float nextSpikeTime = 0.0f;
    float multiplySpikeRatePerLevel = 1.0f;
    engine::Ref<engine::GameObject> tunnelTemplate;
    engine::Ref<engine::Transform> tunnelParent;
    std::vector<ColorSet> colors;
    engine::Ref<Backdrop> backdrop1;
    engine::Ref<Backdrop> backdrop2;
    TunnelAnimation tunnelArrive;
    TunnelAnimation tunnelDepart;
    TunnelAnimation starfieldZoom;
    Tovin::FloatRange spikeInterval{5.0f, 8.0f};
    bool tunnelExists = false;
    engine::Ref<Tunnel> currTunnel;
    engine::Ref<Tunnel> nextTunnel;
    bool inLevelTransition = false;
    std::vector<TunnelShape> shapes;
    float polygonAspect = 1.0f;
    engine::Ref<Backdrop> nextBackdrop;
    Tovin::FloatRange currSpikeInterval;
    float spikeIntervalMultiplier = 1.0f;
    bool upcomingLevelTransition = false;
    engine::RoutineHandle transitionRoutine;
    float tunnelJumpT = 0.0f;
    bool startedTransition = false;

    void NewTunnel();
    void ClearTunnels();
    void NextLevel(int level);
    void DoTransitionWarning() { upcomingLevelTransition = true; }
    void ClearTransitionWarning() { upcomingLevelTransition = false; }
    // Recalculates every outline of the catalogue for a rotation.
    void RecalculateShapes(float rotation);

    // Coordinate services: the current tube's answers; zero, none or the unchanged value
    // without one.
    static engine::Vector3 EdgePointToPosition(float edgePoint, float z);
    static float DeltaEdgePoint(float a, float b);
    static engine::Vector2 DeltaCylinderPoint(const engine::Vector2& a, const engine::Vector2& b);
    static engine::Vector3 CylinderDirectionTo3DDirection(const engine::Vector2& point,
                                                          const engine::Vector2& d);
    static engine::Vector2 Direction3DToCylinderDirection(const engine::Vector2& point,
                                                          const engine::Vector3& d);
    static float EdgePointSnappedToNearestSegment(float edgePoint);
    static TunnelSegment* EdgePointToSegment(float edgePoint);
    static std::optional<float> ScreenPointToEdgePoint(const engine::Vector2& screenPoint,
                                                       std::optional<engine::Vector2> centrePoint,
                                                       float deadzone);
    // During a level transition the two tubes' answers blended by the jump's progress.
    static engine::Vector3 UpDirectionForEdgePoint(float edgePoint);
    static int Ring(int n, int size, int change);

  protected:
    void awake() override;
    void start() override;
    void update() override;

  private:
    Tunnel* makeTube(const ColorSet& set);
    void reportLevelStart(int level);
    void transitionStep(float t);
    void transitionEnd();

    std::vector<engine::Ref<Enemy>> transitionEnemies_;
    float jumpStart_ = 0.0f;
    bool jumpStarted_ = false;
};

// The camera rig: follows the ship's lane from the opposite side, looks down the tube's
// axis and fits the field of view to the screen.
class TunnelCamera : public SingletonBehaviour<TunnelCamera> {
    ENGINE_COMPONENT(Corvantide, TunnelCamera)

  public:
    float tiltFactor = 0.3f;
    float damping = 0.3f;
    float minAspectHFOV = 60.0f;
    float maxAspectHFOV = 50.0f;
    float aspectMin = 2.1666667f;
    float aspectMax = 1.3333334f;
    float transitionNearClipDistance = 0.3f;
    engine::Ref<engine::Camera> tunnelCam;
    engine::Ref<engine::Transform> player;
    float homeZ = 0.0f;
    engine::Vector3 velocity;
    std::vector<engine::Ref<engine::Camera>> cameras;
    float lastAspect = 0.0f;
    float normalNearClipDistance = 0.3f;

    void AdjustFOV();
    float HorizontalToVerticalFOV(float horizontal) const;

  protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;
};

}  // namespace Corvantide
