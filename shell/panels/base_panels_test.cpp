/*
 * Drives the standard panels in a live menu scene with fake ad and analytics services, and checks
 * what presses, board resets and notifications lead to. Presses go through buttons bound by name,
 * so a call passes the message table and lands in the most-derived virtual operation, as it does
 * in a scene. Results are read from recorded events, ads shown, the stored coin total, visible
 * panels and counted log lines. Those records build up during a test, so later checks compare with
 * an earlier count or expect a running total. Menu checks come after a few frames, which give a
 * requested panel change time to happen.
 */
#include "shell/panels/base_panels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/ad_service.h"
#include "engine/platform/analytics_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "testing/framework/state_test_support.h"

namespace {

// A game's main menu that counts the presses reaching its own override.
class CountingMainMenu : public MainMenu {
    ENGINE_COMPONENT(, CountingMainMenu)

  public:
    int plays = 0;
    // The base runs first and the count rises whether or not its guard let the press through.
    // `plays` therefore counts presses that arrived, not rounds started: two quick presses give 2
    // here but a single round-start event.
    void PlayButtonWasPressed() override {
        MainMenu::PlayButtonWasPressed();
        ++plays;
    }
};

// A game's game-over panel that counts the continues reaching its override.
class CountingGameOver : public GameOver {
    ENGINE_COMPONENT(, CountingGameOver)

  public:
    int continues = 0;
    // Reached when a continue video has paid, not by the press itself: the test without a video
    // presses Continue and still expects 0.
    void ContinueAdWasCompleted(int amount) override {
        GameOver::ContinueAdWasCompleted(amount);
        ++continues;
    }
};

// A score display whose override of the notification operation is what is reached.
class DoublingScoreDisplay : public ScoreDisplay {
    ENGINE_COMPONENT(, DoublingScoreDisplay)

  public:
    // Boxes twice the score and hands it to the base, so a posted 21 reads "42" on the label. Had
    // the notification reached the base operation directly, the label would read "21".
    void ScoreChanged(const engine::Value& note) override {
        ScoreDisplay::ScoreChanged(engine::Value(note.as<int>() * 2));
    }
};

// A menu with the game's panels, the wait and error panels, the fake advertising and
// analytics services, the saved state and the game's storage.
class BasePanelsTest : public GameStateTest {
  protected:
    void SetUp() override {
        GameStateTest::SetUp();
        AdNetworkController::resetClassState();
        ads = std::make_shared<engine::FakeAdService>();
        engine::AdService::install(ads);
        // These switches are set before the analytics catalogue is booted further down, so they
        // are already in place when it starts.
        for (const char* key : {"sendAnalytics", "enable analytics", "enable analytics service"})
            EnvironmentController::addEnvironmentValueForKey("yes", key);
        analytics = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(analytics);
        log = std::make_unique<FrameLogRecorder>();
        // Some tests count log lines by their text, so every level has to get through to the
        // recorder.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        bootController();
        createObject("Helpers")->addComponent<AnimationHelper>();
        auto* catalogue = createObject("Analytics")->addComponent<FernlotAnalyticsController>();
        catalogue->bootstrap([] {});
        NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
        storage = createObject("Progress")->addComponent<GameSpecificStorage>();

        engine::GameObject* ui = createObject("MenuCanvas");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        auto* menuController = ui->addComponent<MenuController>();
        menuController->panelHelper = ui->addComponent<PanelHelper>();
        menu = makePanel(ui, "MainMenu", false)->addComponent<CountingMainMenu>();
        gameOverObject = makePanel(ui, "GameOver", false);
        gameOver = gameOverObject->addComponent<CountingGameOver>();
        // The banners and score labels are wired by hand, as scene data would be; the doubler test
        // later reads the active state of these same four banners.
        for (auto* banner : {&gameOver->coinDoublerBanner, &gameOver->continueBanner,
                             &gameOver->signupForMailingListBanner, &gameOver->moreGamesBanner})
            *banner = createObject("Banner", gameOverObject);
        gameOver->yourScoreText =
            createObject("Score", gameOverObject)->addComponent<engine::Text>();
        gameOver->highestScoreText =
            createObject("Best", gameOverObject)->addComponent<engine::Text>();
        makePanel(ui, "OptionsMenu", false);
        makePanel(ui, "CollectionPanel", false);
        makePanel(ui, "PleaseWait", true);
        engine::GameObject* error = makePanel(ui, "UtilityErrorPanel", true);
        errorPanel = error->addComponent<UtilityErrorPanel>();
        errorPanel->description = createObject("Text", error)->addComponent<engine::Text>();
        menuController->bootstrap();
        MenuController::showUI("MainMenu");
        runFrames(2);

        // The reward of 20 differs from the 40 playthrough coins used by the doubler test, so
        // paying the configured reward instead of doubling would show as 120 coins and not 140.
        EnvironmentController::addEnvironmentValueForKey("20",
                                                         "default rewarded video reward amount");
        EnvironmentController::addEnvironmentValueForKey("3", "how long to wait for ad");
        InternetReachability::internetIsAvailable = true;
        // Videos are available by default; a test that needs none to be ready switches this off
        // itself.
        ads->setReady(true);
    }
    void TearDown() override {
        // The ad controller's state belongs to the class and the installed services are global, so
        // both outlive the objects of one test. Clearing them keeps ads and events from leaking
        // into the next test.
        log.reset();
        AdNetworkController::resetClassState();
        engine::AdService::install(nullptr);
        engine::AnalyticsService::install(nullptr);
        GameStateTest::TearDown();
    }

