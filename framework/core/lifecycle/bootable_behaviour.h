#pragma once

#include "engine/core/behaviour.h"
#include "framework/core/lifecycle/i_bootable.h"

// Base component of boot items: both passes complete at once, and the completion pass
// calls the item only when needsCompletion is set. Subclasses override what they need.
class BootableBehaviour : public engine::Behaviour, public IBootable {
    ENGINE_COMPONENT(, BootableBehaviour)

  public:
    // Scene data: whether the completion pass calls bootstrapDidComplete.
    bool needsCompletion = false;

    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;
    bool shouldCallBootstrapDidComplete() override { return needsCompletion; }
};
