#pragma once

#include "framework/core/lifecycle/bootable_behaviour.h"

// The boot item of the advertising controller: boots it and completes at once.
class AdNetworkControllerBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, AdNetworkControllerBooter)

  public:
    void bootstrap(Completion completion) override;
};
