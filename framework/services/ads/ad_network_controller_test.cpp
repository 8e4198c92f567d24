/*
 * Drives the rewarded video flow end to end against a fake advertising service, with real menu
 * panels and simulated frames. The fixture records each payout, each onFail call and the watched
 * notifications in order, so a test can check what happened, in which sequence and how many times.
 * Tests steer the flow through the internet flag, the environment values and the fake's result,
 * then advance frames to let the one-second polling and the boot delay run. The last test swaps in
 * the local service to look at the loading of placements.
 */
#include "framework/services/ads/ad_network_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/ad_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "testing/framework/state_test_support.h"

namespace {

const std::vector<std::string> kNotifications = {
    "AnalyticEvent_AdOfferAccepted", "AnalyticEvent_AdStarted", "AnalyticEvent_AdCompleted",
    "AnalyticEvent_AdSkipped",       "AnalyticEvent_AdFailed",  "SoundEvent_AdWillBegin",
    "SoundEvent_AdDidComplete"};

// A menu with a main panel, the wait panel and the error panel, the fake advertising
// service, the saved state and the internet check's answer.
class AdFlowTest : public GameStateTest {
  protected:
    void SetUp() override {
        GameStateTest::SetUp();
        // The old controller is dropped before the fake is installed, so the controller and
        // wrapper made next come into being with the fake already in place.
        AdNetworkController::resetClassState();
        ads = std::make_shared<engine::FakeAdService>();
        engine::AdService::install(ads);
        log = std::make_unique<FrameLogRecorder>();
        // Several tests count plain log lines to see how often the gate was asked, so every level
        // has to be recorded.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        bootController();
        createObject("Helpers")->addComponent<AnimationHelper>();
        engine::GameObject* ui = createObject("MenuCanvas");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        auto* menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        makePanel(ui, "MainMenu", false);
        makePanel(ui, "PleaseWait", true);
        engine::GameObject* error = makePanel(ui, "UtilityErrorPanel", true);
        errorPanel = error->addComponent<UtilityErrorPanel>();
        errorPanel->description = createObject("Text", error)->addComponent<engine::Text>();
        menu->bootstrap();
        MenuController::showUI("MainMenu");
        runFrames(1);

        // The value is the first argument and the key the second. The amount of 20 is what the
        // tests expect to be paid, and the wait of 3 seconds gives four polls.
        EnvironmentController::addEnvironmentValueForKey("20",
                                                         "default rewarded video reward amount");
        EnvironmentController::addEnvironmentValueForKey("3", "how long to wait for ad");
        // Reachable internet and a ready video make the immediate route the default; tests of the
        // wait switch the internet off themselves.
        InternetReachability::internetIsAvailable = true;
        ads->setReady(true);
        auto* owner = createObject("Recorder");
        for (const std::string& name : kNotifications) {
            NotificationServer::instance().addObserver(
                owner, name, [this, name](const engine::Value& v) {
                    // An event with a placement is stored as "name:placement", one without a
                    // value, such as the sound events, as the bare name.
                    posted.push_back(name + (v.isNone() ? "" : ":" + v.as<std::string>()));
                });
        }
    }
    void TearDown() override {
        log.reset();
        // The controller and its wrapper go before the service is uninstalled, so neither outlives
        // the service it was used with.
        AdNetworkController::resetClassState();
        engine::AdService::install(nullptr);
        GameStateTest::TearDown();
    }

    // The panel is a child of the canvas object and gets its modal flag from the caller: the wait
    // and error panels are modal, the main menu is not.
    engine::GameObject* makePanel(engine::GameObject* ui, const char* name, bool modal) {
        engine::GameObject* o = createObject(name, ui);
        o->addComponent<engine::RectTransform>();
        o->addComponent<PanelMover>()->panelIsModal = modal;
        return o;
    }

    // Both callbacks only record, so a test can tell a payout from a failure and catch one that
    // runs twice.
    void request() {
        AdNetworkController::showContinueRewardVideo(
            [this] { ++fails; }, [this](int reward) { rewards.push_back(reward); });
    }
    void tapErrorPanel() {
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on to its
        // own checks of the fail count.
        ASSERT_TRUE(MenuController::panelIsShowing("UtilityErrorPanel"));
        errorPanel->panelDidTap();
        runFrames(1);
    }
    std::string errorText() const { return errorPanel->description->text(); }

