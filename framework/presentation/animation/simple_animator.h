#pragma once

#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "framework/presentation/animation/simple_animation.h"

// Plays one short authored animation: a clock (duration, direction, speeds, loop flag and
// a time-shaping curve) drives every collected SimpleAnimation member once per frame, by
// the engine's scaled frame time, and a one-shot completion runs when a play ends.
//
// The members are driven with the clock as it stood before the frame's advance, so the
// first frame of a play shows play position 0; a play ends in the frame in which the
// clock passes the duration (landing exactly on it is not enough), with every member put
// at its end pose (forward) or front pose (reverse) before the completion runs.
class SimpleAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(, SimpleAnimator)

  public:
    using Completion = std::function<void()>;

    SimpleAnimator();

    // The clock in seconds: 0 at every restart, counting up in both directions.
    float theTime = 0.0f;
    // Scene data: clock rates of the two directions.
    float forwardSpeed = 1.0f;
    float reverseSpeed = 1.0f;
    // Scene data: a looping play never ends and never fires its completion.
    bool loops = false;
    // Scene data: length of one play in seconds.
    float duration = 1.0f;
    // The playing flag.
    bool animationShouldPlay = false;
    // Direction of play.
    bool forward = true;
    // Scene data: normalised play position to normalised member time.
    engine::AnimationCurve timeCurve;
    // The members in drive order; built once, by the first operation that needs them.
    std::vector<engine::Ref<SimpleAnimation>> animations;
    // Scene data: also collect the members of the active descendants.
    bool CollectAllChildrenAnimations = false;
    // Scene data: further objects whose members are driven.
    std::vector<engine::Ref<engine::GameObject>> childAnimations;
    bool doneCollected = false;
    int lastCount = 0;
    // The one-shot completion of the current play.
    Completion animationComplete;

    // Starts a play from clock 0 in the given direction, replacing any stored completion
    // (also by none). No member is moved here.
    void restartAnimation(bool playForward, Completion completion = nullptr);
    // Front pose, then a forward play.
    void goForward(Completion completion = nullptr);
    // End pose, then a reverse play.
    void goReverse(Completion completion = nullptr);
    void go(bool playForward);
    // restartAnimation after `delay` seconds of game time; nothing changes until then.
    void restartAfterDelay(float delay, bool playForward, Completion completion = nullptr);

    // Every member at member time 0 (no time curve); clock 0; the playing flag stays.
    void moveToFront();
    // Every member at member time `duration` (no time curve); clock `duration`.
    void moveToEnd();
    // Every member at timeCurve(time / duration) × duration.
    void moveToTime(float time);
    // Stores the direction and tells every listed member; does not build the list.
    void setDirection(bool playForward);

    // Clears the playing flag only: pose, clock and stored completion stay.
    void stop() { animationShouldPlay = false; }
    bool animationIsPlaying() const { return animationShouldPlay; }
    // True when the clock is zero.
    bool isAtFront() const;

    // Builds the member list once: enabled members of the own object, of each
    // childAnimations entry and, with CollectAllChildrenAnimations, of the own object and
    // every active descendant again.
    void collectAnimations();

  protected:
    void update() override;

  private:
    void collectFrom(const engine::GameObject& object);
    void ensureCollected();
};
