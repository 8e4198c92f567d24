/*
 * Turns the frame's pointer events into calls on component handlers. Each frame the first running
 * EventSystem in a shared list takes the events and passes them one by one to handle, which finds
 * the object under the pointer, updates hover and then acts on the press, move or release. A
 * Pointer record per pointer id carries the press, click and drag targets from one event to the
 * next, so a release is judged by what its press noted. Targets are held as Ref, which reads null
 * once the object is destroyed, and handlerOf and deliver pick out the components that receive
 * each call.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/physics_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_walk.h"
#include "engine/ui/vector_image.h"

namespace engine {

namespace {

// Kept in the order in which the systems were enabled, which is what decides the working one in
// current(). The list holds Refs, so an entry whose system was destroyed reads null and is
// skipped.
std::vector<Ref<EventSystem>>& systems() {
    static std::vector<Ref<EventSystem>> list;
    return list;
}

// Whether a screen point falls in an element's rectangle.
bool hits(const Canvas& root, const RectTransform& rect, const Vector2& point) {
    const RenderMode mode = root.renderMode();
    const Camera* camera = root.worldCamera();
    // A world canvas with no camera of its own is seen through the main camera.
    if (mode == RenderMode::WorldSpace && camera == nullptr) camera = Camera::main();
    // A camera canvas without a camera is laid out as an overlay, so it is tested as one too. A
    // world canvas also ends up here when there is no main camera.
    if (mode == RenderMode::ScreenSpaceOverlay || camera == nullptr) {
        // Overlay world space is screen space: test in the element's own space.
        const Vector3 local =
            rect.transform()->inverseTransformPoint(Vector3(point.x, point.y, 0.0f));
        return rect.rect().contains(Vector2(local.x, local.y));
    }
    // Through a camera, the test uses the upright box around the four projected corners, in screen
    // pixels.
    const auto corners = rect.worldCorners();
    // Start values beyond any screen coordinate, so the first corner replaces all four.
    float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
    for (const Vector3& c : corners) {
        const Vector3 s = camera->worldToScreenPoint(c);
        // A corner level with or behind the camera has no usable screen position, so a single one
        // rules the element out. Written as a negated "greater than", the check also rejects NaN.
        if (!(s.z > 0.0f)) return false;
        xMin = std::min(xMin, s.x);
        yMin = std::min(yMin, s.y);
        xMax = std::max(xMax, s.x);
        yMax = std::max(yMax, s.y);
    }
    return point.x >= xMin && point.x <= xMax && point.y >= yMin && point.y <= yMax;
}

// The nearest object from `start` up through its parents with an enabled component that
// implements Handler.
template <class Handler>
GameObject* handlerOf(GameObject* start) {
    // The body itself moves on to the parent at its end. A null start skips the loop and gives
    // nullptr, so callers may pass a raycast that hit nothing.
    for (GameObject* o = start; o != nullptr;) {
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->componentAt(i);
            // The handler interfaces are not Components, so this is a cast across to another base
            // of the same object. A disabled handler does not hold the event back: the search goes
            // on upwards.
            if (dynamic_cast<Handler*>(c) != nullptr && c->isRunning()) return o;
        }
        Transform* parent = o->transform()->parent();
        o = parent != nullptr ? parent->gameObject() : nullptr;
    }
    return nullptr;
}

// Calls `call` on every enabled Handler of the object.
template <class Handler, class Call>
void deliver(GameObject* object, Call&& call) {
    // Callers pass the result of handlerOf straight in, so null is normal here and means that
    // nobody answers the event.
    if (object == nullptr || !object->activeInHierarchy()) return;
    // Handlers may add or remove components: collect first.
    std::vector<Ref<Component>> targets;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->componentAt(i);
        if (dynamic_cast<Handler*>(c) != nullptr && c->isRunning()) targets.emplace_back(c);
    }
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        // Checked again because a handler called earlier in this loop may have destroyed or
        // disabled this component.
        if (c != nullptr && c->isRunning()) call(*dynamic_cast<Handler*>(c));
    }
}

}  // namespace

// A copy takes over the setting alone. Pointer records and the selection describe the original's
// input, so the copy starts with none.
EventSystem::EventSystem(const EventSystem& other)
    : Behaviour(other), dragThreshold(other.dragThreshold) {}

EventSystem* EventSystem::current() {
    for (const Ref<EventSystem>& ref : systems()) {
        if (EventSystem* s = ref.get(); s != nullptr && s->isRunning()) return s;
    }
    return nullptr;
}

void EventSystem::onEnable() {
    // Guards against a second entry. Since onDisable removes the system, enabling it again puts it
    // at the end, behind any that stood by meanwhile.
    if (std::find(systems().begin(), systems().end(), this) == systems().end()) {
        systems().emplace_back(this);
    }
}

void EventSystem::onDisable() {
    // Also sweeps out entries whose system has been destroyed.
    std::erase_if(systems(), [this](const Ref<EventSystem>& s) { return s.get() == this || !s; });
    // Forgets presses in progress: a release that arrives after enabling again finds no pressed
    // pointer and is ignored.
    pointers_.clear();
}

namespace {
// Images and vector images receive pointer events; texts do not.
bool isRaycastTarget(const GameObject& object) {
    const Image* image = object.getComponent<Image>();
    // An image that is disabled or not a target does not settle the matter, as a vector image on
    // the same object can still take the pointer.
    if (image != nullptr && image->isRunning() && image->raycastTarget()) return true;
    const VectorImage* vector = object.getComponent<VectorImage>();
    return vector != nullptr && vector->isRunning() && vector->raycastTarget();
}
}  // namespace

GameObject* EventSystem::raycast(const Vector2& screenPoint) {
    static std::vector<Canvas*> canvases;
    detail::rootCanvasesInOrder(canvases);
    GameObject* top = nullptr;
    for (const Canvas* canvas : canvases) {
        // Every hit overwrites the one before, so the last visited wins. This rests on canvases
        // and their objects being visited in drawing order, from the bottom up.
        detail::walkCanvas(*canvas, [&](GameObject& object) {
            if (!isRaycastTarget(object)) return;
            const RectTransform* rect = object.getComponent<RectTransform>();
            if (rect == nullptr || !CanvasGroup::effectiveBlocksRaycasts(object)) return;
            if (hits(*canvas, *rect, screenPoint)) top = &object;
        });
    }
    return top;
}

GameObject* EventSystem::pointerTarget(const Vector2& screenPoint) {
    // The interface covers the 3D world: colliders are tried only where no element is hit.
    if (GameObject* element = raycast(screenPoint)) return element;
    return PhysicsRaycaster::raycastAll(screenPoint);
}

bool EventSystem::isPointerOverGameObject(int pointerId) const {
    for (const Pointer& p : pointers_) {
        // Answers from the last event handled, without a new raycast. A hovered object destroyed
        // since then reads null and counts as none, as does an unknown id.
        if (p.id == pointerId) return p.hovered.get() != nullptr;
    }
    return false;
}

// Finds the record for a pointer id, or adds a blank one. The reference points into a vector, so
// it must not be kept across a call that adds another pointer.
EventSystem::Pointer& EventSystem::pointer(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id) return p;
    }
    pointers_.push_back(Pointer{});
    pointers_.back().id = id;
    return pointers_.back();
}

void EventSystem::selectPressed(GameObject* hit) {
    // The search stops at the nearest running selectable. If that one is not interactable the
    // selection is cleared, and controls further up are not tried.
    GameObject* owner = handlerOf<ISelectable>(hit);
    bool interactable = false;
    if (owner != nullptr) {
        for (std::size_t i = 0; i < owner->componentCount() && !interactable; ++i) {
            Component* c = owner->componentAt(i);
            auto* selectable = dynamic_cast<ISelectable*>(c);
            interactable = selectable != nullptr && c->isRunning() && selectable->isInteractable();
        }
    }
    selected_ = Ref<GameObject>(interactable ? owner : nullptr);
}

void EventSystem::update() {
    if (current() != this) return;
    // Copy: handlers may load scenes or ask the input again.
    const std::vector<PointerEvent> events = Input::pointerEvents();
    for (const PointerEvent& e : events)
        handle(static_cast<int>(e.kind), e.pointerId, e.position, e.scrollDelta);
}

void EventSystem::handle(int kindValue, int id, const Vector2& position,
                         const Vector2& scrollDelta) {
    // The header declares the kind as a plain int and so does without the input header; this turns
    // it back.
    const auto kind = static_cast<PointerEvent::Kind>(kindValue);
    // Returns before pointer(id) is called, so a wheel turn changes no hover, position or press
    // and adds no pointer record.
    if (kind == PointerEvent::Kind::Scroll) {
        PointerEventData data;
        data.pointerId = id;
        data.position = position;
        data.scrollDelta = scrollDelta;
        data.pointerCurrentRaycast = pointerTarget(position);
        deliver<IScrollHandler>(handlerOf<IScrollHandler>(data.pointerCurrentRaycast),
                                [&](auto& h) { h.onScroll(data); });
        return;
    }
    Pointer& p = pointer(id);
    PointerEventData data;
    data.pointerId = id;
    // Has to come before the stored position is overwritten, or the delta would always be zero.
    data.delta = position - p.position;
    data.position = position;
    p.position = position;
    GameObject* hit = pointerTarget(position);
    data.pointerCurrentRaycast = hit;

    // Enter and exit follow the hovered object (touch ends leave it).
    GameObject* hovered = kind == PointerEvent::Kind::Up || kind == PointerEvent::Kind::Cancel
                              ? (id == 0 && !Input::multiTouchEnabled() ? hit : nullptr)
                              : hit;
    GameObject* enterTarget = handlerOf<IPointerEnterHandler>(hovered);
    GameObject* before = p.hovered.get();
    if (before != hovered) {
        GameObject* exitTarget = handlerOf<IPointerExitHandler>(before);
        // Stored before the handlers run, so one that asks isPointerOverGameObject gets the new
        // state.
        p.hovered = Ref<GameObject>(hovered);
        data.pressPosition = p.pressPosition;
        data.pointerPress = p.press.get();
        // Compares the objects that handle the events, not those hit. Moving between two children
        // of one panel that handles both enter and exit resolves to the panel each time, so it
        // gets neither call.
        if (exitTarget != nullptr && exitTarget != enterTarget) {
            deliver<IPointerExitHandler>(exitTarget, [&](auto& h) { h.onPointerExit(data); });
        }
        if (enterTarget != nullptr && enterTarget != handlerOf<IPointerEnterHandler>(before)) {
            deliver<IPointerEnterHandler>(enterTarget, [&](auto& h) { h.onPointerEnter(data); });
        }
    }

    // Hover is already settled at this point, so an exit or enter caused by this same event
    // reaches its handler before the drag or release does.
    switch (kind) {
        case PointerEvent::Kind::Down: {
            p.pressed = true;
            p.dragging = false;
            p.pressPosition = position;
            GameObject* down = handlerOf<IPointerDownHandler>(hit);
            GameObject* click = handlerOf<IPointerClickHandler>(hit);
            // With no down handler above the hit, the click handler's object counts as pressed, so
            // pointerPress still names the control.
            p.press = Ref<GameObject>(down != nullptr ? down : click);
            p.click = Ref<GameObject>(click);
            // Fixed for the whole press: later moves drag this object even when the pointer has
            // left it.
            p.drag = Ref<GameObject>(handlerOf<IDragHandler>(hit));
            // Comes before the down handlers, so these and the later click handlers can read the
            // new selection.
            selectPressed(hit);
            data.pressPosition = position;
            data.pointerPress = p.press.get();
            deliver<IPointerDownHandler>(down, [&](auto& h) { h.onPointerDown(data); });
            break;
        }
        case PointerEvent::Kind::Move: {
            if (!p.pressed) break;
            data.pressPosition = p.pressPosition;
            data.pointerPress = p.press.get();
            GameObject* drag = p.drag.get();
            if (drag == nullptr) break;
            // Measured from the press, not from the last move, so slow movement adds up. With a
            // threshold of 10, a press at x 200 is no drag at 205 but is one at 210.
            if (!p.dragging && (position - p.pressPosition).magnitude() >= dragThreshold) {
                p.dragging = true;
                data.dragging = true;
                // A press that drags something else (a scroll view behind a button) is no
                // longer a click: the list moves, the button under the finger stays unpressed.
                if (p.click.get() != drag) p.click = nullptr;
                deliver<IBeginDragHandler>(handlerOf<IBeginDragHandler>(drag),
                                           [&](auto& h) { h.onBeginDrag(data); });
            }
            // Not an else: the move that crosses the threshold sends begin drag and then a drag
            // with its own delta.
            if (p.dragging) {
                data.dragging = true;
                deliver<IDragHandler>(drag, [&](auto& h) { h.onDrag(data); });
            }
            break;
        }
        case PointerEvent::Kind::Scroll:  // handled above
            break;
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel: {
            // A release without a noted press, for instance after onDisable cleared the records,
            // sends nothing here.
            if (!p.pressed) break;
            data.pressPosition = p.pressPosition;
            data.pointerPress = p.press.get();
            data.dragging = p.dragging;
            GameObject* press = p.press.get();
            GameObject* click = p.click.get();
            GameObject* drag = p.drag.get();
            const bool wasDragging = p.dragging;
            // The record is reset before any handler runs, so the press is already over for the
            // system while they do. The locals and data keep what the calls below need.
            p.pressed = false;
            p.dragging = false;
            p.press = nullptr;
            p.click = nullptr;
            p.drag = nullptr;
            // Searched from the pressed object, not from where the pointer is now, so a control
            // learns of the release even when it happens elsewhere.
            deliver<IPointerUpHandler>(handlerOf<IPointerUpHandler>(press),
                                       [&](auto& h) { h.onPointerUp(data); });
            // A cancel sends up and end drag but no click. The release has to resolve to the same
            // click handler as the press; the exact object hit may differ, such as a label on the
            // same button.
            if (kind == PointerEvent::Kind::Up && click != nullptr &&
                handlerOf<IPointerClickHandler>(hit) == click) {
                deliver<IPointerClickHandler>(click, [&](auto& h) { h.onPointerClick(data); });
            }
            if (wasDragging && drag != nullptr) {
                deliver<IEndDragHandler>(handlerOf<IEndDragHandler>(drag),
                                         [&](auto& h) { h.onEndDrag(data); });
            }
            break;
        }
    }
}

}  // namespace engine