    std::shared_ptr<engine::FakeAdService> ads;
    std::unique_ptr<FrameLogRecorder> log;
    UtilityErrorPanel* errorPanel = nullptr;
    // One list for all the watched events, which is what lets the tests compare their order and
    // not just their presence.
    std::vector<std::string> posted;
    std::vector<int> rewards;
    int fails = 0;
};

TEST_F(AdFlowTest, AReadyVideoPaysItsRewardWithoutTheWaitPanel) {
    // No frames are run before the checks: the fake completes inside the show call, so the whole
    // flow is over when request() returns.
    request();
    EXPECT_EQ(rewards, std::vector<int>{20});
    EXPECT_EQ(fails, 0);
    EXPECT_FALSE(MenuController::panelIsShowing("PleaseWait"));
    // The full comparison also proves absence: no skip or failure event may appear beside the
    // expected four.
    EXPECT_EQ(posted,
              (std::vector<std::string>{
                  "AnalyticEvent_AdOfferAccepted:continueRv", "SoundEvent_AdWillBegin",
                  "AnalyticEvent_AdStarted:continueRv", "AnalyticEvent_AdCompleted:continueRv"}));
    EXPECT_EQ(ads->shows(), std::vector<std::string>{"continueRv"});
    EXPECT_FALSE(AdNetworkController::instance().requestUnderWay());
    // The single line shows that the gate was asked once and answered from its desktop branch,
    // which is why the video plays although the network was never started here.
    EXPECT_EQ(log->count("[AdNetworkController] isVideoAvailable : Running in Desktop build"), 1);
}

TEST_F(AdFlowTest, AVideoThatBecomesReadyDuringTheWaitIsShownAfterTheWaitPanel) {
    InternetReachability::internetIsAvailable = false;
    request();
    runFrames(1);
    EXPECT_TRUE(MenuController::panelIsShowing("PleaseWait"));
    // The first False comes from the gate inside request(), the second from the first poll a
    // second later. Waiting for both proves that polling has begun before the internet returns. At
    // 60 frames a second, 120 frames allow two seconds.
    EXPECT_TRUE(
        runUntil([this] { return log->count("checking internet reachability:False") == 2; }, 120));
    InternetReachability::internetIsAvailable = true;
    // The next poll finds the video available, so the payout arrives within about a second.
    EXPECT_TRUE(runUntil([this] { return !rewards.empty(); }, 120));
    runFrames(1);
    EXPECT_EQ(rewards, std::vector<int>{20});
    EXPECT_FALSE(MenuController::panelIsShowing("PleaseWait"));
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_EQ(posted.back(), "AnalyticEvent_AdCompleted:continueRv");
}

TEST_F(AdFlowTest, AWaitThatRunsOutShowsTheUnavailablePanelAndFailsOnTheTap) {
    InternetReachability::internetIsAvailable = false;
    request();
    // A timeout of 3 checks at 1, 2, 3 and 4 seconds, then gives up.
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("UtilityErrorPanel"); }, 600));
    EXPECT_EQ(log->count("checking internet reachability:False"), 5);  // the gate, then 4 checks
    EXPECT_FALSE(MenuController::panelIsShowing("PleaseWait"));
    EXPECT_EQ(errorText(), "video_ad_not_available");
    // The panel is up but the caller has not been told yet; onFail is tied to the tap, as the
    // count of 1 after it shows.
    EXPECT_EQ(fails, 0);
    tapErrorPanel();
    EXPECT_EQ(fails, 1);
    // No AdStarted or sound event is in the list, since a wait that runs out never reaches
    // showVideoAd.
    EXPECT_EQ(posted, (std::vector<std::string>{"AnalyticEvent_AdOfferAccepted:continueRv",
                                                "AnalyticEvent_AdFailed:continueRv"}));
    EXPECT_TRUE(ads->shows().empty());
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
}

TEST_F(AdFlowTest, SkippedOrFailedVideosShowTheSkippedPanelAndLeaveThePlayersPanel) {
    for (engine::AdShowResult result :
         {engine::AdShowResult::Skipped, engine::AdShowResult::Failed}) {
        SCOPED_TRACE(std::string(engine::adShowResultName(result)));
        // The events and the fail count start afresh for each result; rewards is left alone
        // because it has to stay empty through both rounds.
        posted.clear();
        fails = 0;
        ads->setResult(result);
        request();
        runFrames(1);
        EXPECT_TRUE(rewards.empty());
        EXPECT_EQ(posted.back(), "AnalyticEvent_AdSkipped:continueRv");
        EXPECT_EQ(errorText(), "video_ad_skipped");
        // No wait panel was shown, so nothing was popped: the main panel is under the error.
        EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
        EXPECT_EQ(fails, 0);
        tapErrorPanel();
        EXPECT_EQ(fails, 1);
        EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
        // Reading with a default of -1 tells a missing entry from a saved time of 0, so this
        // proves that a skip writes no time.
        EXPECT_EQ(GameStateController::playerFloatForKey("LastVideoAd", -1.0f), -1.0f);
    }
}

TEST_F(AdFlowTest, ASecondRequestWhileOneShowsIsRefusedAndEachCompletionRunsOnce) {
    // The fake now holds the video open, which keeps the first request under way while the second
    // one arrives.
    ads->setCompletesAtOnce(false);
    request();
    int secondRewards = 0;
    int secondFails = 0;
    AdNetworkController::showDoubleCollectableRewardVideo(
        [&secondFails] { ++secondFails; }, [&secondRewards](int) { ++secondRewards; });
    // The refusal runs inside the call, so no frame is needed before this check.
    EXPECT_EQ(secondFails, 1);
    EXPECT_EQ(log->count("A rewarded video is already under way; 'doubleCollectableRv' is refused"),
              1);
    ads->completeShow();
    // Completing a second time must not pay again, so rewards still holds a single 20 below.
    ads->completeShow();
    EXPECT_EQ(rewards, std::vector<int>{20});
    EXPECT_EQ(secondRewards, 0);
    EXPECT_EQ(fails, 0);
    // Over: the next request goes ahead.
    ads->setCompletesAtOnce(true);
    // This succeeds only if the result callback released the under-way flag.
    request();
    EXPECT_EQ(rewards, (std::vector<int>{20, 20}));
}

