/*
 * Runs the start of the application: build-time setup, then the scene loads, then the hand-over to
 * the BootController. Progress is kept in a waiting list that shrinks as scenes report in, through
 * the scene manager's event or directly when a scene was already loaded. The report that empties
 * the list finishes the job and destroys the loader, possibly while startLoading() is still on the
 * stack. Callbacks therefore hold a handle instead of a bare pointer.
 */
#include "framework/core/boot/boot_scene_loader.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/log/zdebug.h"

// Sharing listener_ would let the copy's onDestroy() cancel the original's subscription.
// bootstrapped also stays false, so the copy goes through startIfNeeded() itself.
BootSceneLoader::BootSceneLoader(const BootSceneLoader& other)
    : engine::Behaviour(other),
      scenesToBoot(other.scenesToBoot),
      buildTimeSetup(other.buildTimeSetup),
      defaultActiveScene(other.defaultActiveScene) {}

void BootSceneLoader::startIfNeeded() {
    // Both awake() and onEnable() come here, so the second call must do nothing.
    if (bootstrapped) return;
    // The search finds this loader too, so more than one means another exists. The one that is
    // starting gives way, and must return without touching its members.
    if (engine::findObjectsOfType<BootSceneLoader>().size() > 1) {
        engine::destroyImmediate(gameObject());
        return;
    }
    bootstrapped = true;
    BuildTimeSetup* setup = buildTimeSetup.get();
    if (setup == nullptr) {
        // Without the setup no flag is applied; the boot scenes still load.
        ZDebug::LogError("[BootSceneLoader] No BuildTimeSetup is set", this);
        startLoading();
        return;
    }
    engine::Ref<BootSceneLoader> self(this);
    setup->bootstrap([self] {
        if (BootSceneLoader* loader = self.get()) loader->startLoading();
    });
}

void BootSceneLoader::startLoading() {
    ZDebug::LogBlue("[BootSceneLoader] Starting everything now...");
    // A working copy is used up, so scenesToBoot keeps the full scene data.
    scenesWaitingToBeBooted = scenesToBoot;
    engine::SceneManager* scenes = engine::SceneManager::current();
    if (scenes == nullptr) return;
    engine::Ref<BootSceneLoader> self(this);
    // Subscribed before any load is requested, so that no finished load is missed.
    listener_ = scenes->addSceneLoadedListener([self](engine::Scene& scene, engine::LoadSceneMode) {
        if (BootSceneLoader* loader = self.get()) loader->sceneDidLoad(scene);
    });
    // A copy: finishing inside the loop destroys this loader (asked through the handle,
    // since the memory may be gone by then).
    const std::vector<std::string> names = scenesToBoot;
    for (const std::string& name : names) {
        if (!self) return;
        engine::Scene* loaded = scenes->getSceneByName(name);
        if (loaded != nullptr && loaded->isLoaded()) {
            // A scene that is already loaded raises no further event, so it is reported by hand.
            sceneDidLoad(*loaded);
        } else {
            scenes->loadSceneAsync(name, engine::LoadSceneMode::Additive);
        }
    }
}

void BootSceneLoader::sceneDidLoad(const engine::Scene& scene) {
    auto it =
        std::find(scenesWaitingToBeBooted.begin(), scenesWaitingToBeBooted.end(), scene.name());
    // Removes one entry per report, and none for a scene that isn't listed. A name listed twice
    // needs two reports.
    if (it != scenesWaitingToBeBooted.end()) scenesWaitingToBeBooted.erase(it);

    std::string waiting = "[";
    for (std::size_t i = 0; i < scenesWaitingToBeBooted.size(); ++i) {
        if (i > 0) waiting.push_back(',');
        waiting += "\"" + scenesWaitingToBeBooted[i] + "\"";
    }
    waiting.push_back(']');
    ZDebug::LogOrange("[BootSceneLoader] sceneDidLoad: scenesWaitingToBeBooted: " + waiting);
    if (!scenesWaitingToBeBooted.empty()) return;

    BootController* controller = engine::findObjectOfType<BootController>();
    engine::SceneManager* scenes = engine::SceneManager::current();
    if (scenes != nullptr) {
        // Done before the hand-over, so preBootEvent listeners already find the default scene
        // active. If that scene isn't found, the active scene stays as it is.
        if (engine::Scene* active = scenes->getSceneByName(defaultActiveScene))
            scenes->setActiveScene(active);
    }
    if (controller != nullptr) {
        controller->bootLoadDidComplete();
    } else {
        // Without its controller the framework can never boot: end the run as a failure
        // rather than showing an empty window for ever.
        ZDebug::LogError(
            "[BootSceneLoader] No BootController in the loaded boot scenes; the boot cannot "
            "complete, quitting",
            this);
        engine::Application::quitWithFailure();
    }
    // This must come last: it destroys the loader at once, and onDestroy() ends the subscription.
    engine::destroyImmediate(gameObject());
}

void BootSceneLoader::unsubscribe() {
    // Zero means not subscribed, which is the case for a loader that never reached startLoading().
    if (listener_ == 0) return;
    if (engine::SceneManager* scenes = engine::SceneManager::current())
        scenes->removeSceneLoadedListener(listener_);
    listener_ = 0;
}

void BootSceneLoader::onDestroy() {
    unsubscribe();
}
