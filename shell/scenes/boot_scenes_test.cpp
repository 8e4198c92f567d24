#include "shell/scenes/boot_scenes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/platform/analytics_service.h"
#include "engine/ui/button.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "shell/flow/game_picker_panel.h"
#include "testing/engine_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

// Boots the registered scenes as the application does: "Boot" loaded alone, frames
// stepped one by one. Notifications of the start-up road are written to the console as
// they arrive, so that they stand in the recorded log among the boot lines. The internet
// check and network time ask servers of the test on 127.0.0.1.
class BootScenesTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        service = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(service);
        log = std::make_unique<FrameLogRecorder>();
    }
    void TearDown() override {
        ZDebug::SetLogLevel(ZDebug::LogLevel::None);
        engine::AnalyticsService::install(nullptr);
        log.reset();
        EngineFixture::TearDown();
    }

    void boot(std::vector<std::string> flags) {
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        for (std::string token : {std::string("-InternetCheckURL"), http.url("/"),
                                  std::string("-CloudTimeNTPServer1"), std::string("127.0.0.1"),
                                  std::string("-CloudTimeNTPPort"), std::to_string(sntp.port())}) {
            flags.push_back(std::move(token));
        }
        BootScenes::registerScenes(scenes(), BootScenes::Options{std::move(flags)});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        engine::GameObject* observer = engine::GameObject::create("NotificationObserver");
        scenes().dontDestroyOnLoad(observer);
        for (const char* name : {"BootstrapDidCompleteNotification", "AnalyticsCanBootNotification",
                                 "SceneBootDidCompleteNotification", "SceneScriptDidRun"}) {
            NotificationServer::instance().addObserver(
                observer, name, [name] { engine::Console::info(std::string("observed ") + name); });
        }
    }

    // Steps frames of at least a millisecond each, so that the local servers answer within
    // the internet check's polls (which count game time), until the predicate holds.
    bool runPaced(const std::function<bool()>& predicate, int maxFrames = 600) {
        return runUntil(
            [&predicate] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return predicate();
            },
            maxFrames);
    }

    bool playtimeBegan() const { return log->count("LET THE GAMES BEGIN!") > 0; }

    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    std::shared_ptr<engine::FakeAnalyticsService> service;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(BootScenesTest, SingleGameModeBootsStraightIntoTheDemoScene) {
    boot({"-verboselogging", "yes", "-singleGameMode", "yes", "-singleGameModeScenes",
          "scenebootdemo"});
    ASSERT_TRUE(runPaced([this] { return playtimeBegan(); }));

    // L: the frame of the last boot scene load; R: the frame in which the internet check
    // answered (it waits for the server, so it is no fixed number of frames). Every step,
    // in order, in its frame.
    const std::int64_t L =
        log->frameOf("[BootSceneLoader] sceneDidLoad: scenesWaitingToBeBooted: []");
    const std::int64_t R = log->frameOf("[InternetReachability] Network available");
    ASSERT_GT(L, 0);
    ASSERT_GT(R, L);
    struct Step {
        const char* line;
        std::int64_t frame;
    };
    const Step road[] = {
        {"[BuildTimeSetup] Setting Verbose Logging.", L - 1},
        {"[BootSceneLoader] Starting everything now...", L - 1},
        {"scenesWaitingToBeBooted: [\"BootLoadingScreen\"]", L},
        {"scenesWaitingToBeBooted: []", L},
        {"[GameFlowController] Pre boot", L},
        // Pre-configuration: remote settings, the saved state (ready a frame later), segments.
        {"[BOOT] Starting the boot chain", L + 1},
        {"[REMOTE SETTINGS] booting up", L + 1},
        {"[BOOT] PreConfig finished", L + 6},
        {"[CONFIGBOOTER] running config boot script...", L + 6},
        {"[BOOT] Config finished", L + 11},
        // Post-configuration: sound (done a frame later), network time, the internet check.
        {"[SoundController] Placing sources...", L + 11},
        {"[WEB] trying to load file at http://127.0.0.1:", L + 14},
        {"[InternetReachability] Network available", R},
        // Completion passes: network time starts its first check.
        {"[CloudTime] checkCloudTime", R + 7},
        {"observed BootstrapDidCompleteNotification", R + 10},
        {"[BOOT] finalize", R + 10},
        {"[GameFlowController] gameStartAfterLoad", R + 10},
        {"[GameFlowController] finalBootStep", R + 11},
        {"[ApplicationPauseController] Application is resuming focus", R + 11},
        {"[GameFlowController] Picking scene scenebootdemo", R + 11},
        // The demo scene loads and boots: analytics catalogue and panels, script, signal.
        {"[SCENEBOOT] Starting the boot chain", R + 13},
        {"observed SceneScriptDidRun", R + 15},
        {"observed AnalyticsCanBootNotification", R + 15},
        {"[SCENEBOOT] boot finished", R + 18},
        {"observed SceneBootDidCompleteNotification", R + 18},
        {"LET THE GAMES BEGIN!", R + 18},
    };
    int previous = -1;
    for (const Step& step : road) {
        const int index = log->indexOf(step.line, previous + 1);
        ASSERT_GT(index, previous) << step.line << " is missing or out of order";
        EXPECT_EQ(log->lines()[index].frame, step.frame) << step.line;
        previous = index;
    }
    EXPECT_EQ(log->count(engine::LogType::Error), 0);

    EXPECT_TRUE(BootController::bootstrapIsComplete());
    // The boot was counted for the player's segments and on the device.
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "0,1,0,0,0");
    EXPECT_EQ(engine::Preferences::getInt("bootCountOnDevice"), 1);
    EXPECT_EQ(engine::SceneManager::current()->activeScene()->name(), BootScenes::kDemo);
    EXPECT_EQ(MenuController::mainGroup(), "AdTestPanel");
    EXPECT_TRUE(MenuController::panelIsShowing("adtestpanel"));
    // The scene's script ran; analytics booted on the scene's signal.
    EXPECT_EQ(EnvironmentController::stringForKey("demo panel"), "adtestpanel");
    FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance();
    ASSERT_NE(analytics, nullptr);
    EXPECT_TRUE(analytics->ready());
    analytics->logEventMailingListClick("AdTestPanel");
    ASSERT_EQ(service->events().size(), 1u);
    EXPECT_EQ(service->events()[0].name, "GAMEPLAY_MAILING_LIST_CLICK");
    // The loading screen plays its exit and goes.
    EXPECT_TRUE(
        runUntil([] { return engine::findObjectOfType<BootLoadingPanel>() == nullptr; }, 60));
}

