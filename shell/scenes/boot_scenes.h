#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/games/game_module.h"

namespace engine {
class SceneManager;
}

// The scenes of start-up, authored in code:
//   "Boot"               the first scene: build settings and the boot scene loader;
//   "BootFramework"      the boot controller, the configuration, the framework services,
//                        the game flow and the menu with the main panel and game picker;
//   "BootLoadingScreen"  the loading screen shown while booting;
// and the scenes of the game modules the application hands over, whose picker entries
// become "gameSceneNameList" and whose configuration scripts follow the application's.
struct BootScenes {
    static constexpr std::string_view kBoot = "Boot";
    static constexpr std::string_view kFramework = "BootFramework";
    static constexpr std::string_view kLoadingScreen = "BootLoadingScreen";

    // Build-time flag tokens put before the boot scene's own (the first value of a flag
    // wins, so these override the scene's), e.g. the command line's "-verboselogging yes".
    struct Options {
        std::vector<std::string> buildFlags;
        GameModules games;
    };

    static void registerScenes(engine::SceneManager& scenes, const Options& options = {});
};
