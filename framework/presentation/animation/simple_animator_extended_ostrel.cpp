#include "framework/presentation/animation/simple_animator_extended_ostrel.h"

void SimpleAnimatorExtendedOstrel::Toggle() {
    if (!animationShouldPlay) {
        go(toggleValue);
        return;
    }
    // Mirroring the clock keeps the play position, so the play turns round in place.
    timeAtToggle = theTime;
    setDirection(toggleValue);
    toggleValue = !toggleValue;
    theTime = duration - timeAtToggle;
}

void SimpleAnimatorExtendedOstrel::go(bool playForward) {
    toggleValue = !toggleValue;
    if (playForward) {
        goForward(nullptr);
    } else {
        goReverse(nullptr);
    }
}
