// The environment store: a cached typed read (goal: under 50 ns), a read that parses
// after a write, and a text read.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/config/environment_controller.h"

namespace {

// Times typed and text reads from the environment store once it holds a realistic number of
// entries. Each benchmark first calls the fill helper, which resets the store and loads 500 filler
// entries plus the keys that are read. The store is reached through static calls, so the
// benchmarks share it and the reset gives each run the same starting contents.
void fill() {
    EnvironmentController::reset();
    for (int i = 0; i < 500; ++i) {
        // The value is the first argument and the key the second, so this stores "0" under "tuning
        // value 0".
        EnvironmentController::addEnvironmentValueForKey(std::to_string(i),
                                                         "tuning value " + std::to_string(i));
    }
    EnvironmentController::addEnvironmentValueForKey("12", "Video Ad Minutes Interval");
    EnvironmentController::addEnvironmentValueForKey("0.25", "spawn interval");
    EnvironmentController::addEnvironmentValueForKey("yes", "singleGameMode");
}

void BM_CachedIntForKey(benchmark::State& state) {
    fill();
    // One read before the loop keeps the first parse out of the timed part.
    benchmark::DoNotOptimize(EnvironmentController::intForKey("Video Ad Minutes Interval"));
    for (auto _ : state)
        benchmark::DoNotOptimize(EnvironmentController::intForKey("Video Ad Minutes Interval"));
}
BENCHMARK(BM_CachedIntForKey);

void BM_CachedFloatForLowerCaseKey(benchmark::State& state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(EnvironmentController::floatForKey("spawn interval"));
}
BENCHMARK(BM_CachedFloatForLowerCaseKey);

void BM_CachedBoolForKey(benchmark::State& state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(EnvironmentController::boolForKey("singleGameMode"));
}
BENCHMARK(BM_CachedBoolForKey);

// Every read follows a write, so it walks the layers and parses.
void BM_IntForKeyAfterWrite(benchmark::State& state) {
    fill();
    for (auto _ : state) {
        // The write sits inside the timed loop, so the result is the cost of a write and a read
        // together.
        EnvironmentController::addEnvironmentValueForKey("7", "spawn count");
        benchmark::DoNotOptimize(EnvironmentController::intForKey("spawn count"));
    }
}
BENCHMARK(BM_IntForKeyAfterWrite);

void BM_StringForKey(benchmark::State& state) {
    fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(EnvironmentController::stringForKey("Video Ad Minutes Interval"));
}
BENCHMARK(BM_StringForKey);

}  // namespace
