#pragma once

#include "engine/core/ref.h"
#include "framework/presentation/animation/simple_animation.h"

// A member that gives the animator on its object a random speed for the direction of
// every play that starts: base speed plus a uniform value in [-range, +range].
class SimpleAnimatorRandomSpeed : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimatorRandomSpeed)

  public:
    // Scene data.
    float baseForwardSpeed = 1.0f;
    float forwardTweakRange = 0.2f;
    float baseReverseSpeed = 1.0f;
    float reverseTweakRange = 0.2f;
    engine::Ref<SimpleAnimator> animator;

    void setDirection(bool forward) override;
};
