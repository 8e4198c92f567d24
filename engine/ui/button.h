#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"

namespace engine {

// A pressable element. The scene binds `onClick`; the pointer events call it for a press
// on an interactable button.
class Button : public Behaviour {
    ENGINE_COMPONENT(engine, Button)

  public:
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
