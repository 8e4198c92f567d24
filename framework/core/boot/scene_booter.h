#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/core/boot/boot_chain_controller.h"

// Boots a game scene once the application has booted: runs the scene's boot chain, its
// configuration script (200 lines per call), posts "AnalyticsCanBootNotification", runs
// the chain's completion pass and, one frame later, posts
// "SceneBootDidCompleteNotification" and sends "playtimeShouldBegin" by name to the
// game-start object. A scene opened during the application's boot waits for
// "BootstrapDidCompleteNotification".
class SceneBooter : public engine::Behaviour {
    ENGINE_COMPONENT(, SceneBooter)

  public:
    SceneBooter() = default;
    // A copy holds the scene data, not the original's progress.
    SceneBooter(const SceneBooter& other);
    SceneBooter& operator=(const SceneBooter&) = delete;

    // Scene data: the objects whose boot items form the chain, the scene's script (may be
    // empty) and the receiver of "playtimeShouldBegin".
    std::vector<engine::Ref<engine::GameObject>> bootChain;
    std::string gameSpecificConfig;
    engine::Ref<engine::GameObject> gameStartObject;

    std::unique_ptr<BootChainController> chainControl;

    // Lines a scene script may run inside the scene boot (the "run" line counts as one).
    static constexpr int kScriptBudget = 200;

  protected:
    void start() override;

  private:
    void beginSceneBoot();
    void bootstrapPassDidEnd();
    void lastStep();
};
