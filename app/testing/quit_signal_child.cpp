// Helper of the application's tests: boots the player's state and the pause controller the
// way the boot scenes do, changes one key in the state and then runs paced frames until a
// quit signal takes the quit path. The autosave is off, so only the quit path can save.
//
//   quit_signal_child <data folder> <value>          prints "changed" once the key is set
//   quit_signal_child <data folder> <value> --hang   then runs one frame that never ends
//
// The key is "quitkey".

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/presentation/animation/animation_helper.h"

namespace {

std::string value;
bool hang = false;

// Changes the key in the first frame after the state has loaded and booting completed.
class KeyChanger : public engine::Behaviour {
    ENGINE_COMPONENT(Test, KeyChanger)

  public:
    bool booted = false;

  protected:
    void update() override {
        if (!booted || changed_) return;
        changed_ = true;
        GameStateController::setPlayerStringForKey("quitkey", value);
        std::printf("changed\n");
        std::fflush(stdout);
        if (hang) {
            std::printf("hanging\n");
            std::fflush(stdout);
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

  private:
    bool changed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quit_signal_child <data folder> <value> [--hang]\n");
        return 2;
    }
    engine::Application::setPersistentDataPath(argv[1]);
    value = argv[2];
    hang = argc > 3 && std::string(argv[3]) == "--hang";
    engine::Application::installQuitSignalHandlers();

    engine::Engine engine;
    engine.setFixedUnscaledStep(0.0);  // paced in real time, as the application runs
    engine.sceneManager().registerScene("QuitSignalChild", [](engine::Scene& scene) {
        engine::GameObject* services = scene.createObject("FrameworkServices");
        services->addComponent<AnimationHelper>();
        services->addComponent<ApplicationPauseController>();
        scene.createObject("GameState")->addComponent<GameStateController>()->saveInterval = 1e9f;
        scene.createObject("Changer")->addComponent<KeyChanger>();
    });
    engine.sceneManager().loadScene("QuitSignalChild");
    GameStateController::instance()->bootstrap([] {
        ApplicationPauseController::instance()->appDidCompleteBooting();
        engine::findObjectOfType<KeyChanger>()->booted = true;
    });
    engine.run(0);
    engine.shutdown();
    return 0;
}
