#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Bollerin {

class Puck;

// The aim arrow: a textured line from its own position to a head.
class BallPathNode : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, BallPathNode)

  public:
    engine::Ref<engine::Transform> ArrowHead;
    engine::Ref<engine::LineRenderer> TheLine;
    engine::Ref<engine::Transform> myTransform;

    void ShowArrow();
    void HideArrow();
    void UpdateDisplay(const engine::Vector3& endPosition);

  protected:
    void start() override;
};

// The slingshot: a press and a pull back aim the arrow; the release shoots the puck the
// other way, harder for a longer pull. A challenge may release the sling by itself.
class DragInput : public SingletonBehaviour<DragInput>,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
    ENGINE_COMPONENT(Bollerin, DragInput)

  public:
    engine::Ref<engine::Camera> GameCamera;
    float ReferenceHeight = 1000.0f;
    engine::Ref<Bollerin::Puck> Puck;
    engine::Ref<BallPathNode> BallPath;
    float PuckForceMultipler = 0.02f;
    float MinMagnitudeToFling = 40.0f;
    bool allowedDrag = false;
    float heightMultiplier = 1.0f;
    bool isCurrentlyDragging = false;
    engine::Vector2 dragStartPosition;
    engine::Vector2 dragLatestPosition;
    float autoReleaseAtTime = -1.0f;
    float turnOffTutorialAtTime = -1.0f;

    static void SetAllowedDrag(bool allowed);
    engine::Vector2 GetDirectionVector() const;

    void BeginDragAtPosition(const engine::Vector2& position);
    void DragAtPosition(const engine::Vector2& position);
    void DragDidEnd();

    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;
    void onBeginDrag(engine::PointerEventData& data) override;
    void onDrag(engine::PointerEventData& data) override;
    void onEndDrag(engine::PointerEventData& data) override;

  protected:
    void start() override;
    void update() override;
};

}  // namespace Bollerin
