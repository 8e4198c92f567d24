#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

class SimpleAnimator;

// Base of the members a SimpleAnimator drives. A member puts one property of one target
// into its state for a member time in seconds, from 0 (front) to the animator's duration
// (end); each member overrides the operations it needs.
class SimpleAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(, SimpleAnimation)

  public:
    // Scene data: members that honour it take their own object's transform as target.
    bool getMyTransform = false;

    // The animator on this member's own object, looked up on the first call and cached.
    virtual SimpleAnimator* controllingAnimator();
    // Stores the animator's duration.
    virtual void setDuration(float time);
    // Told at the start of every play; nothing in the base.
    virtual void setDirection(bool forward);
    // moveToTime(0).
    virtual void moveToFront();
    // moveToTime(duration).
    virtual void moveToEnd();
    // Puts the target into its state for member time `time`; nothing in the base.
    virtual void moveToTime(float time);

  protected:
    // The animator's duration, handed over by the animator.
    float duration = 1.0f;
    engine::Ref<SimpleAnimator> myController;
};
