/*
 * Adds events to the button's state transition without remembering the previous state, so
 * repeating a transition invokes its event again.
 */
#include "shell/ui/button_with_extra_events.h"

#include "engine/core/game_object.h"

void ButtonWithExtraEvents::doStateTransition(engine::SelectionState state, bool instant) {
    engine::Button::doStateTransition(state, instant);
    // The base transition has already run, so an inactive button still gets it but notifies
    // nobody.
    if (gameObject() == nullptr || !gameObject()->activeInHierarchy()) return;
    switch (state) {
        case engine::SelectionState::Normal:
            onButtonNormal.invoke();
            break;
        case engine::SelectionState::Highlighted:
            onButtonHover.invoke();
            break;
        case engine::SelectionState::Pressed:
            onButtonDown.invoke();
            break;
        case engine::SelectionState::Disabled:
            break;
    }
}
