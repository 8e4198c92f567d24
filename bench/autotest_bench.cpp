// The autotest bot's per-frame driver in free play on a menu of twelve buttons, against
// the same frame without the bot: the difference is what the bot adds to a game's frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/services/autotest/autotest_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "testing/engine_harness.h"

namespace {

// Used for both variants, so their frames differ only by the bot.
constexpr int kButtons = 12;

// A menu with one panel of buttons; with the bot, it plays the panel freely.
void buildMenu(EngineHarness& harness, bool withBot, int& clicks) {
    engine::GameObject* ui = harness.createObject("UI");
    ui->addComponent<engine::RectTransform>();
    ui->addComponent<engine::Canvas>();
    ui->addComponent<engine::CanvasScaler>();
    auto* menu = ui->addComponent<MenuController>();
    menu->panelHelper = ui->addComponent<PanelHelper>();
    engine::GameObject* panel = harness.createObject("MainMenu", ui);
    panel->addComponent<engine::RectTransform>();
    panel->addComponent<PanelMover>();
    // Added with or without the bot, so that the two menus are built alike.
    panel->addComponent<AutotestRandomPick>();
    for (int i = 0; i < kButtons; ++i) {
        engine::GameObject* b = harness.createObject("Button" + std::to_string(i), panel);
        b->addComponent<engine::RectTransform>();
        b->addComponent<engine::Image>();
        // The listener keeps a reference to clicks, so the caller's counter must live as long as
        // frames are run.
        b->addComponent<engine::Button>()->onClick().addListener([&clicks] { ++clicks; });
    }
    // Runs once the panel and its buttons exist, and before showUI asks for that panel by name.
    menu->bootstrap();
    MenuController::showUI("MainMenu");
    if (withBot) {
        engine::GameObject* object = harness.createObject("Autotest");
        auto* bot = object->addComponent<AutotestController>();
        bot->fingerMover = harness.createObject("Finger");
        bot->bootstrap();
        bot->bootstrapDidComplete();
        // Set after both bootstrap calls, so that these values replace whatever the calls leave in
        // the two fields.
        bot->actionCountdown = 0.0f;
        bot->mode = AutotestMode::autoplay;
    }
}

// Only the frames are timed; building the menu and starting the bot happen before the loop.
void runMenu(benchmark::State& state, bool withBot) {
    EngineHarness harness;
    int clicks = 0;
    buildMenu(harness, withBot, clicks);
    for (auto _ : state) harness.runFrames(1);
    // A bot that never presses would make the comparison meaningless, so this is reported as an
    // error. Short runs are let through, as the bot may not have pressed yet: no press in 600
    // frames passes, in 601 it fails.
    if (withBot && clicks == 0 && state.iterations() > 600) state.SkipWithError("no press");
    // The total over the run, not a figure per frame.
    state.counters["presses"] = clicks;
}

void BM_MenuFrameWithBot(benchmark::State& state) {
    runMenu(state, true);
}
BENCHMARK(BM_MenuFrameWithBot);

// The baseline: subtract its time from that of BM_MenuFrameWithBot to get the bot's share.
void BM_MenuFrameWithoutBot(benchmark::State& state) {
    runMenu(state, false);
}
BENCHMARK(BM_MenuFrameWithoutBot);

}  // namespace
