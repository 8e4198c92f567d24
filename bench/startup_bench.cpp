// Start-up of the headless application: a new process per iteration runs the boot scenes
// (single-game mode, frames unpaced) from its start to the end of the frame in which the
// demo game scene sent "playtimeShouldBegin", then exits. Reports the wall time per
// process and the peak resident memory of the processes. The process is this program
// itself, started again with "--startup-child"; the internet check and network time ask
// servers of the benchmark on 127.0.0.1.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "framework/core/events/notification_server.h"
#include "games/scenebootdemo/scene_boot_demo.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--startup-child";

// The child: argv = program, flag, data folder, internet check address, network time port.
int startupChild(int argc, char** argv) {
    if (argc < 5) return 2;
    engine::Application::setCommandLineArgs(argc, argv);
    engine::Application::setPersistentDataPath(argv[2]);
    engine::Engine engine;
    engine::SceneManager& scenes = engine.sceneManager();
    BootScenes::registerScenes(
        scenes,
        BootScenes::Options{{"-singleGameMode", "yes", "-singleGameModeScenes", "scenebootdemo",
                             "-InternetCheckURL", argv[3], "-CloudTimeNTPServer1", "127.0.0.1",
                             "-CloudTimeNTPPort", argv[4]},
                            {SceneBootDemo::module()}});
    scenes.createScene("Probe");
    engine::GameObject* probe = engine::GameObject::create("Probe");
    scenes.dontDestroyOnLoad(probe);
    bool began = false;
    // Posted right before "playtimeShouldBegin" is sent, in the same call.
    NotificationServer::instance().addObserver(probe, "SceneBootDidCompleteNotification",
                                               [&began] { began = true; });
    scenes.loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
    for (int frame = 0; frame < 100000 && !began; ++frame) engine.step();
    std::_Exit(began ? 0 : 1);
}

struct Run {
    bool ok = false;
    long maxRssKb = 0;
};

Run runChild(const std::filesystem::path& dataDir, const std::string& checkUrl, int ntpPort) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, kChildFlag, dataDir.string(), checkUrl,
                                     std::to_string(ntpPort)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

void BM_StartupToPlaytime(benchmark::State& state) {
    testsupport::HttpTestServer http;
    http.setRoute("/", testsupport::HttpTestServer::Response{});
    testsupport::SntpTestServer sntp;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("arcade-startup-" + std::to_string(getpid()));
    long peakKb = 0;
    int iteration = 0;
    for (auto _ : state) {
        // A fresh data folder each time, as on a first start.
        const Run run =
            runChild(root / ("run" + std::to_string(iteration++)), http.url("/"), sntp.port());
        if (!run.ok) {
            state.SkipWithError("the demo scene's playtime did not begin");
            break;
        }
        peakKb = std::max(peakKb, run.maxRssKb);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_StartupToPlaytime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == kChildFlag) return startupChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
