#pragma once

#include "framework/core/lifecycle/bootable_behaviour.h"

// Boot item of the sound controller: sets it up, then lets its chain move on one frame
// later.
class SoundBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, SoundBooter)

  public:
    void bootstrap(Completion completion) override;
};
