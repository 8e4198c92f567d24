// Posting a notification to many observers, against a plain list of callbacks.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "framework/core/events/notification_server.h"
#include "testing/engine_harness.h"

namespace {

// Times a post on the shared NotificationServer with 1, 10 or 100 observers, a direct loop over
// plain callbacks, and a post with no observers. The callbacks add the payload to a local sum,
// which keeps their work observable. The server outlives a single benchmark, so those that use it
// clear it first, which stops earlier observers from adding to the cost.
void BM_PostToObservers(benchmark::State& state) {
    const int observers = static_cast<int>(state.range(0));
    EngineHarness harness;
    NotificationServer& bus = NotificationServer::instance();
    bus.clearAllNotifications();
    std::int64_t sum = 0;
    for (int i = 0; i < observers; ++i) {
        engine::GameObject* owner = harness.createObject("Observer" + std::to_string(i));
        bus.addObserver(owner, "PlaySoundKeyNotification",
                        [&sum](const engine::Value& v) { sum += v.as<int>(); });
    }
    const engine::Value payload(1);
    for (auto _ : state) {
        bus.postNotification("PlaySoundKeyNotification", payload);
        benchmark::DoNotOptimize(sum);
    }
    // The payload is 1, so the sum counts deliveries: 1,000 iterations with 10 observers must give
    // 10,000.
    if (sum != static_cast<std::int64_t>(state.iterations()) * observers)
        state.SkipWithError("missed deliveries");
    // Seconds per delivered call (shown with an SI prefix, e.g. "4n" for 4 ns).
    state.counters["per_call"] = benchmark::Counter(
        observers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The registered callbacks refer to the local sum, so they are removed before it goes out of
    // scope.
    bus.clearAllNotifications();
}
BENCHMARK(BM_PostToObservers)->Arg(1)->Arg(10)->Arg(100);

// The anchor: the same payload through a vector of std::function.
void BM_PlainCallbackList(benchmark::State& state) {
    const int observers = static_cast<int>(state.range(0));
    std::int64_t sum = 0;
    std::vector<std::function<void(const engine::Value&)>> callbacks;
    for (int i = 0; i < observers; ++i)
        callbacks.emplace_back([&sum](const engine::Value& v) { sum += v.as<int>(); });
    const engine::Value payload(1);
    for (auto _ : state) {
        for (const auto& c : callbacks) c(payload);
        benchmark::DoNotOptimize(sum);
    }
    // The rate multiplies the observers by the iterations and divides by the time, and the
    // inversion turns that into time per call: 100 callbacks taking 400 ns an iteration show as 4
    // ns.
    state.counters["per_call"] = benchmark::Counter(
        observers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Run at 100 only, to set against the largest observer count above.
BENCHMARK(BM_PlainCallbackList)->Arg(100);

// A post that nobody observes: one lower-casing and one lookup.
void BM_PostUnobserved(benchmark::State& state) {
    EngineHarness harness;
    NotificationServer& bus = NotificationServer::instance();
    bus.clearAllNotifications();
    for (auto _ : state) bus.postNotification("SceneBootDidCompleteNotification");
}
BENCHMARK(BM_PostUnobserved);

}  // namespace
