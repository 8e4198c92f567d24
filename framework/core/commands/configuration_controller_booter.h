#pragma once

#include "engine/core/routine.h"
#include "framework/core/lifecycle/bootable_behaviour.h"

// The configuration step of boot: one frame after bootstrap the configuration text is
// loaded, one frame later the shared commands are registered and the script "bootstrap"
// starts, and from then on at most queueMax command lines run per frame. The completion
// comes in the first frame that finds nothing left to process.
class ConfigurationControllerBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, ConfigurationControllerBooter)

  public:
    // Scene data: command lines run per frame.
    int queueMax = 50;

    void bootstrap(Completion completion) override;

  private:
    engine::Routine configurationStep();

    Completion complete_;
};
