#include "games/scenebootdemo/scene_boot_demo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/analytics_service.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "shell/flow/game_picker_panel.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

// Boots the registered scenes as the application does: "Boot" loaded alone, frames
// stepped one by one. Notifications of the start-up road are written to the console as
// they arrive, so that they stand in the recorded log among the boot lines. The internet
// check and network time ask servers of the test on 127.0.0.1.
class BootScenesTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        service = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(service);
        log = std::make_unique<FrameLogRecorder>();
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    void boot(std::vector<std::string> flags) {
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        // The cross-promotion feed answers with no entries.
        testsupport::HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        for (std::string token :
             {std::string("-InternetCheckURL"), http.url("/"), std::string("-moreGamesProdHost"),
              feedHost, std::string("-CloudTimeNTPServer1"), std::string("127.0.0.1"),
              std::string("-CloudTimeNTPPort"), std::to_string(sntp.port())}) {
            flags.push_back(std::move(token));
        }
        BootScenes::registerScenes(
            scenes(), BootScenes::Options{std::move(flags), {SceneBootDemo::module()}});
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
        // Pre-configuration: remote settings, the saved state (ready a frame later), segments,
        // the achievements.
        {"[BOOT] Starting the boot chain", L + 1},
        {"[REMOTE SETTINGS] booting up", L + 1},
        {"[BOOT] PreConfig finished", L + 7},
        {"[CONFIGBOOTER] running config boot script...", L + 7},
        {"[BOOT] Config finished", L + 12},
        // Post-configuration: sound (done a frame later), network time, the internet check;
        // last in the chain, the deep-link item.
        {"[SoundController] Placing sources...", L + 12},
        {"[WEB] trying to load file at http://127.0.0.1:", L + 15},
        {"[InternetReachability] Network available", R},
        // Localisation: the language chosen, then set a frame later; the clocks; the
        // object factory; advertising.
        {"[LOCALIZATION BOOTER] Loading language...", R + 1},
        {"[LocalizationController] SET LANGUAGE: ", R + 2},
        // Completion passes (after the autotest bot's item, last of the post-configuration
        // chain): network time starts its first check; the language patch.
        {"[CloudTime] checkCloudTime", R + 18},
        {"[LOCALIZATION BOOTER] Loading patch...", R + 20},
        {"observed BootstrapDidCompleteNotification", R + 31},
        {"[BOOT] finalize", R + 31},
        {"[GameFlowController] gameStartAfterLoad", R + 31},
        {"[GameFlowController] finalBootStep", R + 32},
        {"[ApplicationPauseController] Application is resuming focus", R + 32},
        {"[TimeController] whileYouWereAway: 00:00:00", R + 32},
        {"[GameFlowController] Picking scene scenebootdemo", R + 32},
        // The demo scene loads and boots: analytics catalogue, panels, collection and the
        // challenge commands, script, signal.
        {"[SCENEBOOT] Starting the boot chain", R + 34},
        {"observed SceneScriptDidRun", R + 38},
        {"observed AnalyticsCanBootNotification", R + 38},
        {"[SCENEBOOT] boot finished", R + 43},
        {"observed SceneBootDidCompleteNotification", R + 43},
        {"LET THE GAMES BEGIN!", R + 43},
        // Play has begun: the deep-link item looks for a stored link.
        {"[DeepLinkController] Expecting URL scheme arcade", R + 43},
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
    EXPECT_EQ(engine::SceneManager::current()->activeScene()->name(), SceneBootDemo::kScene);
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

TEST_F(BootScenesTest, TheDemosFirstPanelOpensItsCollectionChallengesAndOptions) {
    boot({"-verboselogging", "yes", "-singleGameMode", "yes", "-singleGameModeScenes",
          "scenebootdemo"});
    ASSERT_TRUE(runPaced([this] { return playtimeBegan(); }));
    runFrames(40);
    ASSERT_TRUE(MenuController::panelIsShowing("AdTestPanel"));
    auto press = [this](const char* path) {
        engine::GameObject* panel = nullptr;
        for (PanelMover* mover : engine::findObjectsOfType<PanelMover>(true)) {
            if (mover->gameObject()->name() == "AdTestPanel") panel = mover->gameObject();
        }
        ASSERT_NE(panel, nullptr);
        engine::Transform* found = panel->transform()->find(path);
        ASSERT_NE(found, nullptr) << path;
        found->gameObject()->getComponent<engine::Button>()->onClick().invoke();
        runFrames(40);
    };
    CloseButton* shared = CloseButton::instance();
    ASSERT_NE(shared, nullptr);
    // Each opens over the first panel; the shared close button brings it back.
    for (const auto& [button, panel] : {std::pair{"CollectionButton", "CollectionPanel"},
                                        std::pair{"ChallengesButton", "ChallengesPanel"}}) {
        SCOPED_TRACE(panel);
        press(button);
        EXPECT_TRUE(MenuController::panelIsShowing(panel));
        EXPECT_TRUE(shared->closeButton->activeInHierarchy());
        shared->closeButtonWasPressed();
        runFrames(40);
        EXPECT_FALSE(MenuController::panelIsShowing(panel));
        EXPECT_TRUE(MenuController::panelIsShowing("AdTestPanel"));
    }
    // The pause icon in the corner opens the options; closing them comes back to the panel.
    ASSERT_TRUE(shared->pauseButton->activeInHierarchy());
    shared->optionsButtonWasPressed();
    runFrames(40);
    EXPECT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    engine::findObjectOfType<OptionsPanel>()->closeWasPressed();
    runFrames(40);
    EXPECT_FALSE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_TRUE(MenuController::panelIsShowing("AdTestPanel"));
    EXPECT_TRUE(shared->pauseButton->activeInHierarchy());
    EXPECT_EQ(log->count("Cannot find UI"), 0);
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

// The picker's button pressed as a person would: a mouse press and release on it, through
// the input path the window's events take, with the renderer drawing every frame.
TEST_F(BootScenesTest, ClickingThePickerButtonStartsItsGame) {
    engine::Screen::setSize(540, 960);
    engine::RenderSystem renderer(std::make_unique<engine::NullRenderBackend>());
    boot({"-verboselogging", "yes"});
    ASSERT_TRUE(runPaced([this] { return log->count("[GameFlowController] finalBootStep") > 0; }));
    // The loading screen covers the picker (and takes the pointer) until it has gone.
    ASSERT_TRUE(
        runUntil([] { return engine::findObjectOfType<BootLoadingPanel>() == nullptr; }, 60));
    auto* picker = engine::findObjectOfType<GamePickerPanel>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->buttons.size(), 1u);
    // Overlay canvas: world space is screen pixels.
    const auto corners = picker->buttons[0]->getComponent<engine::RectTransform>()->worldCorners();
    const engine::Vector2 centre((corners[0].x + corners[2].x) * 0.5f,
                                 (corners[0].y + corners[2].y) * 0.5f);
    // The one button of the list: centred across, in the top row under the title bar (the
    // canvas scale is 0.5).
    EXPECT_NEAR(centre.x, 270.0f, 0.5f);
    EXPECT_NEAR(centre.y,
                960.0f - (BootScenes::kPickerListTop + BootScenes::kButtonHeight * 0.5f) * 0.5f,
                0.5f);
    EXPECT_GT(renderer.lastFrameStats().drawCalls, 0);

    // Pressed on the button, released beside it: no click.
    engine::Input::queueEvent(engine::InputEvent::mouseDown(centre));
    engine::Input::queueEvent(engine::InputEvent::mouseMove(engine::Vector2(centre.x, 100.0f)));
    engine::Input::queueEvent(engine::InputEvent::mouseUp(engine::Vector2(centre.x, 100.0f)));
    runFrames(5);
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_EQ(log->count("Picking scene"), 0);

    engine::Input::queueEvent(engine::InputEvent::mouseDown(centre));
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::mouseUp(centre));
    ASSERT_TRUE(runUntil([this] { return playtimeBegan(); }, 60));
    EXPECT_EQ(engine::SceneManager::current()->activeScene()->name(), SceneBootDemo::kScene);
    EXPECT_TRUE(MenuController::panelIsShowing("AdTestPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("GamePickerPanel"));
}

TEST_F(BootScenesTest, WithoutVerboseLoggingBootIsSilentButComplete) {
    boot({});
    ASSERT_TRUE(
        runPaced([this] { return log->count("observed BootstrapDidCompleteNotification") > 0; }));
    runFrames(2);
    EXPECT_EQ(log->count("[BOOT]"), 0);
    EXPECT_EQ(log->count("[GameFlowController]"), 0);
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    // The boot scene's level: the framework's warnings and errors reach the console.
    log->clear();
    ZDebug::Log("an info line");
    ZDebug::LogBlue("a coloured line");
    ZDebug::LogWarning("a warning");
    ZDebug::LogError("an error");
    ASSERT_EQ(log->lines().size(), 2u);
    EXPECT_EQ(log->lines()[0].type, engine::LogType::Warning);
    EXPECT_EQ(log->lines()[1].type, engine::LogType::Error);
}

TEST_F(BootScenesTest, TheRunsLogLevelReplacesTheBootScenesOwn) {
    BootScenes::Options options;
    options.games = {SceneBootDemo::module()};
    options.logLevel = ZDebug::LogLevel::ErrorOnly;
    BootScenes::registerScenes(scenes(), options);
    scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
    runFrames(1);
    ZDebug::LogWarning("a warning");
    ZDebug::LogError("an error");
    EXPECT_EQ(log->count("a warning"), 0);
    EXPECT_EQ(log->count("an error"), 1);
}

// With the internet check and the time server both failing, the boot completes with one
// warning for each and no error line.
TEST_F(BootScenesTest, AnOfflineBootShowsOneWarningForEachUnreachableServiceAndNoError) {
    // Lines arrive from network-time threads too: this test keeps its own locked log.
    struct LockedLog {
        std::mutex mutex;
        std::vector<std::pair<engine::LogType, std::string>> lines;
        int count(engine::LogType type, std::string_view fragment) {
            std::lock_guard lock(mutex);
            int n = 0;
            for (const auto& [t, text] : lines)
                n += t == type && text.find(fragment) != std::string::npos;
            return n;
        }
    };
    auto lines = std::make_shared<LockedLog>();
    const engine::Console::Sink previous = engine::Console::sink();
    engine::Console::setSink([lines](engine::LogType type, std::string_view text) {
        std::lock_guard lock(lines->mutex);
        lines->lines.emplace_back(type, std::string(text));
    });
    sntp.setReply(testsupport::SntpTestServer::Reply::Short);
    boot({"-InternetCheckURL", http.url("/nothing-here")});
    // One time server: an attempt at once and one more two seconds later, then nothing.
    ASSERT_TRUE(runPaced(
        [&] { return lines->count(engine::LogType::Info, "[CloudTime] NtpImpl() failed") == 1; },
        1200));
    runFrames(120);
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_EQ(lines->count(engine::LogType::Warning, "[InternetReachability] Network unreachable"),
              1);
    EXPECT_EQ(lines->count(engine::LogType::Warning, "[CloudTime] NtpImpl() failed"), 1);
    EXPECT_EQ(lines->count(engine::LogType::Error, ""), 0);
    EXPECT_EQ(lines->count(engine::LogType::Warning, ""), 2);
    engine::Console::setSink(previous);
}

}  // namespace
