/*
 * Finds and keeps the animator, rewinds it at enabling, and starts it either at once or from a
 * coroutine after the delay.
 */
#include "framework/presentation/animation/simple_animator_play_when_enabled.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/simple_animator.h"

void SimpleAnimatorPlayWhenEnabled::onEnable() {
    if (!myAnimator) myAnimator = getComponent<SimpleAnimator>();
    SimpleAnimator* animator = myAnimator.get();
    if (animator == nullptr) {
        ZDebug::LogWarning(
            "[SimpleAnimatorPlayWhenEnabled] No SimpleAnimator on " + gameObject()->name(), this);
        return;
    }
    // Rewinding before the wait keeps the old pose from showing during the delay.
    animator->moveToFront();
    if (delayTimeTweakageRange > 0.0f) {
        delayTime +=
            delayTime * engine::Random::range(-delayTimeTweakageRange, delayTimeTweakageRange);
    }
    if (delayTime > 0.0f) {
        startRoutine(playAfterDelay(delayTime));
    } else {
        play();
    }
}

engine::Routine SimpleAnimatorPlayWhenEnabled::playAfterDelay(float seconds) {
    co_await engine::waitSeconds(seconds);
    play();
}

void SimpleAnimatorPlayWhenEnabled::play() {
    if (SimpleAnimator* animator = myAnimator.get()) {
        // The animator may have been moved during the wait, so it is rewound again.
        animator->moveToFront();
        animator->restartAnimation(true, nullptr);
    }
}
