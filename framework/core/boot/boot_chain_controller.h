#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "framework/core/lifecycle/i_bootable.h"

// Runs a list of boot items one per frame: the bootstrap pass (startBootChain) calls
// bootstrap on every item, the completion pass (completeBootChain) calls
// bootstrapDidComplete on the items that ask for it. The first item is called inside
// the starting call; every advance waits for the next frame, scheduled on the calling
// component, so an item that completes in frame M is followed by the next one in frame
// M + 1 and the pass ends one frame after the last completion (frame N + k for k items
// that complete at once). An empty chain ends inside the starting call.
//
// An item that never completes stops the chain for good, silently; so does a calling
// component that is inactive or gone when an advance is due. A completion called a
// second time (or after its pass was replaced) is ignored with a warning, and an item
// destroyed before its turn stops the chain with a warning instead of being called.
// One pass at a time; the owner starts the next pass from the final action or later.
class BootChainController {
  public:
    using Completion = IBootable::Completion;

    BootChainController();
    BootChainController(const BootChainController&) = delete;
    BootChainController& operator=(const BootChainController&) = delete;

    void startBootChain(engine::Behaviour* caller, const std::vector<IBootable*>& items,
                        Completion completion);
    void completeBootChain(engine::Behaviour* caller, const std::vector<IBootable*>& items,
                           Completion completion);
    // Runs the stored final action at once, if there is one.
    void bootChainComplete();

    // The owner's component; every next-frame step is scheduled on it.
    engine::Ref<engine::Behaviour> callingBehaviour;
    // The items of the pass under way, a copy of the list handed in.
    std::vector<IBootable*> bootChain;
    // Run when the pass ends; may be empty.
    Completion finalAction;
    // Position of the item under way, from 0.
    int bootIndex = 0;
    // Log tag of the owner.
    std::string bootID = "[BOOT]";

  private:
    enum class Pass { Bootstrap, Completion };
    struct Token {
        std::uint64_t call = 0;  // numbers every item call; a completion answers only its own
    };

    void reset(engine::Behaviour* caller, const std::vector<IBootable*>& items,
               Completion completion);
    // Shared start of both passes: an empty list ends the pass at once.
    void startPass(Pass pass, engine::Behaviour* caller, const std::vector<IBootable*>& items,
                   Completion completion);
    // Calls the item at bootIndex for the current pass (or skips it to the next frame).
    void callItem();
    // The completion handed to the item now being called.
    Completion makeStepCallback();
    // Schedules advance() on the next frame, on the calling component.
    void scheduleAdvance();
    void advance();

    Pass pass_ = Pass::Bootstrap;
    std::vector<engine::ObjectHandle> itemHandles_;  // none for items that are not engine objects
    std::shared_ptr<Token> token_;
};
