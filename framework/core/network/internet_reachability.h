#pragma once

#include "framework/core/lifecycle/bootable_behaviour.h"

// Boot item that runs the internet check once and holds its chain until the answer is
// known; the answer stays in internetIsAvailable for the rest of the run.
class InternetReachability : public BootableBehaviour {
    ENGINE_COMPONENT(, InternetReachability)

  public:
    static inline bool internetIsAvailable = false;

    void bootstrap(Completion completion) override;
};
