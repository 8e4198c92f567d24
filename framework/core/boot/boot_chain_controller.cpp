/*
 * Drives a list of boot items through one pass, one item at a time. Both public starts go through
 * startPass, which stores the list and calls the first item; the item's completion leads to
 * scheduleAdvance, and advance then calls the next item or ends the pass. Callbacks are tied to a
 * shared number that moves on with each item call, each completion and each new pass, so a
 * callback holding an old number has no effect on the chain. They hold the number's owner weakly,
 * which also tells them whether the controller still exists.
 */
#include "framework/core/boot/boot_chain_controller.h"

#include <utility>

#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"

BootChainController::BootChainController() : token_(std::make_shared<Token>()) {}

void BootChainController::reset(engine::Behaviour* caller, const std::vector<IBootable*>& items,
                                Completion completion) {
    callingBehaviour = engine::Ref<engine::Behaviour>(caller);
    finalAction = std::move(completion);
    bootChain.clear();
    bootChain.insert(bootChain.end(), items.begin(), items.end());
    itemHandles_.clear();
    // Handles are taken now, while the items are expected to be alive; a raw pointer could not
    // show later that its object was destroyed.
    for (IBootable* item : bootChain) {
        const auto* object = dynamic_cast<const engine::Object*>(item);
        itemHandles_.push_back(object != nullptr ? object->handle() : engine::ObjectHandle{});
    }
    bootIndex = 0;
    ++token_->call;  // completions of an earlier pass answer nothing from here on
}

void BootChainController::startBootChain(engine::Behaviour* caller,
                                         const std::vector<IBootable*>& items,
                                         Completion completion) {
    startPass(Pass::Bootstrap, caller, items, std::move(completion));
}

void BootChainController::completeBootChain(engine::Behaviour* caller,
                                            const std::vector<IBootable*>& items,
                                            Completion completion) {
    startPass(Pass::Completion, caller, items, std::move(completion));
}

void BootChainController::startPass(Pass pass, engine::Behaviour* caller,
                                    const std::vector<IBootable*>& items, Completion completion) {
    pass_ = pass;
    reset(caller, items, std::move(completion));
    if (bootChain.empty()) {
        ZDebug::LogBlue(bootID + " chain is empty");
        bootChainComplete();
        return;
    }
    callItem();
}

void BootChainController::bootChainComplete() {
    // A copy: the final action may start the owner's next pass, which replaces it.
    if (Completion action = finalAction) action();
}

// A completion works only while its number is current. If the count is 5, this call makes it 6;
// the first completion matches 6 and moves it to 7, so a second one finds 7 and is ignored.
BootChainController::Completion BootChainController::makeStepCallback() {
    const std::uint64_t call = ++token_->call;
    std::weak_ptr<Token> weak = token_;
    const int index = bootIndex;
    return [this, weak, call, index] {
        // This check must come before any use of a member, since the captured this dangles once
        // the controller is destroyed.
        auto token = weak.lock();
        if (!token) return;  // the controller is gone
        if (token->call != call) {
            ZDebug::LogWarning(bootID + " boot item " + std::to_string(index) +
                               " called its completion again or after its pass ended; ignored");
            return;
        }
        ++token->call;  // this completion is used up
        scheduleAdvance();
    };
}

void BootChainController::callItem() {
    const std::size_t i = static_cast<std::size_t>(bootIndex);
    IBootable* item = bootChain[i];
    const engine::ObjectHandle handle = itemHandles_[i];
    // The handle is tested without touching the item. Items that are not engine objects have no
    // handle and get only the null check, so their owner must keep them alive for the whole pass.
    if (item == nullptr || (!handle.isNone() && engine::Object::resolve(handle) == nullptr)) {
        ZDebug::LogWarning(bootID + " boot item " + std::to_string(bootIndex) +
                           " is missing or was destroyed; the chain stops");
        return;
    }
    if (pass_ == Pass::Bootstrap) {
        item->bootstrap(makeStepCallback());
    } else if (item->shouldCallBootstrapDidComplete()) {
        item->bootstrapDidComplete(makeStepCallback());
    } else {
        ++token_->call;
        scheduleAdvance();
    }
}

void BootChainController::scheduleAdvance() {
    engine::Behaviour* caller = callingBehaviour.get();
    if (caller == nullptr) return;  // the owner is gone: the chain stops
    std::weak_ptr<Token> weak = token_;
    // Both callers have just raised the number, so it stays the same until the next frame unless a
    // new pass begins.
    const std::uint64_t call = token_->call;
    AnimationHelper::playOnNextFrame(caller, [this, weak, call] {
        auto token = weak.lock();
        if (!token || token->call != call) return;  // controller gone, or a new pass began
        advance();
    });
}

void BootChainController::advance() {
    ++bootIndex;
    if (bootIndex < static_cast<int>(bootChain.size())) {
        callItem();
        return;
    }
    // Done before the final action, which may start another pass. A completion pass leaves the
    // index at the item count instead.
    if (pass_ == Pass::Bootstrap) bootIndex = 0;
    bootChainComplete();
}