    engine::GameObject* makePanel(engine::GameObject* ui, const char* name, bool modal) {
        engine::GameObject* o = createObject(name, ui);
        o->addComponent<engine::RectTransform>();
        o->addComponent<PanelMover>()->panelIsModal = modal;
        return o;
    }
    // A button under `owner` bound by name to `operation` of `target`, pressed `times`.
    void press(engine::Component* target, const char* operation, int times = 1) {
        // Each call makes a fresh button, so a press that is ignored was stopped by the target's
        // own guard and not by anything the button remembers. The presses follow each other with
        // no frame in between, which is how a double tap is imitated.
        auto* button =
            createObject(operation, target->gameObject())->addComponent<engine::Button>();
        button->onClick().addListener(engine::Ref<engine::Component>(target), operation);
        for (int i = 0; i < times; ++i) button->onClick().invoke();
    }
    // Counts since the fixture was set up, not since the last check; a test that repeats a step
    // subtracts an earlier count.
    int events(std::string_view name) const {
        int n = 0;
        for (const auto& e : analytics->events()) n += e.name == name ? 1 : 0;
        return n;
    }
    void showGameOver() {
        MenuController::hideUI("MainMenu");
        // The boxed 7 is the panel's context and is expected to come out as the score text "7".
        MenuController::showUI("GameOver", engine::Value(7));
        runFrames(2);
    }
    void tapErrorPanel() {
        // A failed ASSERT leaves only this helper; the calling test still runs on.
        ASSERT_TRUE(MenuController::panelIsShowing("UtilityErrorPanel"));
        errorPanel->panelDidTap();
        runFrames(1);
    }

