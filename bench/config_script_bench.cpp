// Configuration scripts: running a script of 10,000 "setEnv" lines through the "run"
// command (goal: under 5 ms in all, 0.5 us a line), and parsing the text that holds it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/text_asset.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"

namespace {

// Builds a script of 10,000 tab-separated lines and times three things: running it by name,
// executing such lines over keys that already exist, and parsing the text alone. The first and
// last share scriptText(), while the middle one builds its own lines without the header. The keys
// outlive a single benchmark, so the two that write them reset EnvironmentController when they
// finish.
constexpr int kLines = 10000;

// The header line carries the name that run() is given later. Each value is seven times its index,
// so the last line sets "Tuning Key 9999" to 69993.
std::string scriptText() {
    std::string text = "::setenvs\n";
    for (int i = 0; i < kLines; ++i) {
        text += "setEnv\tTuning Key " + std::to_string(i) + "\t" + std::to_string(i * 7) + "\n";
    }
    return text;
}

void BM_RunSetEnvScript(benchmark::State& state) {
    engine::Engine engine;
    const std::string text = scriptText();
    // The callback holds the text by reference, so the string has to outlive the building of the
    // scene.
    engine.sceneManager().registerScene("bench", [&text](engine::Scene& scene) {
        auto* controller = scene.createObject("config")->addComponent<ConfigurationController>();
        controller->localConfig = engine::TextAsset("config", text);
    });
    engine.sceneManager().loadScene("bench");
    ConfigurationController::instance()->loadConfiguration();
    SharedCommands::registerSharedCommands();
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared outside the timed part, so that each pass adds new keys rather than overwriting
        // the last pass's. The final pass stays in place for the check after the loop.
        EnvironmentController::reset();
        state.ResumeTiming();
        CommandDispatch::run("setenvs", CommandDispatch::kImmediateLimit);
    }
    // The key is asked for in lower case though the script writes capitals, so this also depends
    // on lookup ignoring case.
    if (EnvironmentController::intForKey("tuning key 9999") != 9999 * 7)
        state.SkipWithError("script did not run");
    state.SetItemsProcessed(state.iterations() * kLines);
    EnvironmentController::reset();
}
BENCHMARK(BM_RunSetEnvScript)->Unit(benchmark::kMillisecond);

// The same lines written again over existing keys (a script run a second time).
void BM_ExecuteSetEnvLinesOverExistingKeys(benchmark::State& state) {
    SharedCommands::registerSharedCommands();
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back("setEnv\tTuning Key " + std::to_string(i) + "\t" + std::to_string(i));
    // An untimed first pass creates the keys, so every timed pass only overwrites.
    CommandDispatch::execute(lines);
    for (auto _ : state) CommandDispatch::execute(lines);
    state.SetItemsProcessed(state.iterations() * kLines);
    EnvironmentController::reset();
}
BENCHMARK(BM_ExecuteSetEnvLinesOverExistingKeys)->Unit(benchmark::kMillisecond);

void BM_ParseConfigText(benchmark::State& state) {
    const std::string text = scriptText();
    for (auto _ : state) benchmark::DoNotOptimize(ConfigurationController::parseConfigFile(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseConfigText)->Unit(benchmark::kMillisecond);

}  // namespace
