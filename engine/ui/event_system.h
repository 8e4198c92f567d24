#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"

namespace engine {

class GameObject;
class Image;

// What a pointer handler receives.
struct PointerEventData {
    int pointerId = 0;
    // Screen pixels from the bottom-left corner.
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    // The object that took the press (its down handler, else its click handler).
    GameObject* pointerPress = nullptr;
    // The raycast target under the pointer (nullptr over nothing).
    GameObject* pointerCurrentRaycast = nullptr;
    bool dragging = false;
};

// Pointer handlers: a component implements the ones it answers. An event goes to the
// nearest object, from the raycast target under the pointer up through its parents,
// with an enabled component that implements the handler.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& data) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& data) = 0;
};

// Turns the frame's pointer events (Input::pointerEvents) into handler calls, in its
// per-frame step. Each pointer event raycasts the enabled raycast-target Images of the
// enabled root canvases: the top-most hit wins (the highest sorting order, then the last
// in hierarchy order); canvas groups that do not block raycasts let it through. Then:
//   down   pointer down on the press target; the click and drag targets are noted;
//   move   exit/enter as the hovered object changes; past `dragThreshold` pixels from
//          the press, begin drag on the drag target, then drag on every move;
//   up     pointer up on the press target; click when the release lands on the same
//          click target as the press; end drag when dragging.
// The first enabled EventSystem works; others stand by.
class EventSystem : public Behaviour {
    ENGINE_COMPONENT(engine, EventSystem)

  public:
    static EventSystem* current();
    // Pixels a press moves before it becomes a drag.
    float dragThreshold = 10.0f;

    // The top-most raycast target at a screen point; nullptr over nothing.
    static GameObject* raycast(const Vector2& screenPoint);
    // Whether a pointer stands over a raycast target now.
    bool isPointerOverGameObject(int pointerId = 0) const;

    EventSystem() = default;
    EventSystem(const EventSystem& other);

  protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    struct Pointer {
        int id = 0;
        Vector2 position;
        Vector2 pressPosition;
        Ref<GameObject> hovered;
        Ref<GameObject> press;
        Ref<GameObject> click;
        Ref<GameObject> drag;
        bool pressed = false;
        bool dragging = false;
    };
    Pointer& pointer(int id);
    void handle(int kind, int id, const Vector2& position);

    std::vector<Pointer> pointers_;
};

}  // namespace engine
