/*
 * Checks the feed controller, the banner views and the colour reader without a real download. The
 * fixture boots a game state, since visit time and last shown entry are saved there, and adds a
 * controller whose boot is left out; deliver then fills its lists by hand. The boot itself is
 * tested on separate controllers with fake remote settings. The view tests reuse the same fixture,
 * because the interstitial takes its entry from the controller instance.
 */
#include "shell/moregames/more_games_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/platform/remote_settings.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "shell/moregames/more_games_views.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

// Goes through GameEntityRaw so that the real conversion to GameEntity is used. The title equals
// the appID, there are no pictures, and the default update time is 100 seconds after the start of
// 1970.
GameEntity entity(const std::string& appID, const std::string& adType, const std::string& hide = "",
                  const std::string& lastUpdate = "100") {
    GameEntityRaw raw;
    raw.appID = appID;
    raw.title = appID;
    raw.adType = adType;
    raw.hide = hide;
    raw.lastUpdate = lastUpdate;
    return GameEntity(raw, nullptr, nullptr, nullptr, nullptr);
}

class MoreGamesControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        state = createObject("State")->addComponent<GameStateController>();
        state->bootstrap([] {});
        // Gives the game state two frames after its bootstrap before a test uses it.
        runFrames(2);
        controller = createObject("MoreGames")->addComponent<MoreGamesController>();
        // bootstrap is not called on this controller, so the switch that it would read from the
        // remote settings is set here.
        controller->enabledInBuild = true;
    }
    // Delivers a list as a finished load would.
    void deliver(std::vector<GameEntity> list) {
        // Old lists are cleared first, so a test may deliver several times. Unlike finishLoading,
        // this does not run checkUpdateState; the badge test calls it itself.
        controller->gameData.clear();
        controller->contentLoaded = true;
        controller->bannerGameData.clear();
        controller->interstitialGameData.clear();
        for (const GameEntity& e : list) {
            if (MathExtensions_parse(e.hide)) continue;
            if (e.adType == "game") controller->bannerGameData.push_back(e);
            if (e.adType == "interstitial") controller->interstitialGameData.push_back(e);
        }
        controller->gameData = list;
        controller->interstitialContentLoaded = !controller->interstitialGameData.empty();
    }
    // A reduced reading of the hide text that suffices for the values used here: a first letter
    // 'y' or '1' hides, an empty text does not.
    static bool MathExtensions_parse(const std::string& hide) {
        return !hide.empty() && (hide[0] == 'y' || hide[0] == '1');
    }

    GameStateController* state = nullptr;
    MoreGamesController* controller = nullptr;
};

// The cases cover both defaults without a remote value, a release build switched on, and a QA
// build switched off although the release key says "yes", which shows that the other build's key
// is ignored.
TEST_F(MoreGamesControllerTest, TheBootReadsTheRemoteSwitchByBuildKind) {
    const struct {
        bool qa;
        const char* internalValue;
        const char* releaseValue;
        bool enabled;
    } cases[] = {{true, nullptr, nullptr, true},
                 {false, nullptr, nullptr, false},
                 {false, nullptr, "yes", true},
                 {true, "no", "yes", false}};
    for (const auto& c : cases) {
        // Environment values would otherwise carry over from the case before. In the calls below
        // the value comes first and the key second.
        EnvironmentController::reset();
        EnvironmentController::addEnvironmentValueForKey(c.qa ? "yes" : "no", "QABuild");
        // The feed host points to a file that does not exist, so the download started by the boot
        // has no document to deliver.
        EnvironmentController::addEnvironmentValueForKey("file:///nonexistent",
                                                         "moreGamesProdHost");
        auto settings = std::make_shared<engine::FakeRemoteSettings>();
        if (c.internalValue) settings->setValue("enablemoregamesinternal", c.internalValue);
        if (c.releaseValue) settings->setValue("enablemoregamesrelease", c.releaseValue);
        engine::RemoteSettings::install(settings);
        auto* booted = createObject("Booted")->addComponent<MoreGamesController>();
        bool completed = false;
        booted->bootstrap([&] { completed = true; });
        EXPECT_TRUE(completed);
        // Completion has already been reported here, but the switch is read two frames later, so
        // it must still be off even in an internal build.
        EXPECT_FALSE(booted->enabledInBuild);
        // Three frames cover the two-frame delay of the boot.
        runFrames(3);
        EXPECT_EQ(booted->enabledInBuild, c.enabled) << c.qa;
        // Destroying the controller while its settings object is still installed lets onDestroy
        // remove its listener from that same object.
        engine::destroy(booted->gameObject());
        runFrames(1);
    }
    engine::RemoteSettings::install(nullptr);
}

