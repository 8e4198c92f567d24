#pragma once

#include "framework/presentation/animation/simple_animator.h"

// An animator whose Toggle() alternates forward and reverse plays; a toggle during a
// play reverses it where it stands (the clock is mirrored) and keeps its completion.
class SimpleAnimatorExtendedOstrel : public SimpleAnimator {
    ENGINE_COMPONENT(, SimpleAnimatorExtendedOstrel)

  public:
    // The direction that the next toggle asks for.
    bool toggleValue = true;
    float timeAtToggle = 0.0f;

    void Toggle();
    // Inverts toggleValue, then goForward or goReverse (with no completion).
    void go(bool playForward);
};
