// The flipper-table game on a busy table: 30 score props, two teleporter pairs, three
// moving walls and the coin spots, both flippers swinging, a scoring hit with its floating
// text every frame, the coin timer and the game view's displays. One frame of game time:
// at 60 Hz (one or two physics steps of 0.01 s) and a frame that holds two steps.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/game_bench_setup.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/drumhollow/board_elements.h"
#include "games/drumhollow/drumhollow.h"
#include "games/drumhollow/drumhollow_control.h"
#include "games/drumhollow/playtime_overseer.h"
#include "games/drumhollow/puck.h"
#include "games/drumhollow/table_controller.h"
#include "games/drumhollow/tap_input.h"
#include "testing/engine_harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Builds a crowded table as a template, starts it as a level through the game's own controllers,
// and times single frames of play on it. The helper here places one named child at a local
// position and, when given a prop name, adds a marker with that name and a score of 10.
// busyTable() wires the returned objects into teleporter pairs and moving walls. table() then does
// the set-up and the timed loop for both benchmarks, which differ only in the length of a frame.
GameObject* at(GameObject* parent, const char* name, float x, float y, const char* prop = nullptr) {
    GameObject* o = GameObject::create(name, parent->transform());
    o->transform()->setLocalPosition(Vector3(x, y, 0.0f));
    if (prop != nullptr) {
        auto* marker = o->addComponent<Drumhollow::LevelPropProxy>();
        marker->poolableObjectName = prop;
        marker->scoreOnHit = 10;
        marker->useMultiplier = true;
    }
    return o;
}

GameObject* busyTable() {
    GameObject* t = GameObject::createTemplate("Busy Table");
    auto* info = t->addComponent<Drumhollow::LevelInfo>();
    info->multiplierCap = 10;
    info->linkedCollectibleId = 0;
    at(t, "Start", 0.3f, 8.5f, "puck");
    // Six columns by five rows: i % 6 picks the column and the whole-number division i / 6 the
    // row. Bumper 17 is in column 5 and row 2, at x = 4.0 and y = 2.4.
    for (int i = 0; i < 30; ++i)
        at(t, "Bumper", -4.0f + 1.6f * static_cast<float>(i % 6),
           -1.0f + 1.7f * static_cast<float>(i / 6), "bumper");
    // The ends and exits are children of the group, so their positions are relative to it. The
    // groups lie at y = -3.0 and -4.5, which puts the first pair's exits at y = -2.0, one unit
    // above its teleporters.
    for (int pair = 0; pair < 2; ++pair) {
        const float y = -3.0f - 1.5f * static_cast<float>(pair);
        GameObject* group = at(t, "Pair", 0.0f, y);
        auto* parent = group->addComponent<Drumhollow::TeleporterPropParent>();
        parent->teleporterOne = at(group, "A", -4.2f, 0.0f, "teleporter");
        parent->exitDirectionOne = at(group, "ExitOne", -3.2f, 1.0f);
        parent->teleporterTwo = at(group, "B", 4.2f, 0.0f, "teleporter");
        parent->exitDirectionTwo = at(group, "ExitTwo", 3.2f, 1.0f);
    }
    // The walls start at heights 7.4, 6.8 and 6.2 with speeds 0.3, 0.4 and 0.5, so they don't move
    // in step with each other. The limits of -3 and 3 are the same for all three.
    for (int wall = 0; wall < 3; ++wall) {
        GameObject* group = at(t, "Mover", 0.0f, 7.4f - 0.6f * static_cast<float>(wall), "wall_mv");
        auto* mover = group->addComponent<Drumhollow::WallMoverParent>();
        mover->moveSpeed = 0.3f + 0.1f * static_cast<float>(wall);
        mover->leftMostPosition = -3.0f;
        mover->rightMostPosition = 3.0f;
        mover->wall = at(group, "Piece", 0.0f, 0.0f);
    }
    for (int coin = 0; coin < 4; ++coin)
        at(t, "Coin", -3.0f + 2.0f * static_cast<float>(coin), -5.6f, "pickup_coin");
    return t;
}

// Set-up has a fixed order: services before the scene, two frames before objects are looked up,
// and the controllers' bootstrap before a level starts. None of it is timed.
void table(benchmark::State& state, double frameStep) {
    engine::Console::setLevel(engine::LogLevel::Error);
    engine::Screen::setSize(1080, 1920);
    EngineHarness h;
    benchsupport::addGameServices(h);
    Drumhollow::buildScene(h.scene());
    h.runFrames(2);
    auto* input = engine::findObjectOfType<Drumhollow::TapInput>(true);
    engine::findObjectOfType<SubMenuController>()->bootstrap([] {});
    auto* tables = Drumhollow::TableController::instance();
    auto* driver = Drumhollow::PlaytimeOverseer::instance();
    tables->bootstrap();
    engine::findObjectOfType<Drumhollow::DrumhollowControl>()->playtimeShouldBegin();
    // The busy table is appended after the existing levels, so it is started by the last index.
    // This relies on NumberOfLevels() counting the added template.
    tables->levelTemplates.emplace_back(busyTable());
    driver->StartGame(tables->NumberOfLevels() - 1);
    // A second's worth of frames at 60 Hz, if the harness steps at that rate, passes before the
    // first press.
    h.runFrames(60);
    input->press();
    input->release();
    Drumhollow::Puck* puck = driver->Puck.get();
    // The puck stays up among the bumpers, out of the drain.
    puck->MyPhysicsBody->setGravityScale(0.0f);
    // The height is 0.85 below the lowest bumper row of the template (y = -1.0) and above the
    // first teleporter pair (y = -3.0). With x = 0 the puck is midway between the columns at -0.8
    // and 0.8.
    puck->transform()->setPosition(Vector3(0.0f, -1.85f, 0.0f));
    auto* bumper = driver->currentLevel->getComponentInChildren<Drumhollow::ScoreOnHit>();
    // Set only now, so the set-up frames run with the harness's own step and just the measured
    // ones use frameStep.
    h.setStep(frameStep);
    int frame = 0;
    for (auto _ : state) {
        // The flippers swing up and down every ten frames.
        if (frame % 20 == 0) input->press();
        // Pressed at frames 0, 20, 40 and released at 10, 30, 50, so one full swing takes 20
        // frames.
        if (frame % 20 == 10) input->release();
        // The hit is delivered by hand with an empty collision, so each frame has one scoring hit
        // wherever the puck happens to be.
        bumper->onCollisionEnter2D({});
        h.runFrames(1);
        ++frame;
    }
    benchmark::DoNotOptimize(driver->Score);
    // Counted in the running level rather than in the template, so the figure shows what was
    // really built from the markers.
    state.counters["props"] = static_cast<double>(
        driver->currentLevel->getComponentsInChildren<Drumhollow::ScoreOnHit>().size());
}

// Three frames last 0.05 s and hold five physics steps of 0.01 s, so the time reported is an
// average over frames with one step and frames with two.
void BM_DrumhollowBusyTableFrame60Hz(benchmark::State& state) {
    table(state, 1.0 / 60.0);
}
void BM_DrumhollowBusyTableFrameTwoSteps(benchmark::State& state) {
    table(state, 0.02);
}
BENCHMARK(BM_DrumhollowBusyTableFrame60Hz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrumhollowBusyTableFrameTwoSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