    // Ownership is shared with the installed service, so a test can go on changing the fake's
    // answers and reading its records after installation.
    std::shared_ptr<engine::FakeAdService> ads;
    std::shared_ptr<engine::FakeAnalyticsService> analytics;
    std::unique_ptr<FrameLogRecorder> log;
    // These point to components owned by their game objects, so they are valid only while the
    // fixture's scene exists.
    GameSpecificStorage* storage = nullptr;
    CountingMainMenu* menu = nullptr;
    engine::GameObject* gameOverObject = nullptr;
    CountingGameOver* gameOver = nullptr;
    UtilityErrorPanel* errorPanel = nullptr;
};

TEST_F(BasePanelsTest, ASceneBoundButtonReachesTheDerivedOverrideAndTheGuardHoldsUntilMoveIn) {
    press(menu, "PlayButtonWasPressed", 2);
    // Both presses reach the game's override; the base logs the round start once.
    EXPECT_EQ(menu->plays, 2);
    EXPECT_EQ(events(FernlotAnalyticsController::Event::ROUND_START), 1);
    // The guard set by Play is still up, so this share press must be dropped without an event.
    press(menu, "ShareButtonWasPressed");
    EXPECT_EQ(events(FernlotAnalyticsController::Event::SHARE_CLICK), 0);

    // The panel message reaches the base's move-in, which clears the guard.
    menu->gameObject()->sendMessage("panelWillMoveIn");
    // Share obeys the guard but does not set it: three presses give three events, and the
    // Collection press after them still navigates.
    press(menu, "ShareButtonWasPressed", 3);
    EXPECT_EQ(events(FernlotAnalyticsController::Event::SHARE_CLICK), 3);
    press(menu, "CollectionButtonWasPressed", 2);
    runFrames(2);
    EXPECT_TRUE(MenuController::panelIsShowing("CollectionPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("MainMenu"));
}

TEST_F(BasePanelsTest, TheInterstitialIsRequestedEveryIntervalGameOvers) {
    struct Case {
        const char* configured;  // nullptr: absent
        std::vector<int> requestedAt;
    };
    // An ad is expected at each step where the step number minus one is a multiple of the
    // interval: 2 gives 1, 3, 5, 7 and 4 gives 1, 5. An absent value, 0 and 1 all give the default
    // cadence of 3, hence 1, 4, 7. The absent case has to come first, because later cases leave
    // the key set.
    const std::vector<Case> cases = {{nullptr, {1, 4, 7}},
                                     {"0", {1, 4, 7}},
                                     {"1", {1, 4, 7}},
                                     {"2", {1, 3, 5, 7}},
                                     {"4", {1, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured ? c.configured : "absent");
        if (c.configured)
            EnvironmentController::addEnvironmentValueForKey(c.configured, "postGameAdInterval");
        // A new panel for each case starts with a step count of zero; reusing one would shift the
        // expected steps. The frame run afterwards lets the component start before its first step.
        engine::GameObject* host = createObject("GameOverCopy");
        auto* panel = host->addComponent<GameOver>();
        runFrames(1);
        std::vector<int> requested;
        // Earlier cases have already logged events of this kind, so only the difference belongs to
        // this case.
        const int eventsBefore = events(FernlotAnalyticsController::Event::INTERSTITIAL_POST_GAME);
        for (int step = 1; step <= 7; ++step) {
            const int before = log->count("[GameOver] Showing an ad now.");
            panel->PostResetBoard();
            if (log->count("[GameOver] Showing an ad now.") > before) requested.push_back(step);
            // Either way the main menu is shown.
            runFrames(2);
            EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
        }
        EXPECT_EQ(requested, c.requestedAt);
        EXPECT_EQ(events(FernlotAnalyticsController::Event::INTERSTITIAL_POST_GAME) - eventsBefore,
                  static_cast<int>(c.requestedAt.size()));
        engine::destroyImmediate(host);
    }
}

TEST_F(BasePanelsTest, ContinueWithAFinishedVideoReachesTheOverrideOnceForADoubleTap) {
    showGameOver();
    EXPECT_EQ(gameOver->yourScoreText->text(), "7");
    // The second tap arrives while the first offer still holds the guard, so one video is shown
    // and the override runs once.
    press(gameOver, "ContinueButtonWasPressed", 2);
    runFrames(2);
    EXPECT_EQ(gameOver->continues, 1);
    EXPECT_EQ(ads->shows(), std::vector<std::string>{"continueRv"});
    EXPECT_FALSE(MenuController::panelIsShowing("GameOver"));
}

TEST_F(BasePanelsTest, TheDoublerPaysOncePerPlaythroughAndHidesTheBanners) {
    storage->UpdateCoinCount(100);
    // The playthrough count is separate from the total, which stays at 100 until the doubling adds
    // 40 to make 140.
    storage->UpdateCoinCountThisPlaythrough(40);
    showGameOver();
    press(gameOver, "DoubleCoinsButtonWasPressed", 2);
    EXPECT_EQ(storage->CoinCount(), 140);
    EXPECT_EQ(ads->shows().size(), 1u);
    for (auto* banner : {&gameOver->coinDoublerBanner, &gameOver->continueBanner,
                         &gameOver->signupForMailingListBanner, &gameOver->moreGamesBanner})
        EXPECT_FALSE((*banner)->activeSelf());

    // The panel moves in again within the same playthrough: a second doubling adds nothing.
    gameOverObject->sendMessage("panelWillMoveIn");
    // Moving in cleared the press guard, so a second video does play. The payment is held back by
    // the per-playthrough flag instead, and the total stays at 140.
    press(gameOver, "DoubleCoinsButtonWasPressed");
    EXPECT_EQ(ads->shows().size(), 2u);
    EXPECT_EQ(storage->CoinCount(), 140);

    // After the board is reset a new playthrough may be doubled.
    gameOver->PostResetBoard();
    runFrames(2);
    showGameOver();
    press(gameOver, "DoubleCoinsButtonWasPressed");
    // The playthrough count still stands at 40 after the reset, so the new doubling takes 140 to
    // 180.
    EXPECT_EQ(storage->CoinCount(), 180);
}

TEST_F(BasePanelsTest, AVideoThatDoesNotPayShowsOneErrorPanelAndTheOfferCanBeRetried) {
    struct Case {
        const char* name;
        engine::AdShowResult result;
    };
    const std::vector<Case> cases = {{"skipped", engine::AdShowResult::Skipped},
                                     {"failed", engine::AdShowResult::Failed}};
    storage->UpdateCoinCountThisPlaythrough(40);
    showGameOver();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads->setResult(c.result);
        const int panelsBefore = log->count("moveInUI UtilityErrorPanel");
        // The second case presses the same offer again without a new move-in, so it works only if
        // the first unpaid video released the guard.
        press(gameOver, "DoubleCoinsButtonWasPressed");
        runFrames(2);
        EXPECT_EQ(log->count("moveInUI UtilityErrorPanel") - panelsBefore, 1);
        tapErrorPanel();
        runFrames(2);
        // Counted again after the tap, because closing the error panel must not bring up a second
        // one.
        EXPECT_EQ(log->count("moveInUI UtilityErrorPanel") - panelsBefore, 1);
        EXPECT_FALSE(MenuController::panelIsShowing("UtilityErrorPanel"));
        EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));
        EXPECT_EQ(storage->CoinCount(), 0);
        EXPECT_FALSE(gameOver->buttonWasPressed);
    }
    // No video at all: the wait runs out, one "not available" panel.
    ads->setReady(false);
    InternetReachability::internetIsAvailable = false;
    const int panelsBefore = log->count("moveInUI UtilityErrorPanel");
    press(gameOver, "ContinueButtonWasPressed");
    // The panel appears only after the wait for an ad has run out, so the test polls for up to 600
    // frames instead of running a fixed few.
    EXPECT_TRUE(runUntil([] { return MenuController::panelIsShowing("UtilityErrorPanel"); }, 600));
    tapErrorPanel();
    runFrames(2);
    EXPECT_EQ(log->count("moveInUI UtilityErrorPanel") - panelsBefore, 1);
    EXPECT_EQ(gameOver->continues, 0);
    EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));
}

