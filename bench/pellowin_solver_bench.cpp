// The golf toy's shot solver at its peak: 150 sets of 32 ball copies fired over 15 seconds
// of game time, flying through one another under weak gravity towards the flag, the kill
// zones and the walls. Timed: the frames (one physics step each, with the trigger
// callbacks and the solver's routine) right after the last set was fired, when all 4,800
// copies have been issued and the most are in flight. The goal is under 8 ms a step.

#include <benchmark/benchmark.h>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/events/notification_server.h"
#include "games/pellowin/level.h"
#include "games/pellowin/pellowin.h"
#include "testing/engine_harness.h"

namespace {

using engine::GameObject;

int ballsInFlight(const Pellowin::BallLauncher& launcher) {
    int n = 0;
    for (const auto& set : launcher.allBallSets)
        for (const auto& ball : set) n += ball && ball->gameObject()->activeSelf() ? 1 : 0;
    return n;
}

void BM_PellowinSolverPeakStep(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::Error);
    EngineHarness h;
    engine::Time::setFixedDeltaTime(1.0 / 60.0);
    GameObject* level = engine::instantiate(Pellowin::buildLevelTemplate());
    NotificationServer::instance().postNotification("LevelShouldResetNotification");
    auto* controller = level->getComponent<Pellowin::LevelController>();
    Pellowin::BallLauncher* launcher = controller->launcher.get();
    controller->solve(nullptr);
    h.runUntil([&] { return launcher->allBallSets.size() >= 150; }, 60 * 20);
    int issued = 0;
    for (const auto& set : launcher->allBallSets) issued += static_cast<int>(set.size());
    const int peak = ballsInFlight(*launcher);
    for (auto _ : state) h.runFrames(1);
    state.counters["issued"] = issued;
    state.counters["in_flight_at_start"] = peak;
    state.counters["in_flight_at_end"] = ballsInFlight(*launcher);
}
BENCHMARK(BM_PellowinSolverPeakStep)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
