#pragma once

#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "framework/core/util/singleton_behaviour.h"

namespace engine {
class ParticleSystem;
}

enum class AnimationCurveType { linear = 0, easeInEaseOut = 1, easeIn = 2, easeOut = 3 };

// Deferred work on a host component's routines: a callback after a delay of game time,
// on the next frame or after some frames, and per-frame interpolation along a curve.
// Pending work ends silently with its host (destroyed or its object deactivated).
// The component itself holds the four built-in curves and hosts interpolations whose
// own host cannot.
class AnimationHelper : public SingletonBehaviour<AnimationHelper> {
    ENGINE_COMPONENT(, AnimationHelper)

  public:
    using Callback = std::function<void()>;
    using LerpAction = std::function<void(float)>;

    AnimationHelper();

    // Built when the component is created: two keys each, at (0, 0) and (1, 1). `linear`
    // is a gentle S with end slopes pi/4, not a straight line.
    engine::AnimationCurve linear;
    engine::AnimationCurve easeInEaseOut;
    engine::AnimationCurve easeIn;
    engine::AnimationCurve easeOut;

    // completion after `delay` seconds of game time, in the routine step of the first
    // later frame whose clock is that far on; at once (and no handle) for delay <= 0.001.
    static engine::RoutineHandle playAfterDelay(engine::Behaviour* host, float delay,
                                                Callback completion);
    // completion in the next frame's routine step; nothing (no handle) when the host's
    // object is not active in the hierarchy.
    static engine::RoutineHandle playOnNextFrame(engine::Behaviour* host, Callback completion);
    // completion frameCount frames later (at once for frameCount <= 0); the same
    // activity test as playOnNextFrame.
    static engine::RoutineHandle playAfterFrames(engine::Behaviour* host, int frameCount,
                                                 Callback completion);

    // Sends the curve's value at the elapsed fraction of `time` every frame, from 0 in
    // the calling frame until a value past fraction 1 has been sent, then the completion
    // one frame later; time 0 sends the value at 1 and completes inside the call. A host
    // that is missing, disabled or inactive is replaced by the AnimationHelper component.
    static engine::RoutineHandle lerpMe(float time, LerpAction lerpAction);  // easeInEaseOut
    static engine::RoutineHandle lerpMe(float time, LerpAction lerpAction,
                                        Callback completion);  // easeInEaseOut
    static engine::RoutineHandle lerpMe(engine::Behaviour* script, float time,
                                        LerpAction lerpAction);  // linear
    static engine::RoutineHandle lerpMe(engine::Behaviour* script, float time,
                                        LerpAction lerpAction,
                                        Callback completion);  // easeInEaseOut
    static engine::RoutineHandle lerpMe(engine::Behaviour* script, float time,
                                        const engine::AnimationCurve& shape, LerpAction lerpAction,
                                        Callback completion);
    static engine::RoutineHandle lerpMe(engine::Behaviour* script, float time,
                                        LerpAction lerpAction, Callback completion,
                                        const engine::AnimationCurve& shape);

    // Activates the system's object, plays it with its child systems and deactivates the
    // object one main duration plus decativateDelay seconds of game time later (a routine
    // on the AnimationHelper component).
    static void playThenDeactivate(engine::ParticleSystem* system, float decativateDelay = 0.0f);

    // 3 easeOut, 2 easeIn, 0 linear, anything else easeInEaseOut.
    const engine::AnimationCurve& curveWithType(AnimationCurveType type) const;

    static float lerpNoClamp(float start, float end, float lerpValue) {
        return (end - start) * lerpValue + start;
    }
    static engine::Vector3 lerpNoClamp(const engine::Vector3& start, const engine::Vector3& end,
                                       float lerpValue) {
        return engine::Vector3(start.x + (end.x - start.x) * lerpValue,
                               start.y + (end.y - start.y) * lerpValue,
                               start.z + (end.z - start.z) * lerpValue);
    }

  private:
    static engine::Behaviour* lerpHost(engine::Behaviour* script);
    static engine::RoutineHandle startLerp(engine::Behaviour* host, float time,
                                           const engine::AnimationCurve& curve,
                                           LerpAction lerpAction, Callback completion);
};
