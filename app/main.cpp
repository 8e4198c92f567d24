// The executable: reads the command line, sets up the application's folders and log
// level, boots the named scene and runs frames.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "app/autotest_run.h"
#include "app/game_modules.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/text_asset.h"
#include "engine/platform/ad_service.h"
#include "engine/platform/remote_settings.h"
#include "engine/platform/system_info.h"
#include "engine/render/debug_draw.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/localization/device_language.h"
#include "presentation.h"
#include "shell/scenes/boot_scenes.h"

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

constexpr const char* kUsage =
    "usage: arcade [--help] [--version] [--data-dir PATH] [--frames N] [--unpaced [--step "
    "SECONDS]]\n"
    "              [--headless | --window [--width W] [--height H]] [--screenshot FILE]\n"
    "              [--scene NAME] [--log-level all|warning|error|none] [--debug-draw]\n"
    "              [--safe-area L,T,R,B] [--ad-load S] [--ad-fill RATE] [--ad-duration S]\n"
    "              [--ad-outcome RESULT] [--open-url URL]\n"
    "              [--autoplay MINUTES | --autotest-script NAME]\n"
    "              [-buildTimeFlag value ...]\n";

// Exit status of a command line that cannot run.
constexpr int kUsageError = 2;

int refuse(const std::string& message) {
    std::fprintf(stderr, "arcade: %s\n%s", message.c_str(), kUsage);
    return kUsageError;
}

struct Options {
    std::string dataDir;
    int frames = 0;
    bool unpaced = false;
    double step = 1.0 / 60.0;
    bool headless = false;
    bool window = false;
    bool version = false;
    Presentation::Options presentation;
    bool mute = false;
    std::string scene = std::string(BootScenes::kBoot);
    std::string logLevel;
    std::string language;
    std::string safeArea;
    engine::LocalAdSettings ads;
    std::string adOutcome = "finished";
    bool debugDraw = false;
    std::string openURL;
    double autoplayMinutes = 0.0;
    std::string autotestScript;
};

// "L,T,R,B": four insets in pixels, each 0 or more.
bool parseSafeArea(const std::string& text, engine::SafeAreaInsets& out) {
    float v[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
        return false;
    for (float f : v) {
        if (!std::isfinite(f) || f < 0.0f) return false;
    }
    out = engine::SafeAreaInsets{v[0], v[1], v[2], v[3]};
    return true;
}

// The data folder must be a folder the application can write in. Checked before anything
// starts, so that a bad one is one clear line instead of an error from every save.
bool checkDataFolder(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        problem = "the data folder " + path + " is not a folder";
        return false;
    }
    if (!fs::exists(status)) {
        fs::create_directories(path, ec);
        if (ec) {
            problem = "cannot create the data folder " + path + ": " + ec.message();
            return false;
        }
    }
    // Write access as the saves will use it: a file created, then removed.
    std::string probe = path + "/.arcade-write-check-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        problem = "cannot write in the data folder " + path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

ZDebug::LogLevel frameworkLevel(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::All:
            return ZDebug::LogLevel::All;
        case engine::LogLevel::Warning:
            return ZDebug::LogLevel::WarningAndAbove;
        case engine::LogLevel::Error:
            return ZDebug::LogLevel::ErrorOnly;
        case engine::LogLevel::None:
            break;
    }
    return ZDebug::LogLevel::None;
}

// Scenes the executable can start with. The boot scene's build settings receive the
// command line's single-dash build-time flags ("-verboselogging yes").
void registerScenes(engine::SceneManager& scenes, BootScenes::Options options) {
    // A scene with no objects: boots the engine and runs frames.
    scenes.registerScene("Empty", [](engine::Scene&) {});
    options.games = gameModules();
    BootScenes::registerScenes(scenes, options);
}

