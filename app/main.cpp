// The executable: reads the command line, sets up the application's folders and log
// level, boots the named scene and runs frames.

#include <csignal>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/text_asset.h"
#include "engine/platform/remote_settings.h"
#include "shell/scenes/boot_scenes.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) { stopSignal = 1; }

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

struct Options {
    std::string dataDir;
    int frames = 0;
    bool headless = false;
    bool window = false;
    bool mute = false;
    std::string scene = std::string(BootScenes::kBoot);
    std::string logLevel = "all";
};

// Scenes the executable can start with. The boot scene's build settings receive the
// command line's single-dash build-time flags ("-verboselogging yes").
void registerScenes(engine::SceneManager& scenes, std::vector<std::string> buildFlags) {
    // A scene with no objects: boots the engine and runs frames.
    scenes.registerScene("Empty", [](engine::Scene&) {});
    BootScenes::registerScenes(scenes, BootScenes::Options{std::move(buildFlags)});
}

}  // namespace

int main(int argc, char** argv) {
    engine::Application::setCommandLineArgs(argc, argv);
    engine::Application::setVersion(ARCADE_VERSION);
    engine::Assets::setFallbackFolder(std::string(ARCADE_SOURCE_DIR) + "/assets");

    Options options;
    CLI::App cli{"Arcade: the game application. Runs headless when there is no display."};
    // Only "--help": single-dash tokens belong to the build-time flags ("-verboselogging yes").
    cli.set_help_flag("--help", "Print this help and exit");
    // Unknown tokens are the build-time flags the application reads itself later; they
    // stay in the command line as given.
    cli.allow_extras();
    cli.add_option("--data-dir", options.dataDir, "Folder for preferences and saved state")
        ->type_name("PATH");
    cli.add_option("--frames", options.frames, "Run this many frames, then quit (0: until quit)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()))
        ->type_name("N");
    auto* headless = cli.add_flag("--headless", options.headless, "Run without a window");
    cli.add_flag("--window", options.window, "Open a window (needs a display)")->excludes(headless);
    cli.add_flag("--mute", options.mute, "Play no sound (the silent audio backend)");
    cli.add_option("--scene", options.scene, "Scene to start")->capture_default_str()->type_name("NAME");
    cli.add_option("--log-level", options.logLevel, "Lowest severity printed")
        ->capture_default_str()
        ->check(CLI::IsMember({"all", "warning", "error", "none"}, CLI::ignore_case))
        ->type_name("LEVEL");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    engine::LogLevel level = engine::LogLevel::All;
    engine::Console::parseLevel(options.logLevel, level);
    engine::Console::setLevel(level);

    if (!options.dataDir.empty()) engine::Application::setPersistentDataPath(options.dataDir);

    if (options.window) {
        if (!hasDisplay()) engine::Console::warning("[App] --window asked for, but there is no display; running headless");
        else engine::Console::warning("[App] This build has no window renderer yet; running headless");
    }

    // Sound: the audio device when one opens, else the silent backend.
    if (!options.mute) {
        std::string why;
        if (auto device = engine::SdlAudioBackend::open(&why)) engine::Audio::install(std::move(device));
        else engine::Console::info("[App] " + why + "; running without sound");
    }

    // Remote settings on the desktop: "remote_settings.json" in the data folder.
    engine::RemoteSettings::install(engine::LocalRemoteSettings::inDataFolder());

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    int exitCode = 0;
    {
        engine::Engine engine;
        registerScenes(engine.sceneManager(), cli.remaining());
        if (!engine.sceneManager().isRegistered(options.scene)) {
            engine::Console::error("[App] Unknown scene \"" + options.scene + "\"");
            exitCode = 1;
        } else {
            engine.sceneManager().loadSceneAsync(options.scene, engine::LoadSceneMode::Single);
            engine::Console::info("[App] Starting scene \"" + options.scene + "\" (data folder " +
                                  engine::Application::persistentDataPath() + ")");
            int ran = 0;
            while (options.frames == 0 || ran < options.frames) {
                // Ctrl-C and SIGTERM end the run like a quit, so preferences are saved.
                if (stopSignal) engine::Application::quit();
                if (engine.quitRequested() || engine::Application::quitRequested()) break;
                engine.step();
                ++ran;
            }
            engine.queueQuit();
            engine.deliverEvents();
            engine::Console::info("[App] Ran " + std::to_string(ran) + " frames");
        }
        if (!engine::Preferences::save()) exitCode = 1;
        engine.shutdown();
    }
    engine::Audio::install(nullptr);  // closes the audio device
    return exitCode;
}
