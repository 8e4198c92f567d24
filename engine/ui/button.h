#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"

namespace engine {

// A pressable element. The scene binds `onClick`; the event system calls it when a press
// and its release land on this button and the button is interactable (itself and through
// its canvas groups).
class Button : public Behaviour, public IPointerClickHandler {
    ENGINE_COMPONENT(engine, Button)

  public:
    void onPointerClick(PointerEventData& data) override;
    Event& onClick() { return onClick_; }
    const Event& onClick() const { return onClick_; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool value) { interactable_ = value; }
    // Interactable itself and through every canvas group above it.
    bool isInteractable() const;

  private:
    Event onClick_;
    bool interactable_ = true;
};

}  // namespace engine
