/*
 * Starts coroutines on a host component that wait for time or frames, or send curve values frame
 * by frame, and then run a completion. The public calls check their host and pass the callbacks
 * into one of three routines; the interpolation forms differ in their curve and meet in startLerp.
 * The component found by instance() supplies the built-in curves and stands in for a host that
 * cannot run an interpolation. Routines take their arguments by value because they outlive the
 * call that starts them.
 */
#include "framework/presentation/animation/animation_helper.h"

#include <utility>

#include "engine/core/time.h"
#include "engine/particles/particle_system.h"
#include "framework/core/log/zdebug.h"

namespace {

// pi/4 rounded to single precision: the end slope of the built-in curves.
constexpr float kSlope = 0.7853982f;

// Looks at the object, not the component, so a disabled component on an active object still
// passes. lerpHost is stricter.
bool hostIsActive(const engine::Behaviour* host) {
    return host != nullptr && host->gameObject() != nullptr &&
           host->gameObject()->activeInHierarchy();
}

// Reports a null host only; whether the host is active is left to the caller.
bool checkHost(const engine::Behaviour* host, const char* operation) {
    if (host != nullptr) return true;
    ZDebug::LogError(std::string("[AnimationHelper] ") + operation + " needs a host component");
    return false;
}

engine::Routine delayRoutine(double delay, AnimationHelper::Callback completion) {
    co_await engine::waitSeconds(delay);
    if (completion) completion();
}

engine::Routine framesRoutine(int frameCount, AnimationHelper::Callback completion) {
    // With a count of 0 or less the loop never suspends, so the completion runs before
    // startRoutine returns.
    for (int i = 0; i < frameCount; ++i) co_await engine::nextFrame();
    if (completion) completion();
}

engine::Routine lerpRoutine(float time, engine::AnimationCurve curve,
                            AnimationHelper::LerpAction lerpAction,
                            AnimationHelper::Callback completion) {
    // Handled apart because the first fraction would otherwise be 0 / 0, which is NaN.
    if (time == 0.0f) {
        lerpAction(curve.evaluate(1.0f));
        if (completion) completion();
        co_return;
    }
    // The start stays a double so that small differences remain exact when the clock has grown
    // large; only the finished fraction is narrowed.
    const double start = engine::Time::timeAsDouble();
    const double length = time;
    // Both clock reads fall in the same frame, so this first value is the curve at 0.
    float fraction = static_cast<float>((engine::Time::timeAsDouble() - start) / length);
    lerpAction(curve.evaluate(fraction));
    co_await engine::nextFrame();
    // The test sees the fraction sent before the wait, so a fraction of exactly 1 is followed by
    // one more value. With time 1 and frames of 0.25 the values sent are at 0, 0.25, 0.5, 0.75, 1
    // and 1.25.
    while (fraction <= 1.0f) {
        fraction = static_cast<float>((engine::Time::timeAsDouble() - start) / length);
        lerpAction(curve.evaluate(fraction));
        // Waiting after the send puts the completion one frame behind the last value.
        co_await engine::nextFrame();
    }
    if (completion) completion();
}

}  // namespace

// Key arguments are time, value, in slope and out slope. Between the two keys only the first out
// slope and the second in slope shape the curve; its middle is 0.5 + (out - in) / 8, so easeIn
// gives 0.5 - 0.7854 / 8 = 0.4018 there.
AnimationHelper::AnimationHelper()
    : linear({engine::Keyframe(0, 0, 0, kSlope), engine::Keyframe(1, 1, kSlope, 0)}),
      easeInEaseOut({engine::Keyframe(0, 0, 0, 0), engine::Keyframe(1, 1, 0, 0)}),
      easeIn({engine::Keyframe(0, 0, 0, 0), engine::Keyframe(1, 1, kSlope, 0)}),
      easeOut({engine::Keyframe(0, 0, 0, kSlope), engine::Keyframe(1, 1, 0, 0)}) {}

engine::RoutineHandle AnimationHelper::playAfterDelay(engine::Behaviour* host, float delay,
                                                      Callback completion) {
    // Tested before the host, so a short delay runs its completion even with a null host.
    if (delay <= 0.001f) {
        if (completion) completion();
        return {};
    }
    if (!checkHost(host, "playAfterDelay")) return {};
    // No activity test here: the engine refuses a host on an inactive object itself.
    return host->startRoutine(delayRoutine(delay, std::move(completion)));
}

engine::RoutineHandle AnimationHelper::playOnNextFrame(engine::Behaviour* host,
                                                       Callback completion) {
    // A null host is therefore logged under the name playAfterFrames.
    return playAfterFrames(host, 1, std::move(completion));
}

