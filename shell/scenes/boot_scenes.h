#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "framework/core/log/zdebug.h"

namespace engine {
class SceneManager;
}

// The scenes of start-up, authored in code:
//   "Boot"               the first scene: build settings and the boot scene loader;
//   "BootFramework"      the boot controller, the configuration, the framework services,
//                        the game flow and the menu with the main panel and game picker;
//   "BootLoadingScreen"  the loading screen shown while booting;
//   "scenebootdemo"      a small game scene that shows the scene boot: its chain
//                        (analytics catalogue, panels), its script and the playtime start.
// Game scene names are lower case: configuration values (single-game mode's scene list)
// reach the shell lower-cased.
struct BootScenes {
    static constexpr std::string_view kBoot = "Boot";
    static constexpr std::string_view kFramework = "BootFramework";
    static constexpr std::string_view kLoadingScreen = "BootLoadingScreen";
    static constexpr std::string_view kDemo = "scenebootdemo";

    // The look of the start-up panels (tuning values), laid out on a 1080 x 1920
    // reference screen: the picker's first button stands in the middle of the screen.
    static constexpr engine::Color kMenuBackground{0.10f, 0.12f, 0.20f, 1.0f};
    static constexpr engine::Color kLoadingBackground{0.05f, 0.05f, 0.08f, 1.0f};
    static constexpr engine::Color kDemoBackground{0.12f, 0.30f, 0.22f, 1.0f};
    static constexpr engine::Color kButtonColor{0.96f, 0.58f, 0.16f, 1.0f};
    static constexpr float kButtonWidth = 800.0f;
    static constexpr float kButtonHeight = 160.0f;

    // Build-time flag tokens put before the boot scene's own (the first value of a flag
    // wins, so these override the scene's), e.g. the command line's "-verboselogging yes".
    struct Options {
        Options() = default;
        Options(std::vector<std::string> flags) : buildFlags(std::move(flags)) {}

        std::vector<std::string> buildFlags;
        // The framework's log level for this run in place of the boot scene's own.
        std::optional<ZDebug::LogLevel> logLevel;
    };

    static void registerScenes(engine::SceneManager& scenes, const Options& options = {});
};
