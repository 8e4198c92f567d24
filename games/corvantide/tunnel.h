#pragma once

#include <list>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/gradient.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "games/corvantide/tunnel_shape.h"
#include "games/shared/value_range.h"

namespace Corvantide {

// The states a lane shows; the highest on a lane's stack wins.
enum class SegmentState { Normal = 0, Player = 1, Zap = 2 };

struct SegmentStateHighlight {
    SegmentState state = SegmentState::Normal;
    std::shared_ptr<engine::Material> material;
};

// One lane of a tube. Local frame: x from +0.5 at the lane's start to -0.5 at its end, y
// inward, z from 0 at the near end to 1 at the far end (the tube scales it to its length).
class TunnelSegment : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, TunnelSegment)

  public:
    std::vector<SegmentStateHighlight> states;
    engine::Ref<engine::Renderer> highlightRenderer;
    engine::Ref<engine::Renderer> mainRenderer;
    // This lane's spike object (made from the tube's spike template), or none.
    engine::Ref<engine::GameObject> spike;

    void AddState(SegmentState state);
    void RemoveState(SegmentState state);
    SegmentState currentState() const { return currentState_; }
    const SegmentStateHighlight* HighlightForState(SegmentState state) const;
    const std::list<SegmentState>& stateStack() const { return stateStack_; }

  protected:
    void start() override;

  private:
    void refresh();

    SegmentState currentState_ = SegmentState::Normal;
    std::list<SegmentState> stateStack_;
};

// One tube: a number of lanes laid out along the current outline (and, during a morph,
// towards the next one), turning, coloured from a gradient.
class Tunnel : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, Tunnel)

  public:
    int divisions = 30;
    float length = 40.0f;
    float normalRadius = 10.0f;
    float rotation = 0.0f;
    float rotateSpeed = 0.0f;
    Tovin::IntRange divisionsRange{30, 30};
    Tovin::FloatRange lengthRange{40.0f, 40.0f};
    Tovin::FloatRange rotateSpeedRange;
    engine::Ref<engine::GameObject> segmentTemplate;
    engine::Ref<engine::GameObject> invisibleSegmentTemplate;
    engine::Ref<engine::Transform> segmentParent;
    engine::Ref<engine::GameObject> spikeTemplate;
    float warningPulseSpeed = 1.5f;
    float warningPulseIntensity = 0.2f;
    std::vector<engine::Ref<TunnelSegment>> segments;
    float segmentWidth = 0.0f;
    float multFactor = 0.0f;
    // Indices into the tunnel manager's outline catalogue.
    int currShape = 0;
    int nextShape = 1;
    engine::Gradient tunnelColors;
    bool reverseControls = false;

    float circumference() const { return segmentWidth * static_cast<float>(divisions); }

    void MakeTunnel();
    void CreateSegments();
    void PositionSegment(TunnelSegment& segment, int i, bool log);
    void ColourSegment(TunnelSegment& segment, int i);
    void TransitionDone();
    void ActivateRandomSpike();
    void ClearTunnel() {}
    // x - sin(2 pi x) / (2 pi): 0, 0.5 and 1 stay, zero slope at both ends.
    static float SeamlessRamp(float x);

    // Coordinate conversions (an edge point is a distance along the perimeter).
    std::optional<float> ScreenPointToEdgePoint(const engine::Vector2& screenPoint,
                                                std::optional<engine::Vector2> centrePoint,
                                                float deadzone) const;
    TunnelSegment* EdgePointToSegment(float edgePoint) const;
    float EdgePointSnappedToNearestSegment(float edgePoint) const;
    // (lane A, lane B, t): the lane at or below the point, the one after it and the
    // fraction between their centres.
    std::tuple<TunnelSegment*, TunnelSegment*, float> EdgePointToSegmentPair(float edgePoint) const;
    engine::Vector3 EdgePointToPosition(float edgePoint, float z) const;
    float DeltaEdgePoint(float a, float b) const;
    engine::Vector2 DeltaCylinderPoint(const engine::Vector2& a, const engine::Vector2& b) const;
    engine::Vector3 CylinderDirectionTo3DDirection(const engine::Vector2& cylinderPoint,
                                                   const engine::Vector2& direction) const;
    engine::Vector2 Direction3DToCylinderDirection(const engine::Vector2& cylinderPoint,
                                                   const engine::Vector3& direction) const;
    engine::Vector3 UpDirectionForEdgePoint(float edgePoint) const;

  protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

  private:
    void pickNextShape();
    int laneIndex(float edgePoint) const;
};

}  // namespace Corvantide
