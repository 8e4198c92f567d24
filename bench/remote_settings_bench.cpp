// Reading the desktop remote-settings file: 10,000 to 200,000 keys of command text (about
// 0.3 to 7 MB of JSON, the largest just under the size bound). The reader is linear in its
// keys when the cost per key (us_per_key) stays the same from row to row.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/console.h"
#include "engine/platform/remote_settings.h"

namespace {

std::filesystem::path writeSettings(int keys) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("remote_settings_bench_" + std::to_string(::getpid()) + "_" +
                       std::to_string(keys) + ".json");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "{";
    for (int i = 0; i < keys; ++i)
        out << (i ? "," : "") << "\"rc_key" << i << "\": \"setEnv\\tk" << i << "\\t" << i << "\"";
    out << "}";
    return path;
}

void BM_ReadRemoteSettings(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::None);
    const int keys = static_cast<int>(state.range(0));
    const auto path = writeSettings(keys);
    for (auto _ : state) {
        engine::LocalRemoteSettings settings(path);
        if (settings.keyCount() != static_cast<std::size_t>(keys)) state.SkipWithError("keys lost");
        benchmark::DoNotOptimize(settings.keyCount());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["us_per_key"] = benchmark::Counter(
        static_cast<double>(keys) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadRemoteSettings)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
