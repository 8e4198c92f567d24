#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class SimpleAnimator;

// Each time this component is enabled: puts the animator on its object at its front pose,
// then plays it forward, after a delay of game time when delayTime is above 0. The delay
// is jittered at every enabling, each time from the value the previous one left.
class SimpleAnimatorPlayWhenEnabled : public engine::Behaviour {
    ENGINE_COMPONENT(, SimpleAnimatorPlayWhenEnabled)

  public:
    // Scene data.
    float delayTime = 0.0f;
    float delayTimeTweakageRange = 0.0f;
    engine::Ref<SimpleAnimator> myAnimator;

  protected:
    void onEnable() override;

  private:
    engine::Routine playAfterDelay(float seconds);
    void play();
};
