#pragma once

#include "framework/core/lifecycle/bootable_behaviour.h"

// The demo's part in the shell's progress systems: a boot item that registers the
// challenge commands before the demo's script runs, and at the start of play boots the
// leaderboards, hands the collectible icons over and, when "demoStartPanel" names a
// panel, shows it.
class DemoProgress : public BootableBehaviour {
    ENGINE_COMPONENT(, DemoProgress)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    void bootstrap(Completion completion) override;
    void playtimeShouldBegin();
};
