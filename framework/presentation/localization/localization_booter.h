#pragma once

#include "engine/core/routine.h"
#include "framework/core/lifecycle/bootable_behaviour.h"

// The boot item of the localisation controller: chooses and sets the start language in
// the bootstrap pass (two frames), applies the "languagePatch" table in the completion
// pass.
class LocalizationBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, LocalizationBooter)

  public:
    void bootstrap(Completion complete) override;
    void bootstrapDidComplete(Completion completion) override;

  private:
    engine::Routine slowProcess();
    engine::Routine slowProcessRandom();

    Completion bootComplete;
};
