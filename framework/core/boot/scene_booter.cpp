/*
 * Drives the boot of a scene as a series of callbacks: start waits for the application's boot if
 * needed, the bootstrap pass leads to the script and the analytics signal, and the completion pass
 * leads to the last step. One chain controller serves both passes and is kept as a member, because
 * they can span several frames.
 */
#include "framework/core/boot/scene_booter.h"

#include "framework/core/boot/boot_controller.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"

namespace {
constexpr const char* kBootstrapDidComplete = "BootstrapDidCompleteNotification";
}

// chainControl is left out, so a copy has none until its own boot begins.
SceneBooter::SceneBooter(const SceneBooter& other)
    : engine::Behaviour(other),
      bootChain(other.bootChain),
      gameSpecificConfig(other.gameSpecificConfig),
      gameStartObject(other.gameStartObject) {}

void SceneBooter::start() {
    if (BootController::bootstrapIsComplete()) {
        beginSceneBoot();
        return;
    }
    NotificationServer::instance().addObserver(gameObject(), kBootstrapDidComplete, [this] {
        // The observer is removed first, so a later post of the same notification cannot start a
        // second boot.
        NotificationServer::instance().removeObserver(gameObject(), kBootstrapDidComplete);
        beginSceneBoot();
    });
}

void SceneBooter::beginSceneBoot() {
    ZDebug::LogBlue("[SCENEBOOT] Starting the boot chain");
    chainControl = std::make_unique<BootChainController>();
    chainControl->bootID = "[SCENEBOOT]";
    chainControl->startBootChain(this, BootController::bootablesFromList(bootChain),
                                 [this] { bootstrapPassDidEnd(); });
}

void SceneBooter::bootstrapPassDidEnd() {
    // The boot does not wait for a script longer than the budget; the lines left over run later.
    if (!gameSpecificConfig.empty()) CommandDispatch::run(gameSpecificConfig, kScriptBudget);
    NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
    chainControl->completeBootChain(this, BootController::bootablesFromList(bootChain), [this] {
        AnimationHelper::playOnNextFrame(this, [this] { lastStep(); });
    });
}

void SceneBooter::lastStep() {
    ZDebug::LogBlue("[SCENEBOOT] boot finished");
    // Posted before the target is checked, so observers hear of the finished boot even when there
    // is no game-start object.
    NotificationServer::instance().postNotification("SceneBootDidCompleteNotification");
    engine::GameObject* target = gameStartObject.get();
    if (target == nullptr) {
        ZDebug::LogError("[SCENEBOOT] No game start object to send playtimeShouldBegin to", this);
        return;
    }
    target->sendMessage("playtimeShouldBegin", {}, true);
}
