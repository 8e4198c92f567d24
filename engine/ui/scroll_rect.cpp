/*
 * Scrolls by moving the content and not the view, with positions measured in the view's local
 * space. A set position, a drag and a wheel turn each become a wanted offset, which moveTo clamps,
 * applies to the content's anchored position and reports. The late step compares the position
 * again, so content moved or resized elsewhere is reported too. Both routes share lastPosition_
 * and baselineContent_, and syncBaseline must run before a comparison so that swapping the content
 * does not count as scrolling.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"
#include "engine/physics3d/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace engine {

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* view = viewport.get()) return view;
    return getComponent<RectTransform>();
}

bool ScrollRect::warnWithoutContent() const {
    if (content.get() != nullptr && viewRect() != nullptr) return false;
    // The flag is not reset, so a component warns once however many calls are refused.
    if (!warnedNoContent_) {
        Console::warning(
            "[ScrollRect] " + name() + ": no content or no view rectangle; nothing scrolls", this);
        warnedNoContent_ = true;
    }
    return true;
}

bool ScrollRect::bounds(Bounds& out) const {
    RectTransform* view = viewRect();
    RectTransform* moved = content.get();
    if (view == nullptr || moved == nullptr) return false;
    out.view = view->rect();
    const Transform* viewTransform = view->transform();
    // Starting from infinities lets the first corner set all four limits. Rotated content gets the
    // upright box around its corners.
    float xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
    for (const Vector3& corner : moved->worldCorners()) {
        const Vector3 p = viewTransform->inverseTransformPoint(corner);
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    out.content = Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return true;
}

// With a view bottom at -50 and a content bottom at -350 the offset is 300. For content 400 tall
// in a view 100 tall that is the full range, so the position is 1.
Vector2 ScrollRect::offsetOf(const Bounds& b) {
    return Vector2(b.view.xMin() - b.content.xMin(), b.view.yMin() - b.content.yMin());
}

Vector2 ScrollRect::rangeOf(const Bounds& b) {
    return Vector2(std::max(0.0f, b.content.width - b.view.width),
                   std::max(0.0f, b.content.height - b.view.height));
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds b;
    if (!bounds(b)) return Vector2::zero;
    const Vector2 offset = offsetOf(b);
    const Vector2 range = rangeOf(b);
    // Content no larger than the view: 1 when the view stands past the content's start.
    const auto axis = [](float offset, float range) {
        // Not clamped: content that other code has pushed past an end gives a value below 0 or
        // above 1.
        if (range > 0.0f) return offset / range;
        return offset > 0.0f ? 1.0f : 0.0f;
    };
    return Vector2(axis(offset.x, range.x), axis(offset.y, range.y));
}

void ScrollRect::setNormalizedPosition(const Vector2& position) {
    if (warnWithoutContent()) return;
    // NaN would pass through std::clamp unchanged and reach the content's position. Infinities are
    // refused as well.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        Console::warning("[ScrollRect] " + name() + ": a scroll position must be a number", this);
        return;
    }
    Bounds b;
    if (!bounds(b)) return;
    moveTo(b, Vector2::scale(
                  Vector2(std::clamp(position.x, 0.0f, 1.0f), std::clamp(position.y, 0.0f, 1.0f)),
                  rangeOf(b)));
}

void ScrollRect::moveTo(const Bounds& b, Vector2 offset) {
    // Must precede the move: for new content it records the position before the step, so the
    // comparison at the end still sees this move as a change.
    syncBaseline();
    const Vector2 current = offsetOf(b);
    const Vector2 range = rangeOf(b);
    // An axis that is switched off or has no room keeps its current offset, which makes its step
    // exactly zero.
    offset.x = horizontal && range.x > 0.0f ? std::clamp(offset.x, 0.0f, range.x) : current.x;
    offset.y = vertical && range.y > 0.0f ? std::clamp(offset.y, 0.0f, range.y) : current.y;
    // The view stands still: the content moves the other way.
    const Vector2 step = current - offset;
    if (step.x != 0.0f || step.y != 0.0f) {
        RectTransform* moved = content.get();
        const Vector3 world =
            viewRect()->transform()->transformVector(Vector3(step.x, step.y, 0.0f));
        // The step is in the view's space, but the anchored position is changed in the parent's
        // space, so it goes through world space. Vector transforms are used because a step has
        // direction and length but no place.
        const Transform* parent = moved->transform()->parent();
        const Vector3 local = parent != nullptr ? parent->inverseTransformVector(world) : world;
        moved->setAnchoredPosition(moved->anchoredPosition() + Vector2(local.x, local.y));
    }
    notifyIfMoved();
}

void ScrollRect::syncBaseline() {
    if (content.get() == baselineContent_.get()) return;
    baselineContent_ = content;
    lastPosition_ = normalizedPosition();
}

void ScrollRect::notifyIfMoved() {
    const Vector2 now = normalizedPosition();
    if (now.x == lastPosition_.x && now.y == lastPosition_.y) return;
    // Stored before the event, so a listener that sets the position again is compared with the new
    // value and not the old one.
    lastPosition_ = now;
    onValueChanged_.invoke(Value::of(now));
}

bool ScrollRect::screenToView(const Vector2& screen, Vector2& local) const {
    RectTransform* view = viewRect();
    if (view == nullptr) return false;
    const Transform* t = view->transform();
    const Canvas* canvas = getComponentInParent<Canvas>();
    const Canvas* root = canvas != nullptr ? canvas->rootCanvas() : nullptr;
    const Camera* camera = root != nullptr ? root->worldCamera() : nullptr;
    // Only a world-space canvas falls back to the main camera. Any other canvas without a camera
    // is handled as an overlay below.
    if (root != nullptr && root->renderMode() == RenderMode::WorldSpace && camera == nullptr)
        camera = Camera::main();
    if (root == nullptr || root->renderMode() == RenderMode::ScreenSpaceOverlay ||
        camera == nullptr) {
        // Overlay world space is screen space.
        const Vector3 p = t->inverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        local = Vector2(p.x, p.y);
        return true;
    }
    // Where the camera's ray through the point meets the view's plane.
    const Ray ray = Physics::screenPointToRay(*camera, screen);
    const Plane plane(t->forward(), t->position());
    float enter = 0.0f;
    // A ray that does not meet the plane gives no point; the callers then leave the content where
    // it is.
    if (!plane.raycast(ray, enter)) return false;
    const Vector3 p = t->inverseTransformPoint(ray.getPoint(enter));
    local = Vector2(p.x, p.y);
    return true;
}

void ScrollRect::onBeginDrag(PointerEventData& data) {
    // Cleared first, so that when any check below fails, the onDrag calls that follow do nothing.
    dragging_ = false;
    Bounds b;
    if (warnWithoutContent() || !bounds(b)) return;
    // Measured from the press and not from the current pointer, so movement made before the drag
    // was recognised also counts.
    if (!screenToView(data.pressPosition, dragStartPointer_)) return;
    dragStartOffset_ = offsetOf(b);
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& data) {
    Bounds b;
    Vector2 pointer;
    if (!dragging_ || !bounds(b) || !screenToView(data.position, pointer)) return;
    // The content follows the pointer: the view moves against it.
    moveTo(b, dragStartOffset_ - (pointer - dragStartPointer_));
}

void ScrollRect::onEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::onScroll(PointerEventData& data) {
    Bounds b;
    if (warnWithoutContent() || !bounds(b)) return;
    Vector2 turn = data.scrollDelta;
    // A view that scrolls one way takes either wheel axis, the larger one.
    if (vertical && !horizontal) {
        // The larger turn keeps its sign: (-1, 0) becomes (0, -1), which at a sensitivity of 40
        // lowers the offset by 40.
        if (std::fabs(turn.x) > std::fabs(turn.y)) turn.y = turn.x;
        turn.x = 0.0f;
    } else if (horizontal && !vertical) {
        if (std::fabs(turn.y) > std::fabs(turn.x)) turn.x = turn.y;
        turn.y = 0.0f;
    }
    moveTo(b, offsetOf(b) + turn * scrollSensitivity);
}

void ScrollRect::onEnable() {
    // Whatever moved while the component was disabled becomes the starting point and raises no
    // event.
    baselineContent_ = content;
    lastPosition_ = normalizedPosition();
}

void ScrollRect::lateUpdate() {
    // After a move already reported by moveTo the positions are equal, so this step does not send
    // it twice.
    syncBaseline();
    notifyIfMoved();
}

}  // namespace engine
