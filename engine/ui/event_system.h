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
    // A wheel's turn (scroll events only): notches, y > 0 away from the user.
    Vector2 scrollDelta;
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

// A control the event system can hold as selected: a press on it selects it while it is
// interactable (buttons, toggles, sliders).
class ISelectable {
  public:
    virtual ~ISelectable() = default;
    // Interactable itself and through every canvas group above it.
    virtual bool isInteractable() const = 0;
};

class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void onScroll(PointerEventData& data) = 0;
};

// Turns the frame's pointer events (Input::pointerEvents) into handler calls, in its
// per-frame step. Each pointer event raycasts the enabled raycast-target Images of the
// enabled root canvases: the top-most hit wins (the highest sorting order, then the last
// in hierarchy order); canvas groups that do not block raycasts let it through. Where no
// element is hit, the PhysicsRaycasters cast into the 3D world. Then:
//   down   pointer down on the press target; the click and drag targets are noted;
//   move   exit/enter as the hovered object changes; past `dragThreshold` pixels from
//          the press, begin drag on the drag target, then drag on every move;
//   up     pointer up on the press target; click when the release lands on the same
//          click target as the press and no drag of another object began (dragging a
//          scroll view from one of its buttons does not press the button); end drag when
//          dragging;
//   scroll a wheel's turn to the scroll handler under the pointer (hover unchanged).
// A press also sets the selected object: the nearest selectable from the hit up through
// its parents when it is interactable, else none (a press on nothing clears it).
// The first enabled EventSystem works; others stand by.
class EventSystem : public Behaviour {
    ENGINE_COMPONENT(engine, EventSystem)

  public:
    static EventSystem* current();
    // Pixels a press moves before it becomes a drag.
    float dragThreshold = 10.0f;

    // The top-most raycast target at a screen point; nullptr over nothing.
    static GameObject* raycast(const Vector2& screenPoint);
    // What a pointer at the screen point reaches: the interface element raycast finds,
    // else the 3D collider's object that a PhysicsRaycaster finds; nullptr over nothing.
    static GameObject* pointerTarget(const Vector2& screenPoint);
    // Whether a pointer stands over a raycast target (an element or a collider) now.
    bool isPointerOverGameObject(int pointerId = 0) const;

    // The control last pressed (set before its down and click handlers run), or one set
    // here; none once it is destroyed.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void setSelectedGameObject(GameObject* object) { selected_ = Ref<GameObject>(object); }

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
    void handle(int kind, int id, const Vector2& position, const Vector2& scrollDelta);
    void selectPressed(GameObject* hit);

    std::vector<Pointer> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace engine
