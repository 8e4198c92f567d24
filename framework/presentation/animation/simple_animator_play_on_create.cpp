/*
 * Waits out an optional delay in a coroutine, or skips it when it is zero, then rewinds and starts
 * the animator, which is looked up only at that moment.
 */
#include "framework/presentation/animation/simple_animator_play_on_create.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/simple_animator.h"

void SimpleAnimatorPlayOnCreate::start() {
    if (delayTimeTweakageRange > 0.0f) {
        // A delay of 2 with a range of 0.25 ends up between 1.5 and 2.5.
        delayTime +=
            delayTime * engine::Random::range(-delayTimeTweakageRange, delayTimeTweakageRange);
    }
    if (delayTime != 0.0f) {
        startRoutine(playAfterDelay(delayTime));
    } else {
        play();
    }
}

engine::Routine SimpleAnimatorPlayOnCreate::playAfterDelay(float seconds) {
    co_await engine::waitSeconds(seconds);
    play();
}

void SimpleAnimatorPlayOnCreate::play() {
    SimpleAnimator* animator = getComponent<SimpleAnimator>();
    if (animator == nullptr) {
        ZDebug::LogWarning(
            "[SimpleAnimatorPlayOnCreate] No SimpleAnimator on " + gameObject()->name(), this);
        return;
    }
    // A restart moves no member, so the front pose is set here.
    animator->moveToFront();
    animator->restartAnimation(true, nullptr);
}
