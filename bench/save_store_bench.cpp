// The save store with a state of 10,000 keys: a whole save (text, checksum, scrambling,
// write, flush and rename) and a whole load (read, unscramble, verify, fill the map).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "framework/core/storage/persistent_storage.h"

namespace {

constexpr int kKeys = 10000;

struct DataFolder {
    DataFolder() {
        path = std::filesystem::temp_directory_path() /
               ("save_store_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::Application::setPersistentDataPath(path.string());
        engine::Console::setLevel(engine::LogLevel::None);  // no start-up lines in the figures
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

void fill(PersistentStorage& store) {
    for (int i = 0; i < kKeys; ++i)
        store.setString("player_key_" + std::to_string(i),
                        "value " + std::to_string(i * 7919) + " \xC3\xA9t\xC3\xA9");
}

void BM_SaveStateOf10000Keys(benchmark::State& state) {
    DataFolder folder;
    auto store = PersistentStorage::storageFromSaveFile();
    fill(*store);
    int n = 0;
    for (auto _ : state) {
        store->setInt("counter", ++n);
        store->save();
        if (store->stateHasChanged()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveStateOf10000Keys)->Unit(benchmark::kMillisecond);

void BM_SaveTextOf10000KeysWithoutWriting(benchmark::State& state) {
    DataFolder folder;
    auto store = PersistentStorage::storageFromSaveFile();
    fill(*store);
    for (auto _ : state) benchmark::DoNotOptimize(store->scrambledSaveText());
}
BENCHMARK(BM_SaveTextOf10000KeysWithoutWriting)->Unit(benchmark::kMillisecond);

void BM_LoadStateOf10000Keys(benchmark::State& state) {
    DataFolder folder;
    {
        auto store = PersistentStorage::storageFromSaveFile();
        fill(*store);
        store->save();
    }
    for (auto _ : state) {
        // Making the store (and freeing the last one) is not part of the load.
        state.PauseTiming();
        auto store = PersistentStorage::storageFromSaveFile();
        state.ResumeTiming();
        bool ok = false;
        store->loadFromDisk([&](bool verified) { ok = verified; });
        if (!ok) state.SkipWithError("load failed");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadStateOf10000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
