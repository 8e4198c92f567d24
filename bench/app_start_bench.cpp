// The application's headless start, as a process: boot to the game picker (30 frames,
// unpaced, a fresh data folder each time), with sound asked for and with --mute, in turns,
// so a change in the machine's load falls on both alike. Without a sound device the first
// shows what trying the device costs the start; the counter vs_mute is the ratio.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Wall seconds of one run; negative when it failed.
double runApp(const std::filesystem::path& data, bool mute) {
    std::vector<std::string> args = {ARCADE_EXE, "--headless", "--unpaced",  "--frames",
                                     "30",       "--data-dir", data.string()};
    if (mute) args.push_back("--mute");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_HeadlessStartWithSoundVsMute(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("arcade-app-start-" + std::to_string(getpid()));
    double sound = 0.0, mute = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const double a = runApp(root / ("sound" + std::to_string(runs)), false);
        const double b = runApp(root / ("mute" + std::to_string(runs)), true);
        if (a < 0.0 || b < 0.0) {
            state.SkipWithError("the application did not run");
            break;
        }
        sound += a;
        mute += b;
        ++runs;
    }
    if (runs > 0) {
        state.counters["sound_ms"] = sound / runs * 1e3;
        state.counters["mute_ms"] = mute / runs * 1e3;
        state.counters["vs_mute"] = sound / mute;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_HeadlessStartWithSoundVsMute)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
