#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A horizontal slider from minValue to maxValue. A press on it, and every drag of that
// press, sets the value from the pointer's place across the slider's own rectangle (in the
// screen pixels of an overlay canvas). The fill's right anchor and the handle's anchors
// follow the value's fraction. Each change invokes onValueChanged with the new value (a
// boxed float).
class Slider : public Behaviour,
               public IPointerDownHandler,
               public IDragHandler,
               public ISelectable {
    ENGINE_COMPONENT(engine, Slider)

  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    // Clamped to [minValue, maxValue]; `notify` false changes it without the event.
    void setValue(float value, bool notify = true);
    float normalizedValue() const;
    Event& onValueChanged() { return onValueChanged_; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool value) { interactable_ = value; }
    // Interactable itself and through every canvas group above it.
    bool isInteractable() const override;

    void onPointerDown(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;

  private:
    void fromPointer(const PointerEventData& data);
    void updateVisuals();

    Event onValueChanged_;
    float value_ = 0.0f;
    bool interactable_ = true;
};

}  // namespace engine
