/*
 * Turns anchors, pivot and size delta into a rectangle and a local position, and keeps them in
 * step with the parent. Layout setters go through changeLayout, which corrects the local position
 * and hands a changed rectangle to childrenFollow; that calls parentRectChanged on the children,
 * and so on down the tree. Methods that need the parent's rectangle get it from syncedParentRect,
 * which compares the remembered parent and rectangle with the present ones first, so even a const
 * getter may move elements.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
Vector2 xy(const Vector3& v) {
    return Vector2(v.x, v.y);
}
}  // namespace

// In a 400 x 200 parent, anchors (0.5, 0) to (1, 1) with size delta (10, -20) give 200 + 10 = 210
// by 200 - 20 = 180. Pivot (0.25, 0.75) then puts the corner at (-52.5, -135).
Rect RectTransform::rectIn(const Layout& layout, const Rect& parent) {
    Vector2 size = parent.size() * (layout.anchorMax - layout.anchorMin) + layout.sizeDelta;
    return Rect(-layout.pivot.x * size.x, -layout.pivot.y * size.y, size.x, size.y);
}

// For the same layout the anchor fractions are (0.625, 0.75), so with the parent's corner at
// (-200, -100) the point is (-200 + 250, -100 + 150) = (50, 50).
Vector2 RectTransform::referencePoint(const Layout& layout, const Rect& parent) {
    Vector2 anchor(layout.anchorMin.x + (layout.anchorMax.x - layout.anchorMin.x) * layout.pivot.x,
                   layout.anchorMin.y + (layout.anchorMax.y - layout.anchorMin.y) * layout.pivot.y);
    return parent.min() + parent.size() * anchor;
}

const Rect& RectTransform::syncedParentRect() const {
    Transform* parent = transform()->parent();
    const RectTransform* parentLayout =
        parent != nullptr ? parent->getComponent<RectTransform>() : nullptr;
    // The parent's rect() syncs the parent first, and so on up the chain of layouts. That may
    // already have updated this element through childrenFollow, in which case neither branch below
    // runs.
    Rect current = parentLayout != nullptr ? parentLayout->rect() : Rect();
    ObjectHandle parentHandle = parent != nullptr ? parent->handle() : ObjectHandle{};
    auto* self = const_cast<RectTransform*>(this);
    if (parentHandle != laidOutParent_) {
        // A new parent (or a copy's first look at its parent): the Transform keeps its
        // placement, and the children follow this element's new rectangle.
        Rect ownBefore = rectIn(layout_, laidOutIn_);
        laidOutParent_ = parentHandle;
        laidOutIn_ = current;
        Rect ownAfter = rectIn(layout_, current);
        if (ownAfter != ownBefore) self->childrenFollow(ownAfter);
    } else if (current != laidOutIn_) {
        // The parent's layout was added or removed since.
        self->parentRectChanged(current);
    }
    return laidOutIn_;
}

Rect RectTransform::parentRect() const {
    return syncedParentRect();
}

Rect RectTransform::rect() const {
    return rectIn(layout_, syncedParentRect());
}

Vector2 RectTransform::anchoredPosition() const {
    const Rect& parent = syncedParentRect();
    return xy(transform()->localPosition()) - referencePoint(layout_, parent);
}

void RectTransform::setAnchoredPosition(const Vector2& value) {
    Transform* t = transform();
    Vector2 p = referencePoint(layout_, syncedParentRect()) + value;
    t->setLocalPosition(Vector3(p.x, p.y, t->localPosition().z));
}

void RectTransform::changeLayout(const Layout& next) {
    Transform* t = transform();
    // A copy, because syncedParentRect returns a reference to laidOutIn_, which a later sync can
    // overwrite.
    const Rect parent = syncedParentRect();
    Vector3 local = t->localPosition();
    // Must be measured before layout_ is replaced. If the reference point goes from (0, 0) to
    // (200, 100), a local position of (10, 20) becomes (210, 120) and the anchored position stays
    // (10, 20).
    Vector2 anchored = xy(local) - referencePoint(layout_, parent);
    Rect before = rectIn(layout_, parent);
    layout_ = next;
    Vector2 p = referencePoint(layout_, parent) + anchored;
    t->setLocalPosition(Vector3(p.x, p.y, local.z));
    Rect after = rectIn(layout_, parent);
    if (after != before) childrenFollow(after);
}

void RectTransform::parentRectChanged(const Rect& after) {
    Transform* t = transform();
    // Kept aside because laidOutIn_ is overwritten below while the old own rectangle is still to
    // be computed. There is no sync here: the caller supplies the new rectangle.
    const Rect before = laidOutIn_;
    Vector3 local = t->localPosition();
    Vector2 anchored = xy(local) - referencePoint(layout_, before);
    Vector2 p = referencePoint(layout_, after) + anchored;
    t->setLocalPosition(Vector3(p.x, p.y, local.z));
    Transform* parent = t->parent();
    laidOutParent_ = parent != nullptr ? parent->handle() : ObjectHandle{};
    laidOutIn_ = after;
    Rect ownBefore = rectIn(layout_, before);
    Rect ownAfter = rectIn(layout_, after);
    // An element pinned to one point keeps its rectangle when the parent is resized, so the walk
    // down the tree ends there.
    if (ownAfter != ownBefore) childrenFollow(ownAfter);
}

void RectTransform::childrenFollow(const Rect& after) {
    for (Transform* child : transform()->children()) {
        // A child without a layout ends the walk too: elements below it are laid out in an empty
        // rectangle, whatever happens here.
        if (RectTransform* layout = child->getComponent<RectTransform>()) {
            layout->parentRectChanged(after);
        }
    }
}

void RectTransform::onEnable() {
    // Called for its side effect: the layout is right from now on, even for code that reads only
    // the Transform.
    syncedParentRect();
}

void RectTransform::onTransformParentChanged() {
    syncedParentRect();
}

void RectTransform::setAnchorMin(const Vector2& value) {
    Layout next = layout_;
    next.anchorMin = value;
    changeLayout(next);
}

void RectTransform::setAnchorMax(const Vector2& value) {
    Layout next = layout_;
    next.anchorMax = value;
    changeLayout(next);
}

void RectTransform::setPivot(const Vector2& value) {
    Layout next = layout_;
    next.pivot = value;
    changeLayout(next);
}

void RectTransform::setSizeDelta(const Vector2& value) {
    Layout next = layout_;
    next.sizeDelta = value;
    changeLayout(next);
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - layout_.sizeDelta * layout_.pivot;
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + layout_.sizeDelta * (Vector2::one - layout_.pivot);
}

void RectTransform::setOffsetMin(const Vector2& value) {
    // The size shrinks by the corner's move, and the pivot takes the share of it that keeps the
    // top-right corner still. With pivot 0.5, a move of 10 takes 10 off the size delta and adds 5
    // to the anchored position.
    Vector2 delta = value - offsetMin();
    Vector2 anchored = anchoredPosition() + delta * (Vector2::one - layout_.pivot);
    Layout next = layout_;
    next.sizeDelta = layout_.sizeDelta - delta;
    changeLayout(next);
    // A separate step, because changeLayout has kept the old anchored position.
    setAnchoredPosition(anchored);
}

void RectTransform::setOffsetMax(const Vector2& value) {
    Vector2 delta = value - offsetMax();
    // The mirror case: with pivot 0.25, a move of 10 adds 10 to the size delta and 2.5 to the
    // anchored position.
    Vector2 anchored = anchoredPosition() + delta * layout_.pivot;
    Layout next = layout_;
    next.sizeDelta = layout_.sizeDelta + delta;
    changeLayout(next);
    setAnchoredPosition(anchored);
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect parent = syncedParentRect();
    Layout next = layout_;
    if (axis == Axis::Horizontal) {
        // Takes off what the anchors already give: 300 wide in a parent of 400 with anchors 0 to 1
        // needs a size delta of -100.
        next.sizeDelta.x = size - parent.width * (layout_.anchorMax.x - layout_.anchorMin.x);
    } else {
        next.sizeDelta.y = size - parent.height * (layout_.anchorMax.y - layout_.anchorMin.y);
    }
    changeLayout(next);
}

Vector3 RectTransform::positionInCanvas() const {
    Vector3 world = transform()->position();
    std::vector<Canvas*> canvases = getComponentsInParent<Canvas>(true);
    if (canvases.empty()) return world;
    // The last canvas in the list counts as the root, so canvases nested between it and the
    // element make no difference.
    return canvases.back()->transform()->inverseTransformPoint(world);
}

std::array<Vector3, 4> RectTransform::localCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    std::array<Vector3, 4> corners = localCorners();
    const Transform* t = transform();
    for (Vector3& c : corners) c = t->transformPoint(c);
    return corners;
}

}  // namespace engine