TEST_F(BasePanelsTest, ScoreAndCoinLabelsFollowTheirNotifications) {
    // Set before the label exists, so the "12" below must come from the stored total when the
    // label starts and not from a notification.
    storage->UpdateCoinCount(12);
    engine::GameObject* labels = createObject("Labels");
    auto* coins = labels->addComponent<CoinCount>();
    coins->CoinCountText = createObject("Coins", labels)->addComponent<engine::Text>();
    auto* score = labels->addComponent<DoublingScoreDisplay>();
    score->ScoreText = createObject("Score", labels)->addComponent<engine::Text>();
    runFrames(1);
    EXPECT_EQ(coins->CoinCountText->text(), "12");

    storage->UpdateCoinCount(5);
    NotificationServer::instance().postNotification("ScoreUpdated", engine::Value(21));
    EXPECT_EQ(coins->CoinCountText->text(), "17");
    // The subclass's override is the one the notification reaches.
    EXPECT_EQ(score->ScoreText->text(), "42");

    // Both labels must stop observing when they are destroyed; an observer left behind would keep
    // the server tied to a component that is gone.
    engine::destroyImmediate(labels);
    EXPECT_EQ(NotificationServer::instance().observerCount("ScoreUpdated"), 0u);
    EXPECT_EQ(NotificationServer::instance().observerCount("CoinCountChanged"), 0u);
}

}  // namespace
