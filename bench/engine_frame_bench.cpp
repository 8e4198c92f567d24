// Frame loop hot paths: per-frame callbacks, routines, instantiate.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "testing/engine_harness.h"

namespace {

// Measures the frame loop with small components that do almost nothing, so the time is mostly the
// engine's own: calling update(), resuming and starting routines, and copying a tree of objects.
// Each benchmark builds its own harness and fills it before the timed loop. The counters that the
// components raise are read after the loop, which keeps their work observable. Items processed are
// iterations times the count, giving a rate per component or routine.
class Ticker : public engine::Behaviour {
    ENGINE_COMPONENT(Bench, Ticker)

  public:
    int ticks = 0;
    void update() override { ++ticks; }
};

// Holds two kinds of routine: loop() never ends and waits again after each resume, so one start
// serves a whole benchmark. once() ends at its first resume and has to be started anew for every
// iteration.
class Looper : public engine::Behaviour {
    ENGINE_COMPONENT(Bench, Looper)

  public:
    int steps = 0;
    engine::Routine loop() {
        for (;;) {
            co_await engine::nextFrame();
            ++steps;
        }
    }
    engine::Routine once() {
        co_await engine::nextFrame();
        ++steps;
    }
};

// Both Refs are set to objects inside the same template, which gives the copy links to re-point.
// The root's own Refs are left unset.
class Linked : public engine::Behaviour {
    ENGINE_COMPONENT(Bench, Linked)

  public:
    engine::Ref<engine::GameObject> parent;
    engine::Ref<Linked> sibling;
    float speed = 1.0f;
};

// One frame with 10,000 enabled components that have update().
void BM_FrameWithPerFrameComponents(benchmark::State& state) {
    EngineHarness h;
    const int count = static_cast<int>(state.range(0));
    std::vector<Ticker*> tickers;
    for (int i = 0; i < count; ++i) {
        tickers.push_back(h.createObject("t")->addComponent<Ticker>());
    }
    h.runFrames(2);  // past the start phase
    for (auto _ : state) {
        h.engine().step();
    }
    benchmark::DoNotOptimize(tickers.back()->ticks);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithPerFrameComponents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// One frame whose routine step resumes 10,000 waiting routines.
void BM_FrameResumingRoutines(benchmark::State& state) {
    EngineHarness h;
    const int count = static_cast<int>(state.range(0));
    auto* host = h.createObject("host")->addComponent<Looper>();
    // All the routines share one host, so its steps counter rises by the full count in each frame.
    for (int i = 0; i < count; ++i) host->startRoutine(host->loop());
    h.runFrames(1);
    for (auto _ : state) {
        h.engine().step();
    }
    benchmark::DoNotOptimize(host->steps);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameResumingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Starting 10,000 routines (first step included) and running the frame that ends them.
void BM_StartRoutinesAndFrame(benchmark::State& state) {
    EngineHarness h;
    const int count = static_cast<int>(state.range(0));
    auto* host = h.createObject("host")->addComponent<Looper>();
    for (auto _ : state) {
        // The step below ends every routine started here, so the number waiting doesn't grow from
        // one iteration to the next.
        for (int i = 0; i < count; ++i) host->startRoutine(host->once());
        h.engine().step();
    }
    benchmark::DoNotOptimize(host->steps);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StartRoutinesAndFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Instantiating a template of 50 objects (a root with 7 branches of 7), each with a
// component holding internal Refs that the copy re-points.
void BM_InstantiateTemplate(benchmark::State& state) {
    EngineHarness h;
    engine::GameObject* tmpl = engine::GameObject::createTemplate("level");
    // Tracks the last component made, so the siblings form one chain: the first leaf points to the
    // root, and each later leaf to the one before it, across branches too.
    Linked* previous = tmpl->addComponent<Linked>();
    int objects = 1;
    // Each pass adds a branch and six leaves, seven objects, so the loop adds 49 to the root. Only
    // the root and the 42 leaves carry a Linked.
    for (int b = 0; b < 7; ++b) {
        engine::GameObject* branch = engine::GameObject::create("branch", tmpl->transform());
        ++objects;
        for (int l = 0; l < 6; ++l) {
            engine::GameObject* leaf = engine::GameObject::create("leaf", branch->transform());
            ++objects;
            auto* linked = leaf->addComponent<Linked>();
            linked->parent = branch;
            linked->sibling = previous;
            previous = linked;
        }
    }
    engine::GameObject::create("extra", tmpl->transform());
    ++objects;
    for (auto _ : state) {
        engine::GameObject* copy = engine::instantiate(tmpl);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // The copy is removed at once and off the clock. No frame is stepped in this loop, and
        // copies left behind would pile up and change what later iterations measure.
        engine::destroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
