#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A scroll view: moves its `content` rectangle behind its viewport (the `viewport` when
// set, else its own rectangle) by a drag or a mouse wheel, clamped so that the content
// covers the view. The normalised position tells where the view stands on each axis:
// 0 at the content's left and bottom edges, 1 at its right and top edges. Each change of
// it invokes onValueChanged with the new position (a boxed Vector2): at once for a drag,
// a wheel turn or a set, and in the late step for content moved or resized by others
// (setting or replacing the content itself is no change).
// An axis along which the content is not larger than the view does not move.
class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENGINE_COMPONENT(engine, ScrollRect)

  public:
    Ref<RectTransform> content;
    // None: the scroll view's own rectangle is the view.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    // Canvas units the content moves per notch of the wheel (a tuning value).
    float scrollSensitivity = 40.0f;

    // (0, 0) without content.
    Vector2 normalizedPosition() const;
    // Clamped to 0..1 per axis; refused with a warning without content.
    void setNormalizedPosition(const Vector2& position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    Event& onValueChanged() { return onValueChanged_; }

    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;
    void onScroll(PointerEventData& data) override;

  protected:
    void onEnable() override;
    void lateUpdate() override;

  private:
    // The content's bounds and the view's, in the view's local space.
    struct Bounds {
        Rect view;
        Rect content;
    };
    RectTransform* viewRect() const;
    bool bounds(Bounds& out) const;
    // How far the view stands from the content's bottom-left corner, per axis, and how
    // far it can go.
    static Vector2 offsetOf(const Bounds& b);
    static Vector2 rangeOf(const Bounds& b);
    // Moves the content so that the view stands at `offset`, clamped, on the axes that
    // scroll; notifies a change.
    void moveTo(const Bounds& b, Vector2 offset);
    bool screenToView(const Vector2& screen, Vector2& local) const;
    bool warnWithoutContent() const;
    // Content set or replaced is no scroll: its position becomes the one to compare with.
    void syncBaseline();
    void notifyIfMoved();

    Event onValueChanged_;
    Vector2 dragStartPointer_;
    Vector2 dragStartOffset_;
    bool dragging_ = false;
    Vector2 lastPosition_;
    Ref<RectTransform> baselineContent_;
    mutable bool warnedNoContent_ = false;
};

}  // namespace engine
