// The flick puck game's game-failed panel moving in: the panel messages to the panel and
// its children, the banner choice (the continue already used, so the coin doubler's
// video check and offer with its data map), the rate-or-share choice, and the frame it
// happens in. Hiding the panel again is outside the timing.

#include <benchmark/benchmark.h>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/tamsprig/level_controller.h"
#include "games/tamsprig/playtime_overseer.h"
#include "games/tamsprig/tamsprig.h"
#include "games/tamsprig/tamsprig_control.h"
#include "testing/engine_harness.h"

namespace {

using engine::GameObject;

void BM_TamsprigGameFailedMovesIn(benchmark::State& state) {
    engine::Console::setLevel(engine::LogLevel::Error);
    engine::Screen::setSize(1080, 1920);
    EngineHarness h;
    benchsupport::addGameServices(h);
    Tamsprig::buildScene(h.scene());
    h.runFrames(2);
    engine::findObjectOfType<SubMenuController>()->bootstrap([] {});
    Tamsprig::LevelController::instance()->bootstrap();
    engine::findObjectOfType<Tamsprig::TamsprigControl>()->playtimeShouldBegin();
    h.runFrames(30);
    InternetReachability::internetIsAvailable = true;
    auto* driver = Tamsprig::PlaytimeOverseer::instance();
    driver->ContinueAvailable = false;
    GameSpecificStorage::instance()->UpdateCoinCountThisPlaythrough(5);
    for (auto _ : state) {
        MenuController::showUI("GameFailed", engine::Value(4));
        h.runFrames(1);
        state.PauseTiming();
        MenuController::hideUI("GameFailed");
        h.runFrames(40);
        state.ResumeTiming();
    }
    InternetReachability::internetIsAvailable = false;
}
BENCHMARK(BM_TamsprigGameFailedMovesIn)->Unit(benchmark::kMicrosecond);

}  // namespace
