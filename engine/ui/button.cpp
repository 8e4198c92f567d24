/*
 * Turns pointer events into a click event and one visual state. The enter, exit, down and up
 * handlers each change a flag and call updateState(), which derives the state from both flags and
 * the interactable check. A click looks at interactability itself and not at the stored state.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

bool Button::isInteractable() const {
    return interactable_ && gameObject() != nullptr &&
           CanvasGroup::effectiveInteractable(*gameObject());
}

void Button::onPointerClick(PointerEventData&) {
    if (isInteractable()) onClick_.invoke();
}

void Button::onPointerEnter(PointerEventData&) {
    hovered_ = true;
    updateState(false);
}

void Button::onPointerExit(PointerEventData&) {
    hovered_ = false;
    updateState(false);
}

void Button::onPointerDown(PointerEventData&) {
    pressed_ = true;
    updateState(false);
}

void Button::onPointerUp(PointerEventData&) {
    pressed_ = false;
    updateState(false);
}

void Button::onDisable() {
    hovered_ = false;
    pressed_ = false;
    updateState(true);
}

void Button::updateState(bool instant) {
    SelectionState state = SelectionState::Normal;
    // The order is the priority: Disabled hides both flags without clearing them, and Pressed wins
    // over Highlighted.
    if (!isInteractable()) {
        state = SelectionState::Disabled;
    } else if (pressed_) {
        state = SelectionState::Pressed;
    } else if (hovered_) {
        state = SelectionState::Highlighted;
    }
    if (state == state_) return;
    state_ = state;
    doStateTransition(state, instant);
}

}  // namespace engine
