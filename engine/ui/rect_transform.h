#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// The layout of a user-interface element as a rectangle in its parent's rectangle.
// It sits beside the object's Transform and drives the Transform's local x and y; z,
// rotation and scale stay the Transform's own.
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent's
//                         rectangle ((0, 0) its bottom-left, (1, 1) its top-right);
//   pivot                 the point of the own rectangle that the Transform's position
//                         marks, as a fraction of the own size;
//   sizeDelta             own size minus the size of the anchor box (with both anchors
//                         at one point it is the size);
//   anchoredPosition      the pivot's offset from the reference point: the point of the
//                         anchor box at the pivot's fractions;
//   offsetMin, offsetMax  the own bottom-left corner's offset from the anchor box's
//                         bottom-left corner, and the top-right's from its top-right;
//   rect                  the own rectangle in local space, relative to the pivot.
//
// The parent's rectangle is that of the parent's RectTransform, relative to the parent's
// pivot (which is the parent's local origin); a parent without one has an empty
// rectangle at its origin. The Transform's local position is the stored state and
// anchoredPosition is read from it, so code that places the Transform directly moves the
// element as expected; moving the element under another parent (or copying it) keeps
// the Transform's placement too. When an element's rectangle changes, by its setters or
// because it now has another parent, its children keep their anchored positions and
// sizes against the new rectangle, down the tree. Changing anchors, pivot or size keeps
// anchoredPosition. The layout is brought up to date by every call here, when the
// element is enabled and when its parent changes.
class RectTransform : public Component {
    ENGINE_COMPONENT(engine, RectTransform)

  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin() const { return layout_.anchorMin; }
    void setAnchorMin(const Vector2& value);
    Vector2 anchorMax() const { return layout_.anchorMax; }
    void setAnchorMax(const Vector2& value);
    Vector2 pivot() const { return layout_.pivot; }
    void setPivot(const Vector2& value);
    Vector2 sizeDelta() const { return layout_.sizeDelta; }
    void setSizeDelta(const Vector2& value);

    Vector2 anchoredPosition() const;
    void setAnchoredPosition(const Vector2& value);

    Vector2 offsetMin() const;
    // Moves the bottom-left corner; the top-right corner stays.
    void setOffsetMin(const Vector2& value);
    Vector2 offsetMax() const;
    // Moves the top-right corner; the bottom-left corner stays.
    void setOffsetMax(const Vector2& value);

    // The own rectangle, relative to the pivot, in local units.
    Rect rect() const;
    // Sets the size along one axis, keeping the anchors (and the pivot's place).
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // The pivot's position in the space of the root canvas's rectangle (its pivot at the
    // origin); the world position when no canvas is above.
    Vector3 positionInCanvas() const;
    // Corners of rect in local and world space: bottom-left, top-left, top-right,
    // bottom-right.
    std::array<Vector3, 4> localCorners() const;
    std::array<Vector3, 4> worldCorners() const;

    // The rectangle of the parent's RectTransform (empty at the origin without one).
    Rect parentRect() const;

  protected:
    void onEnable() override;
    void onTransformParentChanged() override;

  private:
    struct Layout {
        Vector2 anchorMin{0.5f, 0.5f};
        Vector2 anchorMax{0.5f, 0.5f};
        Vector2 pivot{0.5f, 0.5f};
        Vector2 sizeDelta{100.0f, 100.0f};
    };

    // Pure layout maths against a given parent rectangle.
    static Rect rectIn(const Layout& layout, const Rect& parent);
    static Vector2 referencePoint(const Layout& layout, const Rect& parent);

    // The parent rectangle, after bringing this element's layout up to date with it.
    const Rect& syncedParentRect() const;
    // Replaces the layout keeping anchoredPosition, then carries the children along.
    void changeLayout(const Layout& next);
    // The parent rectangle is now `after`: keep the anchored position and size delta, and
    // pass the change on to the children.
    void parentRectChanged(const Rect& after);
    void childrenFollow(const Rect& after);

    Layout layout_;
    // The parent (by handle) and parent rectangle that the local position was laid out in.
    mutable ObjectHandle laidOutParent_;
    mutable Rect laidOutIn_;
};

}  // namespace engine
