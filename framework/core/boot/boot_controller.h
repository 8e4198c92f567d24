#pragma once

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/core/boot/boot_chain_controller.h"
#include "framework/core/lifecycle/i_bootable.h"

// Boots the application once the boot scenes have loaded: fires the pre-boot event, runs
// the pre-configuration chain, the configuration step and the post-configuration chain
// (bootstrap passes), then their three completion passes, marks boot complete, posts
// "BootstrapDidCompleteNotification" and fires the game-start event. Every step between
// passes waits one frame, scheduled on this component, so its object stays active during
// boot. Exactly one per application, in a boot scene.
class BootController : public engine::Behaviour {
    ENGINE_COMPONENT(, BootController)

  public:
    // Scene data.
    engine::Event preBootEvent;
    std::vector<engine::Ref<engine::GameObject>> preConfigBootChain;
    engine::Ref<engine::GameObject> configBooter;
    std::vector<engine::Ref<engine::GameObject>> postConfigBootChain;
    engine::Event gameStartEvent;

    // False until boot is complete, then true for the life of the process.
    static bool bootstrapIsComplete() { return bootstrapIsComplete_; }
    // Back to the state of a new process (tests).
    static void resetClassState() { bootstrapIsComplete_ = false; }

    bool bootLoadCompleteDidGetCalledAlready = false;
    std::unique_ptr<BootChainController> chainControl;
    // The boot item of the configuration chain (at most one).
    std::vector<engine::Ref<IBootable>> justTheConfig;

    // Called by the boot scene loader when every boot scene has loaded; acts once.
    void bootLoadDidComplete();

    // For each listed object in order, its first component that implements IBootable;
    // objects without one (or gone) are left out.
    static std::vector<IBootable*> bootablesFromList(
        const std::vector<engine::Ref<engine::GameObject>>& objects);

  private:
    void startBootChain();
    void preConfigFinished();
    void configFinished();
    void startCompletionPasses();
    void finish();
    std::vector<IBootable*> configItems() const;

    static inline bool bootstrapIsComplete_ = false;
};
