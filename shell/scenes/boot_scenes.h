#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "framework/core/log/zdebug.h"
#include "shell/games/game_module.h"
#include "shell/scenes/scene_building.h"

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

    // The look of the start-up panels (tuning values), laid out on a 1080 x 1920
    // reference screen. The picker's buttons fill a grid of as many columns as the window's
    // width allows (two on a portrait screen), row by row from below the title; a list
    // longer than the window scrolls by wheel and drag under the title bar.
    static constexpr engine::Color kMenuBackground = SceneBuilding::kMenuBackground;
    static constexpr engine::Color kLoadingBackground{0.05f, 0.05f, 0.08f, 1.0f};
    static constexpr engine::Color kOverlayBackground{0.02f, 0.02f, 0.05f, 0.92f};
    static constexpr engine::Color kButtonColor = SceneBuilding::kButtonColor;
    static constexpr float kButtonWidth = 500.0f;
    static constexpr float kButtonHeight = 150.0f;
    static constexpr float kButtonSpacing = 24.0f;
    static constexpr int kButtonFontSize = 52;
    // The picker's list stands this far below the panel's top (under the title bar) and
    // this far from its other edges; a wheel notch scrolls it by one row.
    static constexpr float kPickerListTop = 320.0f;
    static constexpr float kPickerListMargin = 20.0f;

    // Build-time flag tokens put before the boot scene's own (the first value of a flag
    // wins, so these override the scene's), e.g. the command line's "-verboselogging yes".
    struct Options {
        Options() = default;
        Options(std::vector<std::string> flags, GameModules gameList = {})
            : buildFlags(std::move(flags)), games(std::move(gameList)) {}

        std::vector<std::string> buildFlags;
        // The framework's log level for this run in place of the boot scene's own.
        std::optional<ZDebug::LogLevel> logLevel;
        GameModules games;
        // A link the application was opened with (--open-url): stored for the deep-link
        // item at boot, once the saved state has loaded.
        std::string openedLink;
    };

    static void registerScenes(engine::SceneManager& scenes, const Options& options = {});
};
