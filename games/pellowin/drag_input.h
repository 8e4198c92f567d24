#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_system.h"

// The golf toy's aiming: a press anywhere, a pull back and a release. The pull is measured
// in world units from the press point; the arrow turns towards the shot it would give.
namespace Pellowin {

// Turns the pull into an aim angle and tells the arrow and the launcher about it.
class ReverseDragControl : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(ReverseDragControl, "ReverseDragControl")

  public:
    // Tuning: the least pull that aims, and the share of the way the aim moves towards the
    // pull's angle at each drag event (smoothing).
    float minDragDistance = 1.0f;
    float lowFrequencyDragValue = 0.75f;
    // The smoothed aim angle in degrees (0: straight up, counter-clockwise positive).
    float angleFromZeroCurrent = 0.0f;
    engine::Vector3 downPosition;
    engine::Vector3 dragPosition;

    void beginDragAtPosition(const engine::Vector2& screenPosition);
    // True when the pull is long enough to aim.
    bool dragAtPosition(const engine::Vector2& screenPosition);
    void dragDidEnd(bool launchBalls);
    void reset();

    // The pull's own angle, before smoothing: the angle between the world's right axis and
    // offset - (0, 1), negative when the offset's y is below 1. A zero vector has angle 0.
    static float rawAngle(const engine::Vector2& offset);
    // `current` moved by `share` of the shorter way round towards `target` (degrees).
    static float smoothTowards(float current, float target, float share);

  protected:
    void onEnable() override;

  private:
    static engine::Vector3 worldPoint(const engine::Vector2& screenPosition);
};

// Pointer events of the full-screen game panel, switched on and off by the game panel.
class DragInput : public engine::Behaviour,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
    ENGINE_COMPONENT_NAMED(DragInput, "DragInput")

  public:
    // How long after a pull fell back below the least distance a release still ends the
    // drag as live (seconds of game time).
    static constexpr float kReleaseGrace = 0.2f;

    bool doLookForInput = false;
    bool dragEnded = true;
    engine::Ref<ReverseDragControl> reverseControl;
    float dragEndedTime = -1000.0f;

    void startInput() { enableDragInput(true); }
    void stopInput() { enableDragInput(false); }
    void enableDragInput(bool isEnabled);

    void beginDragAtPosition(const engine::Vector2& position, bool forceForwardControl);
    void dragAtPosition(const engine::Vector2& position, bool forceForwardControl);
    void dragDidEnd(bool forceForwardControl);

    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;
    void onBeginDrag(engine::PointerEventData& data) override;
    void onDrag(engine::PointerEventData& data) override;
    void onEndDrag(engine::PointerEventData& data) override;

  private:
    // A press began while input was on and has not been released: drag events of a touch
    // that began while input was off would aim from the last gesture's press point.
    bool pressed_ = false;
};

// The aim arrow: shown turned by the aim angle, hidden when there is no aim.
class DragArrow : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(DragArrow, "DragArrow")

  public:
    engine::Ref<engine::Transform> arrowObject;

    void show(const engine::Value& note);
    void hide();

  protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace Pellowin
