/*
 * Drives the analytics controller against a fake provider and a log recorder, and checks what
 * reaches each of them. The fixture turns the settings on and installs the fake before creating
 * the controller, and a test then boots the controller and posts the scene's notification, after
 * which events are expected to flow. The single-event tests cover how a caller's map is merged and
 * reused, how the shared instance is looked up, and when pausing and quitting flush. The rest is
 * driven by one table with a row per event, which is replayed both with analytics running and
 * before the signal. The fake adds up its events and flushes over a whole test, so checks compare
 * with an earlier count or expect a running total.
 */
#include "framework/services/analytics/fernlot_analytics_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

// Gives each test a fresh fake provider, log recorder and controller. The controller is created
// but not booted here, so a test can change settings or check the state before boot, and must run
// the boot steps itself.
class FernlotAnalyticsControllerTest : public FrameworkFixture {
  protected:
    // The base fixture goes first because creating the object below needs its engine. The settings
    // and the provider are in place before any test can boot the controller.
    void SetUp() override {
        FrameworkFixture::SetUp();
        // All three switches start as "yes", so analytics is on by default. A test that needs one
        // off writes "no" to the same key before it boots the controller again.
        for (const char* key : {"sendAnalytics", "enable analytics", "enable analytics service"}) {
            EnvironmentController::addEnvironmentValueForKey("yes", key);
        }
        // The test keeps its own reference to the fake after installing it, so it can read the
        // recorded events and flushes directly without going through the controller.
        service = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(service);
        log = std::make_unique<FrameLogRecorder>();
        // The tests count console lines exactly, so the level must let all of them through. A
        // stricter level could drop lines and make the counts fail although the events were sent.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // Created last, so that the recorder is already listening when the component comes to
        // life. Nothing has booted it yet.
        catalogue = createObject("Analytics")->addComponent<FernlotAnalyticsController>();
    }
    void TearDown() override {
        // The recorder is released before the base fixture is torn down, so it does not outlive
        // the environment it was created in.
        log.reset();
        FrameworkFixture::TearDown();
    }

    // The boot item's pass, then the scene's signal.
    void bootAndSignal() {
        // The flag is captured by reference and checked right after the call, so the boot pass has
        // to report completion before it returns. A completion delivered on a later frame would
        // fail here.
        bool completed = false;
        catalogue->bootstrap([&completed] { completed = true; });
        // A failed ASSERT leaves only this helper, which is why it returns void. The signal is
        // then not posted and the calling test carries on with a controller that never became
        // ready.
        ASSERT_TRUE(completed);
        NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
    }

