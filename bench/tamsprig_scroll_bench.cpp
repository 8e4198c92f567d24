// The flick puck game at the end of a level scroll: the level played is destroyed, the
// next one is built from 40 markers through the shared pool, its pickups are counted and
// its parts start to grow in (StartGame with a level index). The routines of one build
// run out between iterations, outside the timing.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/tamsprig/level_controller.h"
#include "games/tamsprig/playtime_overseer.h"
#include "games/tamsprig/tamsprig.h"
#include "testing/engine_harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kMarkers = 40;

void BM_TamsprigScrollEnd(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::Error);
    engine::Screen::setSize(1080, 1920);
    EngineHarness h;
    benchsupport::addGameServices(h);
    Tamsprig::buildScene(h.scene());
    h.runFrames(2);
    auto* levels = Tamsprig::LevelController::instance();
    auto* driver = Tamsprig::PlaytimeOverseer::instance();
    levels->bootstrap();
    // A level of 40 markers: stars, coins, blocks and spikes in a grid.
    GameObject* level = GameObject::createTemplate("Bench Level");
    level->addComponent<Tamsprig::LevelInfo>()->shotsAllowed = 3;
    const char* props[] = {"star", "coin", "block", "spike"};
    for (int i = 0; i < kMarkers; ++i) {
        GameObject* spot = GameObject::create("Marker", level->transform());
        spot->transform()->setLocalPosition(Vector3(
            -4.0f + static_cast<float>(i % 8), -8.0f + 2.0f * static_cast<float>(i / 8), 0.0f));
        spot->addComponent<Tamsprig::LevelPropProxy>()->poolableObjectName = props[i % 4];
    }
    levels->levelTemplates.emplace_back(level);
    const int index = levels->NumberOfLevels() - 1;
    driver->StartGame(index);
    h.runFrames(60);
    for (auto _ : state) {
        driver->StartGame(index);
        state.PauseTiming();
        h.runFrames(45);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(driver->starCountThisLevel);
}
BENCHMARK(BM_TamsprigScrollEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
