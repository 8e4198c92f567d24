/*
 * Draws a speed when the animator announces a direction, which restartAnimation does before the
 * first advance, so a play runs at its new speed from the start.
 */
#include "framework/presentation/animation/simple_animator_random_speed.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "framework/presentation/animation/simple_animator.h"

void SimpleAnimatorRandomSpeed::setDirection(bool forward) {
    if (!animator) animator = getComponent<SimpleAnimator>();
    SimpleAnimator* target = animator.get();
    if (target == nullptr) return;
    if (forward) {
        // Drawn from the base and not from the last speed, so repeated plays do not drift.
        target->forwardSpeed =
            baseForwardSpeed + engine::Random::range(-forwardTweakRange, forwardTweakRange);
    } else {
        target->reverseSpeed =
            baseReverseSpeed + engine::Random::range(-reverseTweakRange, reverseTweakRange);
    }
}
