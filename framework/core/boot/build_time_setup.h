#pragma once

#include "engine/core/ref.h"
#include "framework/core/boot/build_time_config.h"
#include "framework/core/lifecycle/bootable_behaviour.h"

// Applies the build settings once per process: every build-time flag with a value goes
// into the environment store (lower-cased, under the flag without its dash), the flag
// "verboselogging" also switches all logging on ("yes") or off, the preference
// "bootCounter" counts one more boot and "gameSceneNameList" lists the game scenes.
class BuildTimeSetup : public BootableBehaviour {
    ENGINE_COMPONENT(, BuildTimeSetup)

  public:
    // Scene data: the settings to apply.
    engine::Ref<BuildTimeConfig> buildTimeConfigTemplate;

    // Completes inside the call, always.
    void bootstrap(Completion completion) override;
};
