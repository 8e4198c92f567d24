#pragma once

#include "engine/core/behaviour.h"
#include "framework/core/lifecycle/i_bootable.h"

// Boot item of a scene loaded after boot (a game scene): adds the panel proxies and
// panels on its object and below, inactive ones included, to the menu controller's
// registry, each panel booted (parked).
class SubMenuController : public engine::Behaviour, public IBootable {
    ENGINE_COMPONENT(, SubMenuController)

  public:
    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;
    bool shouldCallBootstrapDidComplete() override { return false; }
};