TEST_F(MoreGamesControllerTest, ListsPickingAndTheInterstitialSwitch) {
    // With an interstitial as the sole entry, a banner request must come back empty instead of
    // borrowing from the other list.
    deliver({entity("i1", "interstitial")});
    EXPECT_TRUE(controller->anythingToShow());
    EXPECT_FALSE(controller->gameDataForAd(MoreGamesAdType::Banner).has_value());
    EXPECT_TRUE(controller->interstitialAvailable());
    EnvironmentController::addEnvironmentValueForKey("yes", "DisableMoreGamesInterstitial");
    EXPECT_FALSE(controller->interstitialAvailable());

    // Of four entries two reach the banner list: "h" is hidden and "G" has its type in another
    // letter case. gameData still holds four.
    deliver({entity("a", "game"), entity("b", "game"), entity("h", "game", "yes"),
             entity("G", "Game")});
    EXPECT_EQ(controller->bannerGameData.size(), 2u);
    EXPECT_EQ(controller->gameData.size(), 4u);
    GameStateController::setPlayerStringForKey(MoreGamesController::kLastShownKey, "a");
    std::string previous = "a";
    // With two entries and "a" saved as last shown, the picks should alternate b, a, b and so on,
    // each pick being saved for the next.
    for (int i = 0; i < 6; ++i) {
        const auto picked = controller->gameDataForAd(MoreGamesAdType::Banner);
        ASSERT_TRUE(picked);
        EXPECT_NE(picked->appID, previous);
        previous = picked->appID;
    }
    deliver({entity("only", "game")});
    GameStateController::setPlayerStringForKey(MoreGamesController::kLastShownKey, "x");
    EXPECT_EQ(controller->gameDataForAd(MoreGamesAdType::Banner)->appID, "only");
    // "x" is still saved, since a list of one is returned before the last shown entry is read or
    // written.
    EXPECT_EQ(GameStateController::playerStringForKey(MoreGamesController::kLastShownKey, ""), "x");
}

TEST_F(MoreGamesControllerTest, TheBadgeFollowsTheVisitTime) {
    // The update time of 100 lies before both visits saved below, so from then on the event alone
    // decides the badge.
    GameEntity future = entity("a", "game", "", "100");
    future.events.emplace_back(GameEventRaw{"Sale", "1800000000", "1900000000"});
    deliver({future});
    controller->checkUpdateState();
    EXPECT_TRUE(controller->moreGamesUpdated);  // never visited: 1900 counts
    GameStateController::setPlayerStringForKey(MoreGamesController::kVisitedTimeKey,
                                               engine::DateTime::fromUnixSeconds(1000).toString());
    controller->checkUpdateState();
    EXPECT_TRUE(controller->moreGamesUpdated);  // the event starts after the visit
    // This visit falls inside the event, between 1800000000 and 1900000000. The start is now in
    // the past of the visit, so a running event no longer sets the badge.
    GameStateController::setPlayerStringForKey(
        MoreGamesController::kVisitedTimeKey,
        engine::DateTime::fromUnixSeconds(1850000000).toString());
    controller->checkUpdateState();
    EXPECT_FALSE(controller->moreGamesUpdated);
}

class MoreGamesViewsTest : public MoreGamesControllerTest {};

TEST_F(MoreGamesViewsTest, ABannerOpensOnlyWebAndStoreLinks) {
    // Makes "market" the accepted store scheme, which the third case relies on.
    EnvironmentController::addEnvironmentValueForKey("google", "marketplaceForLinking");
    const struct {
        const char* url;
        bool opened;
    } cases[] = {{"https://fernlot.example/game", true},
                 {"http://x.example", true},
                 {"market://details?id=a", true},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"", false},
                 {"intent://x", false}};
    // The context is set so that GoToLink does not take its Default branch, which logs an error.
    auto* view = createObject("Banner")->addComponent<MoreGamesAdBanner>();
    view->bannerContext = BannerContext::PostGame;
    for (const auto& c : cases) {
        // Resetting empties the list of opened addresses, so each count belongs to one case;
        // record-only mode keeps the test from really opening them.
        engine::Application::reset();
        engine::Application::setOpenURLRecordOnly(true);
        view->linkURL = c.url;
        view->GoToLink();
        EXPECT_EQ(engine::Application::openedURLs().size(), c.opened ? 1u : 0u) << c.url;
    }
}

// The interstitial and its banner sit on the same object, because the interstitial looks the
// banner up there. The first move-in has no entry and must leave the label empty; the second fills
// it from the delivered entry.
TEST_F(MoreGamesViewsTest, TheInterstitialHidesWithoutAnEntryAndPostsOnTheWayOut) {
    auto* panel = createObject("MoreGamesInterstitial");
    auto* interstitial = panel->addComponent<MoreGamesInterstitial>();
    auto* banner = panel->addComponent<MoreGamesAdBanner>();
    auto* labelObject = createObject("Label", panel);
    banner->label = labelObject->addComponent<engine::Text>();
    banner->canvasGroup = panel->addComponent<engine::CanvasGroup>();
    interstitial->panelWillMoveIn();  // no entry: hidden, nothing filled
    EXPECT_EQ(banner->label->text(), "");

    GameEntity e = entity("i", "interstitial");
    // The entry has no events, so the description stays in the label instead of an event title.
    e.desc = "A fine game";
    deliver({e});
    interstitial->panelWillMoveIn();
    EXPECT_EQ(banner->label->text(), "A fine game");
    int posted = 0;
    NotificationServer::instance().addObserver(createObject("o"), "CanShowBannerAd",
                                               [&] { ++posted; });
    interstitial->panelWillMoveOut();
    EXPECT_EQ(posted, 1);
}

// Short form doubles each digit, so "f" becomes 255, and the last pair "80" is 128 of 255. Names
// ignore letter case. A wrong length, a digit outside hexadecimal and an empty text give no
// colour.
TEST(MoreGamesColours, HtmlColourTexts) {
    EXPECT_EQ(parseHtmlColour("#f00"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(parseHtmlColour("#00ff0080")->a, 128.0f / 255.0f);
    EXPECT_EQ(parseHtmlColour("White"), engine::Color(1, 1, 1, 1));
    EXPECT_FALSE(parseHtmlColour("#12"));
    EXPECT_FALSE(parseHtmlColour("#zzz"));
    EXPECT_FALSE(parseHtmlColour(""));
}

}  // namespace