// Whether a game module builds a scene of that name.
bool isGameScene(const std::string& name) {
    for (const GameModule& game : gameModules()) {
        for (const GameModule::Scene& scene : game.scenes) {
            if (scene.name == name) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Application::setCommandLineArgs(argc, argv);
    engine::Application::setVersion(ARCADE_VERSION);
    engine::Assets::setFallbackFolder(std::string(ARCADE_SOURCE_DIR) + "/assets");

    Options options;
    CLI::App cli{
        "Arcade: the game application. Runs headless when there is no display.\n"
        "Frames are paced in real time (60 a second unless the game sets another rate);\n"
        "Ctrl-C or SIGTERM quits and saves, a second one ends at once."};
    // Only "--help": single-dash tokens belong to the build-time flags ("-verboselogging yes").
    cli.set_help_flag("--help", "Print this help and exit");
    // Unknown single-dash tokens are the build-time flags the application reads itself
    // later; they stay in the command line as given. Unknown double-dash ones are refused
    // below.
    cli.allow_extras();
    cli.add_flag("--version", options.version, "Print the product name and version and exit");
    cli.add_option("--data-dir", options.dataDir, "Folder for preferences and saved state")
        ->type_name("PATH");
    cli.add_option("--frames", options.frames, "Run this many frames, then quit (0: until quit)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()))
        ->type_name("N");
    auto* unpaced = cli.add_flag("--unpaced", options.unpaced,
                                 "Run frames back to back with a fixed step (scripts, tests)");
    cli.add_option("--step", options.step, "The fixed step of --unpaced in seconds (default 1/60)")
        ->check(CLI::PositiveNumber)
        ->needs(unpaced)
        ->type_name("SECONDS");
    auto* headless = cli.add_flag("--headless", options.headless, "Run without a window");
    cli.add_flag("--window", options.window, "Open a window (the default with a display)")
        ->excludes(headless);
    cli.add_option("--width", options.presentation.width, "Window width in pixels")
        ->check(CLI::Range(64, 8192))
        ->capture_default_str();
    cli.add_option("--height", options.presentation.height, "Window height in pixels")
        ->check(CLI::Range(64, 8192))
        ->capture_default_str();
    cli.add_option("--screenshot", options.presentation.screenshot,
                   "Write the last frame to this PNG file (needs --frames and a window)")
        ->type_name("FILE");
    cli.add_flag("--mute", options.mute, "Play no sound (the silent audio backend)");
    cli.add_option("--scene", options.scene,
                   "Scene to start (a game's scene opens as single-game mode opens it)")
        ->capture_default_str()
        ->type_name("NAME");
    cli.add_flag("--debug-draw", options.debugDraw,
                 "Show the debug lines (outlines, rays, wire spheres) that code draws");
    cli.add_option("--log-level", options.logLevel,
                   "Lowest severity printed, engine and framework alike (default: every engine "
                   "line, the framework's warnings and errors)")
        ->check(CLI::IsMember({"all", "warning", "error", "none"}, CLI::ignore_case))
        ->type_name("LEVEL");
    cli.add_option("--language", options.language,
                   "Device language for this run (English, Arabic, Japanese, ...)")
        ->check([](const std::string& name) {
            return device_language::fromName(name) ? std::string() : "unknown language " + name;
        })
        ->type_name("NAME");
    cli.add_option("--safe-area", options.safeArea,
                   "Simulate a notch: safe-area insets in pixels, left,top,right,bottom")
        ->type_name("L,T,R,B");
    cli.add_option("--ad-load", options.ads.loadSeconds,
                   "Local rewarded videos: seconds until a video has loaded")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str()
        ->type_name("SECONDS");
    cli.add_option("--ad-fill", options.ads.fillRate,
                   "Local rewarded videos: chance that a load gives a video (0 to 1)")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str()
        ->type_name("RATE");
    cli.add_option("--ad-duration", options.ads.durationSeconds,
                   "Local rewarded videos: seconds a video runs")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str()
        ->type_name("SECONDS");
    cli.add_option("--ad-outcome", options.adOutcome,
                   "Local rewarded videos: how a video that runs to its end is reported")
        ->check(CLI::IsMember({"finished", "skipped", "failed"}, CLI::ignore_case))
        ->capture_default_str()
        ->type_name("finished|skipped|failed");
    cli.add_option("--open-url", options.openURL,
                   "A link the application is opened with (a support code's deep link)")
        ->check([](const std::string& url) {
            return url.empty() || url.front() != '-' ? std::string() : "a link, not a flag: " + url;
        })
        ->type_name("URL");
    auto* autoplay =
        cli.add_option("--autoplay", options.autoplayMinutes,
                       "Let the autotest bot play the menus for this many minutes of game time, "
                       "then quit: exit 0 when no error line was logged, else 1 with the list")
            ->check(CLI::PositiveNumber)
            ->type_name("MINUTES");
    cli.add_option("--autotest-script", options.autotestScript,
                   "Run the autotest bot's test script of this name, then quit: exit 0 when it "
                   "passed, 1 when it failed")
        ->excludes(autoplay)
        ->type_name("NAME");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }
    for (const std::string& token : cli.remaining()) {
        if (token.size() > 2 && token.rfind("--", 0) == 0)
            return refuse("unknown flag " + token.substr(0, token.find('=')));
    }
    if (options.version) {
        std::printf("%s %s\n", engine::Application::productName().c_str(),
                    engine::Application::version().c_str());
        return 0;
    }

    if (!options.safeArea.empty()) {
        engine::SafeAreaInsets insets;
        if (!parseSafeArea(options.safeArea, insets))
            return refuse("--safe-area needs four insets of 0 or more: L,T,R,B");
        engine::SystemInfo::setSafeAreaInsets(insets);
    }
    options.ads.outcome =
        engine::adShowResultFromName(options.adOutcome).value_or(engine::AdShowResult::Finished);
    engine::LocalAdSettings::defaults() = options.ads;

    BootScenes::Options sceneOptions{cli.remaining()};
    // A game's scene named on the command line starts as single-game mode does: the boot
    // scene boots the application, then opens that scene on its first panel. Alone, the
    // scene would have no menu, texts or saved state.
    if (isGameScene(options.scene)) {
        for (const char* flag : {"-singleGameMode", "yes", "-singleGameModeScenes"})
            sceneOptions.buildFlags.emplace_back(flag);
        sceneOptions.buildFlags.push_back(options.scene);
        options.scene = std::string(BootScenes::kBoot);
    }
    sceneOptions.openedLink = options.openURL;
    if (!options.logLevel.empty()) {
        engine::LogLevel level = engine::LogLevel::All;
        engine::Console::parseLevel(options.logLevel, level);
        engine::Console::setLevel(level);
        sceneOptions.logLevel = frameworkLevel(level);
    }

    if (!options.dataDir.empty()) engine::Application::setPersistentDataPath(options.dataDir);
    std::string problem;
    if (!checkDataFolder(engine::Application::persistentDataPathNoCreate(), problem)) {
        std::fprintf(stderr, "arcade: %s\n", problem.c_str());
        return kUsageError;
    }
    if (!options.language.empty())
        device_language::setSystemLanguageOverride(device_language::fromName(options.language));

    if (options.window && !hasDisplay()) {
        engine::Console::warning(
            "[App] --window asked for, but there is no display; running headless");
    }
    options.presentation.window = !options.headless && hasDisplay();
    if (!options.presentation.screenshot.empty() && options.frames == 0) {
        engine::Console::error(
            "[App] --screenshot needs --frames N: the last of N frames is written");
        return 2;
    }

    // Sound: the audio device when one opens, else the silent backend.
    if (!options.mute) {
        std::string why;
        if (auto device = engine::SdlAudioBackend::open(&why))
            engine::Audio::install(std::move(device));
        else
            engine::Console::info("[App] " + why + "; running without sound");
    }

    // Remote settings on the desktop: "remote_settings.json" in the data folder.
    engine::RemoteSettings::install(engine::LocalRemoteSettings::inDataFolder());

    // Ctrl-C and SIGTERM take the quit path, so the state and preferences are saved.
    engine::Application::installQuitSignalHandlers();
    // A write past a file-size limit fails and is reported like a full disk, keeping the old
    // file, instead of ending the process with SIGXFSZ and losing the run's changes.
    ::signal(SIGXFSZ, SIG_IGN);

    AutotestRun::Kind autotestKind = AutotestRun::Kind::None;
    if (options.autoplayMinutes > 0.0) autotestKind = AutotestRun::Kind::Autoplay;
    if (!options.autotestScript.empty()) autotestKind = AutotestRun::Kind::Script;

    int exitCode = 0;
    {
        engine::Engine engine;
        AutotestRun autotest(autotestKind, options.autoplayMinutes, options.autotestScript);
        engine::DebugDraw::setEnabled(options.debugDraw);
        // Real time by default: steps from the real clock, frames paced.
        engine.setFixedUnscaledStep(options.unpaced ? options.step : 0.0);
        Presentation presentation(options.presentation);
        registerScenes(engine.sceneManager(), std::move(sceneOptions));
        if (!engine.sceneManager().isRegistered(options.scene)) {
            engine::Console::error("[App] Unknown scene \"" + options.scene + "\"");
            exitCode = 1;
        } else {
            engine.sceneManager().loadSceneAsync(options.scene, engine::LoadSceneMode::Single);
            engine::Console::info("[App] Starting scene \"" + options.scene + "\" (data folder " +
                                  engine::Application::persistentDataPath() + ")");
            const int ran = engine.run(options.frames, [&](int, bool last) {
                presentation.beforeFrame(engine, last);
                autotest.beforeFrame();
            });
            engine::Console::info("[App] Ran " + std::to_string(ran) + " frames");
        }
        if (!engine::Preferences::save()) exitCode = 1;
        if (!presentation.finish()) exitCode = 1;
        engine.shutdown();
        if (autotest.finish() != 0) exitCode = 1;
    }
    engine::Audio::install(nullptr);  // closes the audio device
    // The last saves reach the disk before the process ends (the engine's shutdown waited
    // for those of the run; this covers anything saved since).
    engine::DiskSync::waitForAll();
    if (engine::Application::failed()) {
        engine::Console::error("[App] The run could not start; see the error lines above");
        exitCode = 1;
    }
    if (GameStateController::lastSaveFailed()) {
        engine::Console::error(
            "[App] The game state could not be saved; the last changes are lost");
        exitCode = 1;
    }
    return exitCode;
}