    // Shared with the installed service, so the recorded events stay readable for as long as the
    // test runs.
    std::shared_ptr<engine::FakeAnalyticsService> service;
    // Not owned: the component belongs to its game object. Once that object is destroyed, the
    // pointer must not be used again.
    FernlotAnalyticsController* catalogue = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

// Separates the two halves of the start: completing the boot pass does not make the controller
// ready, the notification does. The boot steps are written out here instead of using the helper so
// that the state between them can be checked.
TEST_F(FernlotAnalyticsControllerTest, NothingIsSentBeforeTheScenesSignal) {
    bool completed = false;
    catalogue->bootstrap([&completed] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_FALSE(catalogue->ready());
    // An event logged in the gap is expected to leave no trace, neither at the provider nor on the
    // console.
    catalogue->logEventMailingListClick("MainMenu");
    EXPECT_TRUE(service->events().empty());
    EXPECT_TRUE(log->lines().empty());

    NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
    // Readiness is checked with no frame run in between, so the observer must do its work while
    // the notification is being posted.
    EXPECT_TRUE(catalogue->ready());
    // Later signals find no observer.
    EXPECT_EQ(NotificationServer::instance().observerCount("AnalyticsCanBootNotification"), 0u);
}

// Follows one event from the call to the provider: the argument ends up under the key
// button_location and is the sole entry, and one console line is written.
TEST_F(FernlotAnalyticsControllerTest, TheMailingListClickCarriesTheButtonLocation) {
    bootAndSignal();
    catalogue->logEventMailingListClick("OptionsPanel");
    // This has to be an ASSERT, because the next line indexes the first event and would read past
    // the end if nothing had been sent.
    ASSERT_EQ(service->events().size(), 1u);
    const auto& sent = service->events()[0];
    EXPECT_EQ(sent.name, "GAMEPLAY_MAILING_LIST_CLICK");
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data.find("button_location")->as<std::string>(), "OptionsPanel");
    EXPECT_EQ(log->count("[FernlotAnalyticsController] Mailing list button click"), 1);
}

// Shows that the controller adopts the map it is given instead of copying from it. The map goes in
// as button_location=stale, level=3 and is sent as button_location=MainMenu, level=3. The
// following call passes no map and sends button_location=ConfirmationPanel alone.
TEST_F(FernlotAnalyticsControllerTest, ACallersMapBecomesTheWorkingDictionary) {
    bootAndSignal();
    auto extra = std::make_shared<engine::AnalyticsEventData>();
    extra->set("button_location", "stale");
    extra->set("level", "3");
    catalogue->logEventMailingListClick("MainMenu", extra);
    catalogue->logEventMailingListClick("ConfirmationPanel");

    ASSERT_EQ(service->events().size(), 2u);
    const auto& first = service->events()[0];
    // The source is compared by address, to prove it is the caller's object. The data is checked
    // separately and still holds the first event's values although that object has since been
    // emptied, so the fake must keep its own copy.
    EXPECT_EQ(first.source, extra.get());
    EXPECT_EQ(first.data.find("button_location")->as<std::string>(),
              "MainMenu");  // the event's own key wins
    EXPECT_EQ(first.data.find("level")->as<std::string>(), "3");
    // The next event without a map reuses the same object, emptied first.
    const auto& second = service->events()[1];
    EXPECT_EQ(second.source, extra.get());
    EXPECT_EQ(second.data.size(), 1u);
    // Comparing the shared pointers shows that the controller still holds the caller's map after
    // both events. A caller that keeps its map will therefore see later events change it.
    EXPECT_EQ(catalogue->analyticsDictCache, extra);
}

// Walks the lookup through its three states: found, gone and found again. A destroyed component
// must not be returned from the cache, and a failed lookup must not be remembered, or the
// replacement would stay invisible.
TEST_F(FernlotAnalyticsControllerTest, TheInstanceIsFoundCachedAndLookedForAgain) {
    EXPECT_EQ(FernlotAnalyticsController::instance(), catalogue);
    // The immediate form is needed because the lookup follows in the same frame. From here on the
    // fixture's controller pointer is dangling and is not touched again.
    engine::destroyImmediate(catalogue->gameObject());
    // Drops whatever was logged so far, so that the count of one below belongs to the failed
    // lookup alone.
    log->clear();
    EXPECT_EQ(FernlotAnalyticsController::instance(), nullptr);
    EXPECT_EQ(log->count("[FernlotAnalyticsController] Could not locate a "
                         "FernlotAnalyticsController object. You have "
                         "to have exactly one FernlotAnalyticsController in the scene."),
              1);
    auto* replacement = createObject("Again")->addComponent<FernlotAnalyticsController>();
    EXPECT_EQ(FernlotAnalyticsController::instance(), replacement);
}

// Every event of the catalogue: its name, its data keys in order with the parameter each
// carries, and its console line. Parameters are passed as "v0", "v1", ... in call order.
using Extra = FernlotAnalyticsController::EventData;
// One row holds both the call to make and what it should produce, so a single loop can check the
// whole set.
struct CatalogueCase {
    const char* operation;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Each gets the
    // controller and the optional map as arguments and fills in the fixed values itself.
    void (*call)(FernlotAnalyticsController&, const Extra&);
    // A view, not a copy: the characters it points to must live as long as the table does. The set
    // of names in the loop test relies on the same thing.
    std::string_view eventName;
    // Listed in the order the keys are sent, which may differ from the order of the parameters.
    // The comparison is made on the whole vector, so a swapped pair fails just as a wrong value
    // does.
    std::vector<std::pair<std::string, std::string>> keys;
    const char* logText;  // nullptr: no console line and no extra map
};

// A new event needs a row here and a higher total at the end of the loop test. The numbered values
// reveal mixed-up parameters: if two arguments were swapped inside the controller, v0 would turn
// up under the key that expects v1.
const CatalogueCase kCatalogue[] = {
    {"logEventGameStart",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventGameStart("v0", "v1", "v2", extra);
     },
     FernlotAnalyticsController::Event::GAME_START,
     {{"current_wallet", "v0"}, {"high_score", "v1"}, {"current_collectible_selected", "v2"}},
     "Game start"},
    {"logEventRestartGame",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventRestartGame("v0", "v1", extra);
     },
     FernlotAnalyticsController::Event::GAME_RESTART,
     {{"score", "v0"}, {"continue_available", "v1"}},
     "Restart game"},
    {"logEventRoundStart",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventRoundStart("v0", "v1", extra);
     },
     FernlotAnalyticsController::Event::ROUND_START,
     {{"challenge", "v0"}, {"current_collectible_selected", "v1"}},
     "Round start"},
    {"logEventRoundContinue",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventRoundContinue("v0", "v1", extra);
     },
     FernlotAnalyticsController::Event::ROUND_CONTINUE,
     {{"coins_collected", "v0"}, {"score", "v1"}},
     "Round continue"},
    {"logEventRoundOver",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // The keys do not follow the parameters here: the third argument, v2, is sent as
         // challenge ahead of the second, v1, which is sent as score.
         c.logEventRoundOver("v0", "v1", "v2", extra);
     },
     FernlotAnalyticsController::Event::ROUND_OVER,
     {{"coins_collected", "v0"}, {"challenge", "v2"}, {"score", "v1"}},
     "Round fail"},
    {"logEventChallengeStart",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventChallengeStart("v0", extra);
     },
     FernlotAnalyticsController::Event::CHALLENGE_START,
     {{"challenge", "v0"}},
     "Challenge start"},
    {"logEventChallengeFail",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventChallengeFail("v0", extra);
     },
     FernlotAnalyticsController::Event::CHALLENGE_FAIL,
     {{"challenge", "v0"}},
     "Challenge fail"},
    {"logEventChallengeComplete",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventChallengeComplete("v0", extra);
     },
     FernlotAnalyticsController::Event::CHALLENGE_COMPLETE,
     {{"challenge", "v0"}},
     "Challenge complete"},
    {"logEventQuitToMenu",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // Takes the same four values in the same order as the level events below, so these rows
         // differ just in event name and console text.
         c.logEventQuitToMenu("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::QUIT_TO_MENU,
     {{"coins_collected", "v0"},
      {"score", "v1"},
      {"challenge", "v2"},
      {"continue_available", "v3"}},
     "Quit to menu"},
    {"logEventLevelStart",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventLevelStart("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::LEVEL_START,
     {{"coins_collected", "v0"},
      {"score", "v1"},
      {"challenge", "v2"},
      {"continue_available", "v3"}},
     "Level start"},
    {"logEventLevelFail",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventLevelFail("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::LEVEL_FAIL,
     {{"coins_collected", "v0"},
      {"score", "v1"},
      {"challenge", "v2"},
      {"continue_available", "v3"}},
     "Level fail"},
    {"logEventLevelComplete",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventLevelComplete("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::LEVEL_COMPLETE,
     {{"coins_collected", "v0"},
      {"score", "v1"},
      {"challenge", "v2"},
      {"continue_available", "v3"}},
     "Level complete"},
    {"logEventCollectibleUnlocked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // The order is reversed: the collectible is the first argument but the second key, and
         // the wallet is the second argument but goes out first.
         c.logEventCollectibleUnlocked("v0", "v1", extra);
     },
     FernlotAnalyticsController::Event::COLLECTIBLE_UNLOCKED,
     {{"current_wallet", "v1"}, {"collectible_unlocked", "v0"}},
     "Collectible unlocked"},
    {"logEventShareClick",
     [](FernlotAnalyticsController& c, const Extra& extra) { c.logEventShareClick("v0", extra); },
     FernlotAnalyticsController::Event::SHARE_CLICK,
     {{"button_location", "v0"}},
     "Share click"},
    {"logEventRateMeClick",
     [](FernlotAnalyticsController& c, const Extra& extra) { c.logEventRateMeClick("v0", extra); },
     FernlotAnalyticsController::Event::RATE_ME_CLICK,
     {{"button_location", "v0"}},
     "Rate me click"},
    {"logEventMailingListOffer",
     [](FernlotAnalyticsController& c, const Extra& extra) { c.logEventMailingListOffer(extra); },
     FernlotAnalyticsController::Event::MAILING_LIST_OFFER,
     {},
     "Offered mailing list button"},
    {"logEventMailingListClick",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventMailingListClick("v0", extra);
     },
     FernlotAnalyticsController::Event::MAILING_LIST_CLICK,
     {{"button_location", "v0"}},
     "Mailing list button click"},
    {"logEventInterstitialMidGameShown",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventInterstitialMidGameShown("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::INTERSTITIAL_MID_GAME,
     {{"score", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}, {"ad_interval", "v3"}},
     "Mid-game interstitial shown"},
    {"logEventInterstitialMidGameClicked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventInterstitialMidGameClicked("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::INTERSTITIAL_MID_GAME_CLICKED,
     {{"score", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}, {"ad_interval", "v3"}},
     "Mid-game interstitial clicked"},
    {"logEventInterstitialPostGameShown",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // Takes three values and sends no score, unlike the matching click event below, so v0 is
         // the ad unit here and the score there.
         c.logEventInterstitialPostGameShown("v0", "v1", "v2", extra);
     },
     FernlotAnalyticsController::Event::INTERSTITIAL_POST_GAME,
     {{"ad_unit", "v0"}, {"ad_network", "v1"}, {"ad_interval", "v2"}},
     "Post-game interstitial shown"},
    {"logEventInterstitialPostGameClicked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventInterstitialPostGameClicked("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::INTERSTITIAL_POST_GAME_CLICKED,
     {{"score", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}, {"ad_interval", "v3"}},
     "Post-game interstitial clicked"},
    {"logEventInterstitialPostChallengeShown",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // Leads with the challenge where the mid-game events lead with the score. The three ad
         // values after it keep their places.
         c.logEventInterstitialPostChallengeShown("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::INTERSTITIAL_POST_CHALLENGE,
     {{"challenge", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}, {"ad_interval", "v3"}},
     "Post-challenge interstitial shown"},
    {"logEventInterstitialPostChallengeClicked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventInterstitialPostChallengeClicked("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::INTERSTITIAL_POST_CHALLENGE_CLICKED,
     {{"challenge", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}, {"ad_interval", "v3"}},
     "Post-challenge interstitial clicked"},
    {"logEventBannerShow",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventBannerShow("v0", "v1", extra);
     },
     FernlotAnalyticsController::Event::BANNER_SHOW,
     {{"ad_unit", "v0"}, {"ad_network", "v1"}},
     "Banner shown"},
    {"logEventBannerClick",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventBannerClick("v0", "v1", extra);
     },
     FernlotAnalyticsController::Event::BANNER_CLICK,
     {{"ad_unit", "v0"}, {"ad_network", "v1"}},
     "Banner clicked"},
    {"logEventContinueOffer",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventContinueOffer("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::CONTINUE_OFFER,
     {{"coins_collected", "v0"}, {"score", "v1"}, {"ad_unit", "v2"}, {"ad_network", "v3"}},
     "Continue ad offered"},
    {"logEventContinueClick",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventContinueClick("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::CONTINUE_CLICK,
     {{"coins_collected", "v0"}, {"score", "v1"}, {"ad_unit", "v2"}, {"ad_network", "v3"}},
     "Continue ad button clicked"},
    {"logEventContinueStart",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventContinueStart("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::CONTINUE_START,
     {{"coins_collected", "v0"}, {"score", "v1"}, {"ad_unit", "v2"}, {"ad_network", "v3"}},
     "Continue ad started"},
    {"logEventContinueComplete",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventContinueComplete("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::CONTINUE_COMPLETE,
     {{"coins_collected", "v0"}, {"score", "v1"}, {"ad_unit", "v2"}, {"ad_network", "v3"}},
     "Continue ad completed"},
    {"logEventCoinDoublerOffer",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventCoinDoublerOffer("v0", "v1", "v2", "v3", extra);
     },
     FernlotAnalyticsController::Event::COIN_DOUBLER_OFFER,
     {{"coins_collected", "v0"}, {"score", "v1"}, {"ad_unit", "v2"}, {"ad_network", "v3"}},
     "Coin doubler ad offered"},
    {"logEventCoinDoublerClick",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // From here the coin doubler events drop the score that the offer carries, so the ad unit
         // moves from v2 to v1 and the network from v3 to v2.
         c.logEventCoinDoublerClick("v0", "v1", "v2", extra);
     },
     FernlotAnalyticsController::Event::COIN_DOUBLER_CLICK,
     {{"coins_collected", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}},
     "Coin doubler ad button clicked"},
    {"logEventCoinDoublerStart",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventCoinDoublerStart("v0", "v1", "v2", extra);
     },
     FernlotAnalyticsController::Event::COIN_DOUBLER_START,
     {{"coins_collected", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}},
     "Coin doubler ad started"},
    {"logEventCoinDoublerComplete",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventCoinDoublerComplete("v0", "v1", "v2", extra);
     },
     FernlotAnalyticsController::Event::COIN_DOUBLER_COMPLETE,
     {{"coins_collected", "v0"}, {"ad_unit", "v1"}, {"ad_network", "v2"}},
     "Coin doubler ad completed"},
    {"logEventMoreGamesInterstitialShown",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventMoreGamesInterstitialShown("v0", extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_INTERSTITIAL_SHOWN,
     {{"game_shown", "v0"}},
     "More Games interstitial shown"},
    {"logEventMoreGamesInterstitialClicked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // The key changes with the action: a game that was displayed is sent as game_shown, one
         // that was clicked as game_clicked.
         c.logEventMoreGamesInterstitialClicked("v0", extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_INTERSTITIAL_CLICK,
     {{"game_clicked", "v0"}},
     "More Games interstitial clicked"},
    {"logEventMoreGamesBannerShown",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventMoreGamesBannerShown("v0", extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_BANNER_SHOWN,
     {{"game_shown", "v0"}},
     "More Games banner shown"},
    {"logEventMoreGamesBannerClicked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventMoreGamesBannerClicked("v0", extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_BANNER_CLICK,
     {{"game_clicked", "v0"}},
     "More Games banner clicked"},
    {"logEventMoreGamesPanelOpened",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         // Has no values of its own, so without a caller's map the event goes out with empty data.
         c.logEventMoreGamesPanelOpened(extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_PANEL_OPEN,
     {},
     "More Games panel opened by player"},
    {"logEventMoreGamesButtonClicked",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventMoreGamesButtonClicked("v0", extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_PANEL_CLICK,
     {{"game_clicked", "v0"}},
     "More Games game button clicked"},
    {"logEventMoreGamesClickFallback",
     [](FernlotAnalyticsController& c, const Extra& extra) {
         c.logEventMoreGamesClickFallback("v0", extra);
     },
     FernlotAnalyticsController::Event::MORE_GAMES_CLICK_FALLBACK,
     {{"game_clicked", "v0"}},
     "More Games click fallback event"},
    {"logEventLanguageUpdated",
     [](FernlotAnalyticsController& c, const Extra&) { c.logEventLanguageUpdated("v0"); },
     FernlotAnalyticsController::Event::LANGUAGE_UPDATED,
     {{"language", "v0"}},
     nullptr},
};

// Runs each row first without a map and then, where the event accepts one, with a map holding an
// unrelated entry and a possible clash.
TEST_F(FernlotAnalyticsControllerTest, EveryEventSendsItsNameKeysInOrderAndConsoleLine) {
    bootAndSignal();
    std::set<std::string_view> names;
    for (const CatalogueCase& c : kCatalogue) {
        // Adds the operation's name to any failure inside the loop, since the line number alone
        // would not tell which row was at fault.
        SCOPED_TRACE(c.operation);
        names.insert(c.eventName);
        log->clear();
        // The fake is not emptied between rows, so the test looks for growth by exactly one
        // instead of a fixed total.
        const std::size_t before = service->events().size();
        // The null becomes an empty shared pointer. From the second row on, the controller may
        // still hold the map from the row before, with its level and score entries, so the exact
        // key comparison below also proves that leftovers are cleared.
        c.call(*catalogue, nullptr);
        ASSERT_EQ(service->events().size(), before + 1);
        const auto& sent = service->events().back();
        EXPECT_EQ(sent.name, c.eventName);
        std::vector<std::pair<std::string, std::string>> keys;
        // Flattens the sent data in its own iteration order, so that one vector comparison covers
        // the order, the values and the number of keys.
        for (const auto& [key, value] : sent.data) keys.emplace_back(key, value.as<std::string>());
        EXPECT_EQ(keys, c.keys);
        if (c.logText != nullptr) {
            EXPECT_EQ(log->count(std::string("[FernlotAnalyticsController] ") + c.logText), 1);
        } else {
            // Searches for the bare prefix, so a line with any text from this controller would
            // fail the check.
            EXPECT_EQ(log->count("[FernlotAnalyticsController]"), 0);
        }

        // With a caller's map: its entries stay, the event's keys follow or replace.
        if (c.logText == nullptr) continue;
        // The score entry is a deliberate clash: some events send a score themselves and must
        // replace it, while the others must leave it as the caller set it. The level entry is not
        // a key of any row, so it has to survive in each case.
        auto extra = std::make_shared<engine::AnalyticsEventData>();
        extra->set("level", "3");
        extra->set("score", "stale");
        c.call(*catalogue, extra);
        const auto& withMap = service->events().back();
        EXPECT_EQ(withMap.source, extra.get());
        // The caller's first entry has to stay in front, which shows that the event's keys are
        // added to the existing map and that the map keeps insertion order.
        EXPECT_EQ(withMap.data.entries()[0].first, "level");
        const bool ownsScore = std::any_of(c.keys.begin(), c.keys.end(),
                                           [](const auto& k) { return k.first == "score"; });
        // The expected score is the row's own value when it has one, put together again as "v"
        // plus the digits after the first letter, so "v1" gives "v" and "1". Otherwise it is the
        // caller's "stale".
        EXPECT_EQ(withMap.data.find("score")->as<std::string>(),
                  ownsScore ? std::string("v") +
                                  std::find_if(c.keys.begin(), c.keys.end(),
                                               [](const auto& k) { return k.first == "score"; })
                                      ->second.substr(1)
                            : std::string("stale"));
        // The level entry always adds one, and the caller's score adds another only if the event
        // has none. Game start has three keys without a score, giving 3 + 2 = 5. Level start has
        // four including the score, giving 4 + 1 = 5.
        EXPECT_EQ(withMap.data.size(), c.keys.size() + (ownsScore ? 1u : 2u));
    }
    // A set drops duplicates, so two events sharing a name would lower the total, as would a
    // missing row.
    EXPECT_EQ(names.size(), 41u);  // every event has a name of its own
}

// Repeats the check before the signal for the whole table, so an event that skipped the readiness
// test would show up here even if the mailing list click behaves.
TEST_F(FernlotAnalyticsControllerTest, NoEventReachesAProviderBeforeTheSignal) {
    bool completed = false;
    catalogue->bootstrap([&completed] { completed = true; });
    for (const CatalogueCase& c : kCatalogue) c.call(*catalogue, nullptr);
    EXPECT_TRUE(service->events().empty());
    EXPECT_TRUE(log->lines().empty());
}

// Goes through three setups in one test: analytics on without a service, on with a service, and
// off. The first should complain, the second should flush, and the third should do neither.
TEST_F(FernlotAnalyticsControllerTest, PausingAndQuittingFlushOnlyWhenAnalyticsIsOn) {
    // Switched on but without a provider: the flush reports that the facade is not ready.
    EnvironmentController::addEnvironmentValueForKey("no", "enable analytics service");
    // The setting above has to be written before this call, because the boot is what takes it up.
    bootAndSignal();
    // The pause is only queued here and takes effect when a frame runs, which is why each change
    // is followed by one frame.
    engine().queuePause(true);
    runFrames(1);
    EXPECT_EQ(log->count("[AnalyticsController] Unable to flush events - The analytics "
                         "controller is not ready yet"),
              1);

    // Clears the complaint from the first setup. The log is not cleared again, so the last error
    // check covers both remaining setups.
    log->clear();
    EnvironmentController::addEnvironmentValueForKey("yes", "enable analytics service");
    // The qualified name calls the base class's boot directly, past any override in the derived
    // controller. This makes the changed setting count without repeating the notification step.
    catalogue->AnalyticsController::bootstrap({});
    engine().queuePause(false);
    runFrames(1);
    engine().queueQuit();
    runFrames(1);
    // A running total for the whole test: the resume and the quit are to bring it to two, so the
    // first pause, made without a service, must not have added to it.
    EXPECT_EQ(service->flushes(), 2);
    EXPECT_EQ(log->count(engine::LogType::Error), 0);

    EnvironmentController::addEnvironmentValueForKey("no", "sendAnalytics");
    catalogue->AnalyticsController::bootstrap({});
    engine().queuePause(true);
    runFrames(1);
    // Still two, so the pause with analytics off did not reach the provider. Together with the
    // error check below, this shows that being switched off is treated as normal and not as a
    // failed flush.
    EXPECT_EQ(service->flushes(), 2);
    EXPECT_EQ(log->count(engine::LogType::Error), 0);
}

}  // namespace
