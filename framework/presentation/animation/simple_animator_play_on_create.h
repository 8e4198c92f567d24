#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

// Plays the animator on its object forward from the front pose once, when this
// component starts, after an optionally jittered delay of game time.
class SimpleAnimatorPlayOnCreate : public engine::Behaviour {
    ENGINE_COMPONENT(, SimpleAnimatorPlayOnCreate)

  public:
    // Scene data: seconds to wait; any value but 0 waits (a negative one until the next frame).
    float delayTime = 0.0f;
    // Scene data: delayTime is scaled once by a random factor in [1 - range, 1 + range].
    float delayTimeTweakageRange = 0.0f;

  protected:
    void start() override;

  private:
    engine::Routine playAfterDelay(float seconds);
    void play();
};
