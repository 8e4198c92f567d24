#pragma once

#include "engine/core/event.h"
#include "engine/ui/button.h"

// A button that also reports its visual states: after the button's own transition, and
// only while its object is active in the hierarchy, onButtonNormal, onButtonHover or
// onButtonDown runs for the normal, highlighted or pressed state (others run nothing).
class ButtonWithExtraEvents : public engine::Button {
    ENGINE_COMPONENT(, ButtonWithExtraEvents)

  public:
    engine::Event onButtonDown;
    engine::Event onButtonHover;
    engine::Event onButtonNormal;

  protected:
    void doStateTransition(engine::SelectionState state, bool instant) override;
};
