// A boot chain of 1,000 items that complete at once: it must end after exactly 1,000
// frames, and the chain's share of each frame is the difference between the two
// per-frame figures below.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/boot/boot_chain_controller.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "testing/engine_harness.h"

namespace {

class BenchOwner : public engine::Behaviour {
    ENGINE_COMPONENT(, BenchOwner)
};

constexpr int kItems = 1000;

struct BootScene {
    EngineHarness harness;
    BenchOwner* owner = nullptr;
    std::vector<IBootable*> items;

    BootScene() {
        owner = harness.createObject("BootController")->addComponent<BenchOwner>();
        for (int i = 0; i < kItems; ++i) {
            items.push_back(harness.createObject("Item")->addComponent<BootableBehaviour>());
        }
        harness.runFrames(1);
    }
};

// One whole bootstrap pass per iteration: its frames are checked exactly, and per_frame
// is the time of one frame while the chain runs.
void BM_BootChainPass(benchmark::State& state) {
    BootScene scene;
    BootChainController chain;
    std::int64_t passFrames = 0;
    for (auto _ : state) {
        bool done = false;
        const std::int64_t started = engine::Time::frameCount();
        chain.startBootChain(scene.owner, scene.items, [&] {
            done = true;
            passFrames = engine::Time::frameCount() - started;
        });
        for (int i = 0; i < 2 * kItems && !done; ++i) scene.harness.engine().step();
        if (!done || passFrames != kItems) {
            state.SkipWithError("the pass did not take exactly one frame per item");
            break;
        }
    }
    state.counters["frames_per_pass"] = static_cast<double>(passFrames);
    state.counters["per_frame"] = benchmark::Counter(
        kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BootChainPass)->Unit(benchmark::kMicrosecond);

// The same scene stepping without a chain: the baseline of a frame.
void BM_IdleFrame(benchmark::State& state) {
    BootScene scene;
    for (auto _ : state) scene.harness.engine().step();
}
BENCHMARK(BM_IdleFrame);

}  // namespace
