/*
 * Drives the boot as a chain of callbacks. bootLoadDidComplete() opens it, then each stage hands a
 * list of boot items to one shared BootChainController together with a callback that starts the
 * next stage. The lists are rebuilt from the scene references for each pass, so an object
 * destroyed since the last pass drops out. A pass that never reports back therefore holds the boot
 * at that point, since nothing else moves it on.
 */
#include "framework/core/boot/boot_controller.h"

#include "framework/core/commands/command_dispatch.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"

std::vector<IBootable*> BootController::bootablesFromList(
    const std::vector<engine::Ref<engine::GameObject>>& objects) {
    std::vector<IBootable*> items;
    items.reserve(objects.size());
    for (const engine::Ref<engine::GameObject>& ref : objects) {
        engine::GameObject* object = ref.get();
        if (object == nullptr) continue;
        if (IBootable* item = object->getComponent<IBootable>()) items.push_back(item);
    }
    return items;
}

std::vector<IBootable*> BootController::configItems() const {
    std::vector<IBootable*> items;
    for (const engine::Ref<IBootable>& ref : justTheConfig) {
        if (IBootable* item = ref.get()) items.push_back(item);
    }
    return items;
}

void BootController::bootLoadDidComplete() {
    // The flag is set before preBootEvent fires, so a listener that calls back into this method
    // returns here instead of starting a second chain.
    if (bootLoadCompleteDidGetCalledAlready) return;
    bootLoadCompleteDidGetCalledAlready = true;
    ZDebug::SetLogFormat(ZDebug::LogFormat::Timestamped);
    // The registry is emptied before preBootEvent, so commands registered by its listeners survive
    // into the boot.
    CommandDispatch::dispatcher().clearCommandRegistry();
    preBootEvent.invoke();
    AnimationHelper::playOnNextFrame(this, [this] { startBootChain(); });
}

void BootController::startBootChain() {
    ZDebug::LogBlue("[BOOT] Starting the boot chain");
    // The later stages use this same object, so this method has to run before them.
    chainControl = std::make_unique<BootChainController>();
    chainControl->startBootChain(this, bootablesFromList(preConfigBootChain), [this] {
        AnimationHelper::playOnNextFrame(this, [this] { preConfigFinished(); });
    });
}

void BootController::preConfigFinished() {
    ZDebug::LogBlue("[BOOT] PreConfig finished");
    if (engine::GameObject* object = configBooter.get()) {
        // With no configBooter, or one without a boot item, the list stays empty and the
        // configuration pass goes straight to its callback.
        if (IBootable* item = object->getComponent<IBootable>()) justTheConfig.emplace_back(item);
    }
    chainControl->startBootChain(this, configItems(), [this] {
        AnimationHelper::playOnNextFrame(this, [this] { configFinished(); });
    });
}

void BootController::configFinished() {
    ZDebug::LogBlue("[BOOT] Config finished");
    chainControl->startBootChain(this, bootablesFromList(postConfigBootChain), [this] {
        AnimationHelper::playOnNextFrame(this, [this] { startCompletionPasses(); });
    });
}

void BootController::startCompletionPasses() {
    // These passes start one another directly from their callbacks; a frame is waited just before
    // finish(). They visit the items in bootstrap order: pre-configuration, configuration,
    // post-configuration.
    chainControl->completeBootChain(this, bootablesFromList(preConfigBootChain), [this] {
        chainControl->completeBootChain(this, configItems(), [this] {
            chainControl->completeBootChain(this, bootablesFromList(postConfigBootChain), [this] {
                AnimationHelper::playOnNextFrame(this, [this] { finish(); });
            });
        });
    });
}

void BootController::finish() {
    // Set ahead of the notification and gameStartEvent, so their listeners already read
    // bootstrapIsComplete() as true.
    bootstrapIsComplete_ = true;
    NotificationServer::instance().postNotification("BootstrapDidCompleteNotification");
    ZDebug::LogBlue("[BOOT] finalize");
    gameStartEvent.invoke();
}