TEST_F(AdFlowTest, ANegativeOrZeroRewardIsASkip) {
    // Both amounts must take the same branch, because the result callback treats a reward of 0 or
    // less as a skip.
    for (const char* amount : {"-5", "0"}) {
        SCOPED_TRACE(amount);
        EnvironmentController::addEnvironmentValueForKey(amount,
                                                         "default rewarded video reward amount");
        request();
        runFrames(1);
        EXPECT_TRUE(rewards.empty());
        EXPECT_EQ(posted.back(), "AnalyticEvent_AdSkipped:continueRv");
        // The tap closes the error panel so that the second amount starts from the main menu
        // again.
        tapErrorPanel();
    }
    // Only -5 is below 0, so the two rounds together log the line once.
    EXPECT_EQ(log->count("a reward below 0 pays 0"), 1);
}

TEST_F(AdFlowTest, InterstitialsCompleteAtOnceAndBannersAreNeverShown) {
    std::vector<bool> results;
    AdNetworkController::showDefaultInterstitial(
        [&results](bool shown) { results.push_back(shown); });
    // An empty callback has to be accepted; the single entry in results comes from the call before
    // it.
    AdNetworkController::showDefaultInterstitial(nullptr);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(ads->shows().empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(AdNetworkController::shouldShowBannerAd());
    // Called directly, because a request for an interstitial completes without passing through
    // this method.
    AdNetworkController::instance().interstitialDidComplete(true);
    EXPECT_EQ(posted, std::vector<std::string>{"SoundEvent_AdDidComplete"});
    EXPECT_EQ(AdNetworkController::adPlacementsAll(),
              (std::vector<std::string>{"doubleCollectableRv", "preGameInterstitial", "continueRv",
                                        "interstitial"}));
}

TEST_F(AdFlowTest, TheBootStartsTheNetworkTenSecondsLaterUnlessAdsAreDisabled) {
    EnvironmentController::addEnvironmentValueForKey("game-42", "adNetworkGameID");
    AdNetworkController& controller = AdNetworkController::instance();
    controller.bootstrap();
    // Nine seconds at 60 frames a second fall short of the ten-second delay; the next check then
    // allows two more seconds for the start.
    runFrames(60 * 9);
    EXPECT_FALSE(controller.hasAdNetworkStarted);
    ASSERT_TRUE(runUntil([&controller] { return controller.hasAdNetworkStarted; }, 120));
    EXPECT_EQ(ads->gameIds(), std::vector<std::string>{"game-42"});

    // The reference named controller is invalid from here on, so the rest of the test calls
    // instance() again.
    AdNetworkController::resetClassState();
    EnvironmentController::addEnvironmentValueForKey("yes", "disableAds");
    engine::ConsoleCapture capture;
    AdNetworkController::instance().bootstrap();
    // Eleven seconds go past the delay, so a start that had been scheduled after all would show.
    runFrames(60 * 11);
    EXPECT_FALSE(AdNetworkController::instance().hasAdNetworkStarted);
    EXPECT_TRUE(capture.contains("[AdNetworkController] AD NETWORK DISABLED RUNNING IN DEMO MODE"));
}

// The local stand-in loads every placement when the network starts, so that the first
// offer of a video, some seconds later, finds it ready rather than only starting its load.
TEST_F(AdFlowTest, EveryPlacementLoadsWhenTheNetworkStarts) {
    engine::LocalAdSettings settings;
    // Loading takes two seconds here, so a placement can be Ready only after its load was
    // requested and time has passed.
    settings.loadSeconds = 2.0;
    auto local = std::make_shared<engine::LocalAdService>(settings);
    engine::AdService::install(local);
    AdNetworkController& controller = AdNetworkController::instance();
    controller.bootstrap();
    // The limit of eleven seconds covers the ten-second start delay with a second to spare.
    ASSERT_TRUE(runUntil([&controller] { return controller.hasAdNetworkStarted; }, 60 * 11));
    // 121 frames are one more than the two seconds of loading, counted from the frame in which the
    // start was seen.
    runFrames(60 * 2 + 1);
    // No video has been requested, so a Ready state can come only from the loads made at the
    // start; the interstitial placements are included.
    for (const std::string& placement : AdNetworkController::adPlacementsAll()) {
        SCOPED_TRACE(placement);
        EXPECT_EQ(local->placementState(placement), engine::AdPlacementState::Ready);
    }
}

}  // namespace
