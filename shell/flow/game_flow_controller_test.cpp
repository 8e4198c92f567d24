/*
 * Checks what start-up does in which frame and which screen it ends on. The fixture tests share
 * one set-up with a log recorder, whose entries can be counted and tied to a frame. The
 * single-game cases run from a table in a plain TEST instead, because each one needs its own
 * harness, environment and registered scene. Both groups call the controller directly or send it
 * the boot messages by name.
 */
#include "shell/flow/game_flow_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/input.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/loot/loot_drop_table_controller.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/presentation/animation/simple_animator.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/shell/picker_test_menu.h"

namespace {

class GameFlowControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // Not bootstrapped here, since that is the step preBoot() is tested for.
        menu = std::make_unique<PickerTestMenu>(harness());
        flow = createObject("GameFlow")->addComponent<GameFlowController>();
    }
    void TearDown() override {
        // Destroyed ahead of the base tear-down; as a plain member it would live on until after
        // it.
        log.reset();
        FrameworkFixture::TearDown();
    }

    std::unique_ptr<PickerTestMenu> menu;
    GameFlowController* flow = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(GameFlowControllerTest, PreBootRegistersAndParksEveryPanel) {
    // Switched on first, so that the later false must come from preBoot().
    engine::Input::setMultiTouchEnabled(true);
    // Sent by name, which also checks that the method is listed among the component's messages.
    flow->gameObject()->sendMessage("preBoot", {}, true);
    EXPECT_EQ(log->count("[GameFlowController] Pre boot"), 1);
    EXPECT_FALSE(engine::Input::multiTouchEnabled());
    EXPECT_TRUE(menu->pickerPanel->panelDidBoot());
    // Booted yet inactive: bootstrapping prepares the picker without showing it.
    EXPECT_FALSE(menu->pickerPanel->gameObject()->activeSelf());
    EXPECT_EQ(menu->mainPanel->panelState, PanelMoverState::offscreen);
}

TEST_F(GameFlowControllerTest, PreBootRegistersTheLootCommandsOverEmptyTables) {
    // An entry from before preBoot(), which must be gone afterwards.
    LootDropTableController::instance().addLootEntry("stale", "old", 1);
    flow->preBoot();
    EXPECT_EQ(LootDropTableController::instance().table("stale"), nullptr);
    // Each table gets a single entry, so there is only one possible drop and no check depends on
    // chance.
    CommandDispatch::execute("lootEntry\tprizes\tcoin\t3");
    CommandDispatch::execute("chunkedLootEntry\tlevels\t5\tfirst\t1");
    EXPECT_EQ(LootDropTableController::instance().dropLoot("prizes"), "coin");
    EXPECT_EQ(LootDropTableController::instance().dropChunkedLoot("levels", 1), "first");
}

TEST_F(GameFlowControllerTest, TheFinalBootStepComesOneFrameLater) {
    auto* pause = createObject("Pause")->addComponent<ApplicationPauseController>();
    auto* screen = createObject("LoadingScreen");
    // The screen stays inactive while its parts are wired, so the loading panel first becomes
    // active with its animation and root object already set.
    screen->setActive(false);
    auto* close = screen->addComponent<SimpleAnimator>();
    auto* loading = screen->addComponent<BootLoadingPanel>();
    loading->closeAnimation = close;
    loading->rootUIObjectToDestroy = screen;
    screen->setActive(true);
    // Bootstraps the menu, which the final step needs in order to show the picker.
    flow->preBoot();

    const std::int64_t start = frame();
    flow->gameObject()->sendMessage("gameStartAfterLoad", {}, true);
    EXPECT_EQ(log->frameOf("[GameFlowController] gameStartAfterLoad"), start);
    // Nothing of the final step may run inside the message itself.
    EXPECT_FALSE(pause->appDidBoot);
    runFrames(1);

    // Exactly one frame later, neither in the same frame nor at some later time.
    EXPECT_EQ(log->frameOf("[GameFlowController] finalBootStep"), start + 1);
    EXPECT_TRUE(pause->appDidBoot);
    EXPECT_TRUE(close->animationIsPlaying());  // the loading screen is closing
    // No single-game key is set, so start-up ends on the picker.
    EXPECT_TRUE(menu->pickerPanel->isShowing());
}

struct SingleGameCase {
    const char* what;
    const char* folder;  // nullptr: absent
    // As with the folder, nullptr leaves the key unset, here and for productName.
    const char* sceneList;
    const char* productName;
    const char* expectedScene;
};

TEST(GameFlowStartMainMenu, SingleGameModeOpensTheFirstScene) {
    // The cases cover both sources of the name. A list yields its first entry unchanged, including
    // a leading blank, while the product name loses its blanks; the folder goes in front in either
    // case.
    const SingleGameCase cases[] = {
        {"the first of two entries, after the folder", "games/", "alpha,beta", nullptr,
         "games/alpha"},
        {"an empty list: the product name without blanks", "games/", "", "Tap Tracker",
         "games/TapTracker"},
        {"an absent list and folder", nullptr, nullptr, "Tap Tracker", "TapTracker"},
        {"a leading blank is part of the name", nullptr, " alpha,beta", nullptr, " alpha"},
    };
    for (const SingleGameCase& c : cases) {
        EngineHarness harness;
        // The environment is static and outlives the harness. Without the reset, "games/" from the
        // first cases would still be set in the third, which expects no folder.
        EnvironmentController::reset();
        // Only the expected name is registered, so a wrongly built name finds no scene and the
        // wait below fails.
        harness.scenes().registerScene(c.expectedScene,
                                       [](engine::Scene& scene) { scene.createObject("Game"); });
        PickerTestMenu menu(harness);
        menu.menu->bootstrap();
        auto* flow = harness.createObject("GameFlow")->addComponent<GameFlowController>();
        EnvironmentController::addEnvironmentValueForKey("yes", "singleGameMode");
        if (c.folder)
            EnvironmentController::addEnvironmentValueForKey(c.folder, "singleGameModeFolder");
        if (c.sceneList)
            EnvironmentController::addEnvironmentValueForKey(c.sceneList, "singleGameModeScenes");
        if (c.productName)
            EnvironmentController::addEnvironmentValueForKey(c.productName, "productName");
        engine::ConsoleCapture capture;

        flow->startMainMenu();

        EXPECT_TRUE(
            capture.contains(std::string("[GameFlowController] Picking scene ") + c.expectedScene))
            << c.what;
        // Loading takes frames, so the test polls for the active scene up to a limit.
        EXPECT_TRUE(harness.runUntil(
            [&c, &harness] { return harness.scenes().activeScene()->name() == c.expectedScene; },
            5))
            << c.what;
        EXPECT_FALSE(menu.pickerPanel->isShowing()) << c.what;
    }
}

TEST_F(GameFlowControllerTest, WithoutSingleGameModeThePickerIsShown) {
    flow->preBoot();
    // Nothing is reset between the passes, so the second one starts with the picker already up and
    // must leave it showing.
    for (const char* value :
         std::initializer_list<const char*>{nullptr, "no"}) {  // absent, then "no"
        if (value) EnvironmentController::addEnvironmentValueForKey(value, "singleGameMode");
        flow->startMainMenu();
        runFrames(1);
        EXPECT_TRUE(menu->pickerPanel->isShowing());
        // The count covers both passes: neither may have gone on to pick a scene.
        EXPECT_EQ(log->count("Picking scene"), 0);
    }
}

}  // namespace
