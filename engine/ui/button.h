#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"

namespace engine {

// The visual state of a button: pressed while a press that began on it is held, else
// highlighted while a pointer is over it; disabled while it is not interactable.
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// A pressable element. The scene binds `onClick`; the event system calls it when a press
// and its release land on this button and the button is interactable (itself and through
// its canvas groups). Pointer enter, exit, down and up move its visual state; each change
// calls doStateTransition, the hook for subclasses (the button itself draws no state).
class Button : public Behaviour,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public ISelectable {
    ENGINE_COMPONENT(engine, Button)

  public:
    void onPointerClick(PointerEventData& data) override;
    void onPointerEnter(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override;
    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    SelectionState currentSelectionState() const { return state_; }
    Event& onClick() { return onClick_; }
    const Event& onClick() const { return onClick_; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool value) {
        interactable_ = value;
        updateState(false);
    }
    // Interactable itself and through every canvas group above it.
    bool isInteractable() const override;

  protected:
    // Called on each change of the visual state; `instant` when no fade should be shown.
    virtual void doStateTransition(SelectionState state, bool instant) {}
    // Leaving the scene's running set forgets the pointer: back to normal at once.
    void onDisable() override;

  private:
    void updateState(bool instant);

    Event onClick_;
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
    SelectionState state_ = SelectionState::Normal;
};

}  // namespace engine
