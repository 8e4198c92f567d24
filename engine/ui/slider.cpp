/*
 * Turns a pointer position into a value and the value into anchors. Presses and drags both go
 * through fromPointer to setValue, which clamps, stores, redraws and then notifies.
 */
#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

float Slider::normalizedValue() const {
    // An empty or reversed range has no usable fraction; this also avoids dividing by zero.
    if (maxValue <= minValue) return 0.0f;
    return (value_ - minValue) / (maxValue - minValue);
}

void Slider::setValue(float value, bool notify) {
    // std::clamp needs its limits in order, even when minValue is above maxValue.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    value = std::clamp(value, lo, hi);
    const bool changed = value != value_;
    value_ = value;
    // Runs even for an unchanged value, so the anchors catch up after the limits were edited, and
    // before the event, so listeners find them current.
    updateVisuals();
    if (changed && notify) onValueChanged_.invoke(Value(value));
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->setAnchorMin(Vector2(0.0f, fill->anchorMin().y));
        fill->setAnchorMax(Vector2(t, fill->anchorMax().y));
    }
    if (RectTransform* handle = handleRect.get()) {
        // Equal left and right anchors pin the handle to one point, while the fill stretches from
        // 0 to t.
        handle->setAnchorMin(Vector2(t, handle->anchorMin().y));
        handle->setAnchorMax(Vector2(t, handle->anchorMax().y));
    }
}

bool Slider::isInteractable() const {
    return interactable_ && gameObject() != nullptr &&
           CanvasGroup::effectiveInteractable(*gameObject());
}

void Slider::fromPointer(const PointerEventData& data) {
    if (!isInteractable()) return;
    RectTransform* rect = getComponent<RectTransform>();
    if (rect == nullptr) return;
    const auto corners = rect->worldCorners();
    const float left = corners[0].x;
    const float right = corners[2].x;
    if (right <= left) return;
    // With edges at 100 and 300, a pointer at 150 gives 0.25, or 2.5 on a range of 0 to 10.
    // Dragging beyond an edge holds the end value.
    const float t = std::clamp((data.position.x - left) / (right - left), 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

void Slider::onPointerDown(PointerEventData& data) {
    fromPointer(data);
}

void Slider::onDrag(PointerEventData& data) {
    fromPointer(data);
}

}  // namespace engine