engine::RoutineHandle AnimationHelper::playAfterFrames(engine::Behaviour* host, int frameCount,
                                                       Callback completion) {
    if (!checkHost(host, "playAfterFrames")) return {};
    // Leaves silently and without running the completion, even for a count of 0.
    if (!hostIsActive(host)) return {};
    return host->startRoutine(framesRoutine(frameCount, std::move(completion)));
}

void AnimationHelper::playThenDeactivate(engine::ParticleSystem* system, float decativateDelay) {
    if (system == nullptr || system->gameObject() == nullptr) {
        ZDebug::LogError("[AnimationHelper] playThenDeactivate needs a particle system");
        return;
    }
    AnimationHelper* helper = instance();
    // Leaving before the object is touched means it is not switched on without a routine to switch
    // it off.
    if (helper == nullptr) return;
    engine::GameObject* object = system->gameObject();
    object->setActive(true);
    system->play(true);
    // The object may be destroyed during the wait; the reference then yields null and the callback
    // does nothing.
    engine::Ref<engine::GameObject> target(object);
    // A main duration of 2 and an extra delay of 0.5 deactivate the object after 2.5 seconds; a
    // sum of 0.001 or less does so inside this call.
    playAfterDelay(helper, system->main().duration + decativateDelay, [target] {
        if (engine::GameObject* o = target.get()) o->setActive(false);
    });
}

// A disabled script is replaced here although its object could still carry a routine. The result
// is null when the script is unfit and no helper is found.
engine::Behaviour* AnimationHelper::lerpHost(engine::Behaviour* script) {
    if (script != nullptr && script->isActiveAndEnabled()) return script;
    return instance();
}

engine::RoutineHandle AnimationHelper::startLerp(engine::Behaviour* host, float time,
                                                 const engine::AnimationCurve& curve,
                                                 LerpAction lerpAction, Callback completion) {
    if (host == nullptr) return {};
    // lerpRoutine calls the value callback without testing it, and an empty std::function throws
    // when called. The completion may be empty.
    if (!lerpAction) {
        ZDebug::LogError("[AnimationHelper] lerpMe needs a value callback");
        return {};
    }
    // The routine's by-value parameter copies the curve, so later changes to it, or the end of its
    // owner, do not affect a running interpolation.
    return host->startRoutine(
        lerpRoutine(time, curve, std::move(lerpAction), std::move(completion)));
}

engine::RoutineHandle AnimationHelper::lerpMe(float time, LerpAction lerpAction) {
    return lerpMe(time, std::move(lerpAction), Callback{});
}

engine::RoutineHandle AnimationHelper::lerpMe(float time, LerpAction lerpAction,
                                              Callback completion) {
    AnimationHelper* helper = instance();
    if (helper == nullptr) return {};
    return startLerp(helper, time, helper->easeInEaseOut, std::move(lerpAction),
                     std::move(completion));
}

// This form is linear while the one with a completion eases, so adding a completion to a call also
// changes its motion.
engine::RoutineHandle AnimationHelper::lerpMe(engine::Behaviour* script, float time,
                                              LerpAction lerpAction) {
    AnimationHelper* helper = instance();
    if (helper == nullptr) return {};
    return startLerp(lerpHost(script), time, helper->linear, std::move(lerpAction), Callback{});
}

engine::RoutineHandle AnimationHelper::lerpMe(engine::Behaviour* script, float time,
                                              LerpAction lerpAction, Callback completion) {
    // The helper is required even when the script hosts the routine, because the curve belongs to
    // it.
    AnimationHelper* helper = instance();
    if (helper == nullptr) return {};
    return startLerp(lerpHost(script), time, helper->easeInEaseOut, std::move(lerpAction),
                     std::move(completion));
}

engine::RoutineHandle AnimationHelper::lerpMe(engine::Behaviour* script, float time,
                                              const engine::AnimationCurve& shape,
                                              LerpAction lerpAction, Callback completion) {
    // With a curve given, the helper is looked up only if the script cannot host.
    return startLerp(lerpHost(script), time, shape, std::move(lerpAction), std::move(completion));
}

engine::RoutineHandle AnimationHelper::lerpMe(engine::Behaviour* script, float time,
                                              LerpAction lerpAction, Callback completion,
                                              const engine::AnimationCurve& shape) {
    return lerpMe(script, time, shape, std::move(lerpAction), std::move(completion));
}

// The reference points into this component, so it must not be kept beyond the component's life.
const engine::AnimationCurve& AnimationHelper::curveWithType(AnimationCurveType type) const {
    switch (type) {
        case AnimationCurveType::easeOut:
            return easeOut;
        case AnimationCurveType::easeIn:
            return easeIn;
        case AnimationCurveType::linear:
            return linear;
        default:
            return easeInEaseOut;
    }
}
