// The spline puzzle's game logic, without drawing: the frame of a level change (the hit
// that completes a level: the puzzles switched, the new one reset, its four track ribbons
// recoloured and rebuilt, the window rebuilt, the score display updated) and, beside it, a
// frame of a moving target (the window rebuilt every frame).

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/puzzle.h"
#include "games/vexlet/puzzle_setup.h"
#include "games/vexlet/vexlet.h"
#include "shell/challenges/challenge_manager.h"
#include "testing/engine_harness.h"

namespace {

using namespace Vexlet;

class Round {
  public:
    Round() {
        engine::Console::setLevel(engine::LogLevel::Error);
        engine::Screen::setSize(1080, 1920);
        benchsupport::addGameServices(
            h_, {.objectFactory = false, .animationHelper = false, .cloudTime = false});
        buildScene(h_.scene());
        h_.runFrames(2);
        engine::findObjectOfType<SubMenuController>()->bootstrap([] {});
        PuzzleSetupController::instance()->bootstrap();
        CommandDispatch::execute({"puzzleConfig\tarc\tyes", "puzzleConfig\twave\tyes",
                                  "puzzleConfig\tswoop\tyes", "puzzleConfig\thook\tyes",
                                  "colourSetConfig\t231,76,60\t245,183,177\t120,40,31\t28,30,44",
                                  "colourSetConfig\t52,152,219\t174,214,241\t27,79,114\t18,26,40"});
        engine::Preferences::setString(EnvironmentController::gamePrefix() + "_FTUEComplete",
                                       "yes");
        engine::findObjectOfType<VexletControl>(true)->playtimeShouldBegin();
        driver_ = PlaytimeOverseer::instance();
        driver_->startNewSession();
        h_.runFrames(2);
    }

    // The active puzzle, started, with the paddle inside its window.
    Puzzle* ready() {
        Puzzle* p = driver_->activePuzzle.get();
        p->ActOnDetectedInput();  // the first tap: the paddle starts
        p->currentPaddlePoint = p->currentTargetPoint;
        p->insideTarget = true;
        return p;
    }
    // Every level needs one hit at score 0.
    void resetScore() {
        driver_->setScore(0);
        driver_->targetsRemainingInThisLevel = 0;
    }
    void movingTarget() {
        ChallengeManager::instance()->setActiveChallenge(std::make_shared<Challenge>(
            "drift", std::vector<std::pair<std::string, std::string>>{{"moving target", "0.08"}},
            std::vector<std::string>{}, ""));
    }
    void frame() { h_.runFrames(1); }

  private:
    EngineHarness h_;
    PlaytimeOverseer* driver_ = nullptr;
};

void BM_Vexlet_LevelChangeFrame(benchmark::State& state) {
    Round round;
    for (auto _ : state) {
        state.PauseTiming();
        round.resetScore();
        Puzzle* p = round.ready();
        state.ResumeTiming();
        p->ActOnDetectedInput();  // the hit that completes the level
        round.frame();
    }
}
BENCHMARK(BM_Vexlet_LevelChangeFrame)->Unit(benchmark::kMicrosecond);

void BM_Vexlet_MovingTargetFrame(benchmark::State& state) {
    Round round;
    round.movingTarget();
    round.ready();
    for (auto _ : state) round.frame();
}
BENCHMARK(BM_Vexlet_MovingTargetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
