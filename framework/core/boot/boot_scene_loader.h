#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "framework/core/boot/build_time_setup.h"

// The first component of the boot scene: applies the build-time settings once, loads the
// other boot scenes additively and, when all have loaded, makes the default scene active,
// hands over to the BootController and removes its own object. A second loader in the
// loaded scenes removes itself at once.
class BootSceneLoader : public engine::Behaviour {
    ENGINE_COMPONENT(, BootSceneLoader)

  public:
    BootSceneLoader() = default;
    // A copy holds the scene data, not the original's subscription or progress.
    BootSceneLoader(const BootSceneLoader& other);
    BootSceneLoader& operator=(const BootSceneLoader&) = delete;

    // Scene data: the scenes to load (names compare exactly).
    std::vector<std::string> scenesToBoot;
    // The names still loading.
    std::vector<std::string> scenesWaitingToBeBooted;
    // Scene data.
    engine::Ref<BuildTimeSetup> buildTimeSetup;
    std::string defaultActiveScene;
    bool bootstrapped = false;

  protected:
    void awake() override { startIfNeeded(); }
    void onEnable() override { startIfNeeded(); }
    void onDestroy() override;

  private:
    void startIfNeeded();
    void startLoading();
    void sceneDidLoad(const engine::Scene& scene);
    void unsubscribe();

    engine::SceneManager::ListenerId listener_ = 0;
};
