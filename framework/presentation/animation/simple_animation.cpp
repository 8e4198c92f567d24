/*
 * Moves to either end go through the virtual moveToTime, so overriding that alone serves both; the
 * animator lookup is repeated until it finds one, then cached.
 */
#include "framework/presentation/animation/simple_animation.h"

#include "framework/presentation/animation/simple_animator.h"

SimpleAnimator* SimpleAnimation::controllingAnimator() {
    if (!myController) myController = getComponent<SimpleAnimator>();
    return myController.get();
}

void SimpleAnimation::setDuration(float time) {
    duration = time;
}

void SimpleAnimation::setDirection(bool) {}

void SimpleAnimation::moveToFront() {
    moveToTime(0.0f);
}

void SimpleAnimation::moveToEnd() {
    moveToTime(duration);
}

void SimpleAnimation::moveToTime(float) {}