TEST_F(BootScenesTest, ThePickerOffersTheGameScenesAndStartsTheChosenOne) {
    boot({"-verboselogging", "yes"});
    ASSERT_TRUE(runPaced([this] { return log->count("[GameFlowController] finalBootStep") > 0; }));
    runFrames(1);

    EXPECT_EQ(EnvironmentController::stringForKey("gameSceneNameList"), "scenebootdemo");
    EXPECT_EQ(EnvironmentController::stringForKey("productName"), "arcade");
    ASSERT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    auto* picker = engine::findObjectOfType<GamePickerPanel>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->buttons.size(), 1u);
    EXPECT_EQ(picker->buttons[0]->nameLabel->text(), "scenebootdemo");
    EXPECT_FALSE(playtimeBegan());

    // The framework's sound is booted; the picker's buttons click.
    ASSERT_NE(SoundController::instance(), nullptr);
    EXPECT_EQ(SoundController::instance()->effectSources.size(), 10u);
    picker->buttons[0]->getComponent<engine::Button>()->onClick().invoke();
    EXPECT_EQ(SoundController::instance()->eventPlayingCount("ui_button_press"), 1);
    ASSERT_TRUE(runUntil([this] { return playtimeBegan(); }, 30));
    EXPECT_FALSE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_TRUE(MenuController::panelIsShowing("AdTestPanel"));
    EXPECT_EQ(log->count("observed SceneBootDidCompleteNotification"), 1);
}

TEST_F(BootScenesTest, WithoutVerboseLoggingBootIsSilentButComplete) {
    boot({});
    ASSERT_TRUE(
        runPaced([this] { return log->count("observed BootstrapDidCompleteNotification") > 0; }));
    runFrames(2);
    EXPECT_EQ(log->count("[BOOT]"), 0);
    EXPECT_EQ(log->count("[GameFlowController]"), 0);
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
}

}  // namespace
