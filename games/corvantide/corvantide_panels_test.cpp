// The tunnel shooter's panels, shop and music: the game scene built into the test scene,
// with the menu and the event system the boot scenes give it; buttons, toggles and sliders
// are pressed through the input queue, as the window delivers pointer events.

#include "games/corvantide/corvantide_panels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/text_asset.h"
#include "engine/input/input.h"
#include "engine/math/rect.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/game_services.h"
#include "engine/platform/window.h"
#include "engine/render/debug_draw.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/ads/ad_network_wrapper.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/corvantide_sound.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/shop.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/moregames/more_games_views.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace Corvantide {
namespace {

using Event = FernlotAnalyticsController::Event;

// Rewarded videos that always load and end with a set reward (0: skipped).
class ScriptedAds : public NoAdsWrapper {
  public:
    // Read when a video is shown, not when the wrapper is installed, so a test may change it
    // between two taps through the pointer that scriptedAds() returns.
    int reward = 75;
    // Both overloads answer yes, so with this wrapper installed an offer is not held back for want
    // of a video, whether or not the caller names a placement.
    bool isVideoAdAvailable() override { return true; }
    bool isVideoAdAvailable(std::string_view) override { return true; }
    // The completion runs before this call returns, with no frame in between. That is why the
    // tests can check the outcome of an offer directly after the tap. An empty completion is
    // skipped, since calling an empty std::function throws.
    void showVideoAd(std::string_view, RewardCompletion completion) override {
        if (completion) completion(reward);
    }
};

// Builds the real game scene on top of the framework fixture and leaves it on the main menu, with
// enemies switched off and analytics recorded in memory. Tests reach elements by path with
// object(), press them with tap(), and bring up the game over panel with dieAndShowGameOver().
// Much of the state involved is static (wallet, active challenge, displayed item, screen size), so
// SetUp and TearDown both reset it around each test.
class PanelsFixture : public FrameworkFixture {
  protected:
    // The order matters: statics are cleared first, then the services, texts and menu are put in
    // place, then the scene is built on top of them, and last the boot steps run that need the
    // scene's own controllers.
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Setting PANELS_LOG in the environment turns on full framework logging for a run; its
        // value is not looked at, only whether it exists.
        if (std::getenv("PANELS_LOG")) ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        ChallengesMenu::shouldReturnToChallengesMenu = false;
        // The item is static and outlives the panel that showed it, so one left by an earlier test
        // would still be there when this scene's goal panel opens.
        ShopItemInfoPanel::displayedItem.reset();
        engine::Input::reset();
        // Addresses are only noted in Application::openedURLs() from here on, so a test can press
        // link buttons without starting a browser. The link test switches this off for its cases
        // without an opener.
        engine::Application::setOpenURLRecordOnly(true);
        // The fixture keeps its own shared pointer to the fake because events() reads the recorded
        // list back from it. It is installed before the scene exists, so nothing the scene sends
        // is missed.
        analytics = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(analytics);
        engine::Screen::setSize(1080, 1920);
        auto* state = createObject("GameState")->addComponent<GameStateController>();
        state->bootstrap([] {});
        // What the boot scenes give a game scene: the texts, the menu, the event system.
        LocalizationController::resetClassState();
        auto* texts = createObject("Localization")->addComponent<LocalizationController>();
        texts->englishJSON = engine::TextAsset::load("localization/english.json");
        // The game's own texts, laid over the application's.
        LocalizationController::Overlay own;
        own.english = engine::TextAsset::load("games/corvantide/localization/english.json");
        texts->overlays.push_back(std::move(own));
        texts->supportedLanguages = {DeviceLanguage::English};
        texts->setLanguage(DeviceLanguage::English);
        createObject("EventSystem")->addComponent<engine::EventSystem>();
        // The menu that the boot scenes would carry into the game. The scene's panels are looked
        // up by name through MenuController, so it has to exist before buildScene() runs.
        engine::GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        // The objects made so far get a frame of their own before the scene is built over them.
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        control = CorvantideControl::instance();
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so tests may
        // use control without checking it. TearDown still runs, which is why it does not touch
        // control.
        ASSERT_NE(control, nullptr);
        // These rounds are about the panels: no enemies come down the tube.
        EnemyManager::instance()->disable = true;
        // The scene boot: the analytics catalogue and the panel registrar.
        for (const char* key : {"sendAnalytics", "enable analytics", "enable analytics service"})
            EnvironmentController::addEnvironmentValueForKey("true", key);
        // The three switches above have to be in the environment before this bootstrap and the
        // notification after it, or the tests that count analytics events could find none.
        engine::findObjectOfType<FernlotAnalyticsController>()->bootstrap([] {});
        NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
        engine::findObjectOfType<SubMenuController>()->bootstrap([] {});
        // The same call that opens the game for a player: it brings up the main menu, or the
        // feed's interstitial when there is one. Tests call it again to play through another scene
        // start.
        control->playtimeShouldBegin();
        runFrames(5);
        ASSERT_TRUE(MenuController::panelIsShowing("StartPanel"));
    }
    // The statics are cleared while the scene still exists, and the base fixture takes its own
    // part down last, the reverse of the order in SetUp.
    void TearDown() override {
        engine::Input::reset();
        ShopItemInfoPanel::displayedItem.reset();
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // Serves for panels that are not showing as well: several tests fetch OptionsPanel or
    // GameOverPanel while the main menu is in front.
    template <class T>
    T* find() {
        return engine::findObjectOfType<T>(true);
    }
    // Paths start at the panel's name, as in "ShopPanel/CloseButton", not at the root. The roots
    // GameUI and FloatingUI are searched in scene order and the first hit wins; other roots are
    // passed over. The result is null when neither holds the path.
    engine::GameObject* object(const std::string& path) {
        engine::Transform* t = nullptr;
        for (engine::GameObject* root : scene().rootGameObjects()) {
            if (root->name() == "GameUI" || root->name() == "FloatingUI") {
                if ((t = root->transform()->find(path))) break;
            }
        }
        return t != nullptr ? t->gameObject() : nullptr;
    }
    // A press and release at the centre of the element, through the input queue.
    void tap(engine::GameObject* target, float across = 0.5f) {
        // A failed ASSERT leaves only this helper, not the test that called it. The test then runs
        // on without the press, so the first reported failure is the one to read.
        ASSERT_NE(target, nullptr);
        // A press on a hidden element would go to whatever lies there instead, so the element's
        // own state and that of its parents are checked first.
        ASSERT_TRUE(target->activeInHierarchy()) << target->name();
        const auto corners = target->getComponent<engine::RectTransform>()->worldCorners();
        // Corners 0 and 2 are opposite ones, lower left and upper right. `across` runs from the
        // left edge (0) to the right edge (1): for a slider from x = 100 to x = 500, 0.25 presses
        // at 100 + 400 * 0.25 = 200. The height is always the middle.
        const engine::Vector2 at(corners[0].x + (corners[2].x - corners[0].x) * across,
                                 (corners[0].y + corners[2].y) * 0.5f);
        // Press and release go into separate frames, as with a real pointer, and three more frames
        // give the panel changes the press sets off time to happen.
        engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
        runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
        runFrames(3);
    }
    void tap(const std::string& path, float across = 0.5f) {
        engine::GameObject* o = object(path);
        ASSERT_NE(o, nullptr) << path;
        tap(o, across);
    }
    // Counts since SetUp, not since the last call. A test that runs several rounds takes the count
    // before and compares the difference.
    int events(std::string_view name) const {
        int n = 0;
        for (const auto& e : analytics->events()) n += e.name == name ? 1 : 0;
        return n;
    }
    // Hands the wrapper over to the ad controller and returns a plain pointer to it. The pointer
    // stays good only while that wrapper is installed, so a second call makes the first pointer
    // invalid.
    ScriptedAds* scriptedAds() {
        auto ads = std::make_unique<ScriptedAds>();
        ScriptedAds* raw = ads.get();
        AdNetworkController::instance().adNetwork = std::move(ads);
        // The reachability flag is static and set by hand here, so the offers that need a
        // connection do not depend on the machine running the test.
        InternetReachability::internetIsAvailable = true;
        return raw;
    }
    // A round that ends at once: the game over panel moves in 0.75 s later.
    void dieAndShowGameOver(int score, int coins, bool continued = false) {
        // The round's values are written after StartGame() and two frames, so that whatever
        // starting a round sets cannot overwrite them. The death is then announced by the
        // "playerDied" notification, with no enemy needed.
        control->StartGame();
        runFrames(2);
        control->haveContinuedCurrentGame = continued;
        CorvantideControl::setPlayerScore(score);
        control->coinsCollectedThisGame = coins;
        NotificationServer::instance().postNotification("playerDied");
        // At 60 frames a second the 0.75 s delay is 45 frames, so the limit of 120 leaves ample
        // room and still ends a test whose panel never comes.
        ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("GameOverPanel"); }, 120));
    }
    // Reads false when the key was never stored, which is the off turn: the mailing list is
    // offered, not the banner.
    bool alternator() {
        return GameStateController::playerBoolForKey(CorvantideControl::kBannerAlternatorKey,
                                                     false);
    }

    std::shared_ptr<engine::FakeAnalyticsService> analytics;
    // Not owned: the object belongs to the scene and is valid from the end of SetUp until the
    // scene is taken down.
    CorvantideControl* control = nullptr;
};

// ---- Game over ----

TEST_F(PanelsFixture, GameOverOffersOneThingInOrderContinueDoublerBannerMailingList) {
    // Without a video to show, neither the continue nor the coin doubler could be expected, and
    // the order of the four offers would not be tested.
    scriptedAds();
    // A feed with an entry, so that the banner can be chosen when the alternator allows.
    auto* feed = createObject("MoreGames")->addComponent<MoreGamesController>();
    // The entry goes into gameData only. That is enough for the box to be chosen, while
    // bannerGameData stays empty until the last part of the test, which needs the banner view
    // unfilled at first.
    feed->enabledInBuild = true;
    feed->contentLoaded = true;
    feed->gameData.push_back(GameEntity{});

    // One round and the single offer expected after it. alternatorBefore is stored ahead of the
    // round and alternatorAfter is read back when the panel shows, so the table also records which
    // cases use up a turn.
    struct Case {
        const char* name;
        int score, coins;
        bool continued, alternatorBefore, bannerDisabled;
        const char* shown;
        bool alternatorAfter;
    };
    // Score 900 earns the continue unless the round was already continued; then its 50 coins earn
    // the doubler. Score 10 with no coins earns neither, and the alternator is asked: it flips,
    // and its value before the flip decides. So false becomes true and shows the mailing list,
    // true becomes false and shows the banner. A disabled banner still uses up its turn, and the
    // mailing list takes its place.
    const Case cases[] = {
        // Both offers possible: only the continue; the alternator is not asked.
        {"continue", 900, 50, false, true, false, "ContinueOption", true},
        {"doubler", 900, 50, true, true, false, "DoubleCoinsOption", true},
        {"mailing list on the off turn", 10, 0, false, false, false, "MailingListBanner", true},
        {"banner on the on turn", 10, 0, false, true, false, "MoreGamesBox", false},
        {"banner switched off", 10, 0, false, true, true, "MailingListBanner", false},
    };
    GameOverPanel* over = find<GameOverPanel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, since the case before may have flipped it.
        GameStateController::setPlayerBoolForKey(CorvantideControl::kBannerAlternatorKey,
                                                 c.alternatorBefore);
        EnvironmentController::addEnvironmentValueForKey(c.bannerDisabled ? "true" : "false",
                                                         "DisableMoreGamesBanner");
        // The counts add up over the whole test, so each case is judged by how far they rise from
        // here.
        const int continueOffers = events(Event::CONTINUE_OFFER);
        const int doublerOffers = events(Event::COIN_DOUBLER_OFFER);
        const int mailingOffers = events(Event::MAILING_LIST_OFFER);
        // A continued round offers no second continue.
        dieAndShowGameOver(c.score, c.coins, c.continued);
        // Held as a std::string so that the comparisons below compare text; two plain character
        // pointers would compare addresses.
        const std::string shown = c.shown;
        // As `shown` names one element only, these four checks together also prove that no second
        // offer is visible beside it.
        EXPECT_EQ(over->continueOption->activeSelf(), shown == "ContinueOption");
        EXPECT_EQ(over->doubleCoinsOption->activeSelf(), shown == "DoubleCoinsOption");
        EXPECT_EQ(over->moreGamesBox->activeSelf(), shown == "MoreGamesBox");
        EXPECT_EQ(over->signupForMailingListBanner->activeSelf(), shown == "MailingListBanner");
        EXPECT_EQ(alternator(), c.alternatorAfter);
        // An offer's event is due when the offer is shown and not when it was merely possible: in
        // the first case the doubler is possible too, yet its count must not rise.
        EXPECT_EQ(events(Event::CONTINUE_OFFER) - continueOffers,
                  shown == "ContinueOption" ? 1 : 0);
        EXPECT_EQ(events(Event::COIN_DOUBLER_OFFER) - doublerOffers,
                  shown == "DoubleCoinsOption" ? 1 : 0);
        EXPECT_EQ(events(Event::MAILING_LIST_OFFER) - mailingOffers,
                  shown == "MailingListBanner" ? 1 : 0);
        EXPECT_EQ(over->scoreText->text(), std::to_string(c.score));
        // Back to the menu between cases, so that the next panelIsShowing() wait sees a fresh game
        // over panel and not the one still standing from this case.
        over->BackToMainMenu();
        runFrames(5);
    }
    // Without a banner entry the box was shown empty; with one the banner view is filled.
    EXPECT_EQ(over->moreGamesBanner->gameTitle, "");
    GameEntity entry;
    entry.appID = "rowlands";
    entry.title = "Rowlands";
    feed->bannerGameData.push_back(entry);
    // Both settings have to be renewed: the last case of the table flipped the alternator to false
    // and left the banner switched off.
    GameStateController::setPlayerBoolForKey(CorvantideControl::kBannerAlternatorKey, true);
    EnvironmentController::addEnvironmentValueForKey("false", "DisableMoreGamesBanner");
    dieAndShowGameOver(10, 0);
    EXPECT_TRUE(over->moreGamesBox->activeSelf());
    EXPECT_EQ(over->moreGamesBanner->gameTitle, "Rowlands");
}

// Calls panelWillMoveIn() directly to draw the choice many times without playing a round for each
// draw.
TEST_F(PanelsFixture, GameOverOffersRateOrShareHalfTheTimeAndOnlyShareAfterThreeRateShows) {
    GameOverPanel* over = find<GameOverPanel>();
    dieAndShowGameOver(10, 0);
    std::set<std::string> offered;
    // With an even draw, forty in a row falling on one side has a chance of at most 2 in 2^40, so
    // a failure here means that one of the two is no longer offered.
    for (int i = 0; i < 40; ++i) {
        over->panelWillMoveIn();
        // Unequal flags mean exactly one of the two buttons is visible, never both and never
        // neither.
        ASSERT_NE(over->rateUsButton->activeSelf(), over->shareButton->activeSelf());
        offered.insert(over->rateUsButton->activeSelf() ? "rate" : "share");
    }
    EXPECT_EQ(offered, (std::set<std::string>{"rate", "share"}));
    // The stored count is put straight at the limit, so the loop below does not depend on how many
    // rate offers the first loop happened to draw.
    GameStateController::setPlayerIntForKey(GameOverPanel::kRateShowsKey, 3);
    // Ten tries, because a panel that still drew evenly would show the share button once by luck;
    // all ten would pass by luck only once in 1024 runs.
    for (int i = 0; i < 10; ++i) {
        over->panelWillMoveIn();
        EXPECT_FALSE(over->rateUsButton->activeSelf());
        EXPECT_TRUE(over->shareButton->activeSelf());
    }
}

TEST_F(PanelsFixture, GameOverButtonsContinueDoubleOrReturnAndASkippedVideoChangesNothing) {
    ScriptedAds* ads = scriptedAds();
    // Skipped: the panel stays with its offer.
    dieAndShowGameOver(900, 0);
    // Set after the panel is up: a reward of 0 makes the video count as skipped when the button is
    // pressed.
    ads->reward = 0;
    tap("GameOverPanel/ContinueOption/Button");
    EXPECT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    EXPECT_FALSE(control->haveContinuedCurrentGame);
    EXPECT_EQ(events(Event::CONTINUE_COMPLETE), 0);
    // Watched: the round continues.
    ads->reward = 75;
    // The same button on the same panel is pressed a second time, which works only if the skipped
    // video left the offer in place.
    tap("GameOverPanel/ContinueOption/Button");
    EXPECT_EQ(events(Event::CONTINUE_COMPLETE), 1);
    EXPECT_TRUE(control->haveContinuedCurrentGame);
    EXPECT_TRUE(CorvantideControl::inGameplay);
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));

    // The doubler pays the round's coins again and goes back to the menu.
    CorvantideControl::setCoins(30);
    control->coinsCollectedThisGame = 20;
    // This is the same round, now marked as continued. No second continue may be offered, so its
    // 20 coins bring up the doubler.
    NotificationServer::instance().postNotification("playerDied");
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("GameOverPanel"); }, 120));
    ASSERT_TRUE(object("GameOverPanel/DoubleCoinsOption")->activeSelf());
    tap("GameOverPanel/DoubleCoinsOption/Button");
    // The wallet's 30 plus the round's 20 paid once more make 50.
    EXPECT_EQ(CorvantideControl::coins(), 50);
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("StartPanel"); }, 120));

    // Menu, mailing list and shop from a plain game over. Without a configured page the
    // sign-up opens nothing.
    dieAndShowGameOver(10, 0);
    // The list of opened addresses only grows, so both presses below are measured against its
    // length at this point.
    const std::size_t opened = engine::Application::openedURLs().size();
    tap("GameOverPanel/MailingListBanner/Button");
    EXPECT_EQ(engine::Application::openedURLs().size(), opened);
    EnvironmentController::addEnvironmentValueForKey("https://lists.example/corvantide",
                                                     "mailing list url");
    tap("GameOverPanel/MailingListBanner/Button");
    // The address was configured while the panel was already showing, so this also proves that the
    // button reads it at the press and not when the panel moves in.
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), "https://lists.example/corvantide");
    tap("GameOverPanel/ShopButton");
    EXPECT_TRUE(MenuController::panelIsShowing("ShopPanel"));
    tap("ShopPanel/CloseButton");
    // Closing the shop has to lead back to the panel it was opened from, not to the main menu.
    EXPECT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    tap("GameOverPanel/MenuButton");
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("StartPanel"); }, 120));
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
}

// ---- Main menu, pause, options ----

// At play start a cross-promotion interstitial, when the feed has one, stands in front of
// the menu and holds the banner back; without one the menu shows and the banner may come.
TEST_F(PanelsFixture, PlayStartShowsTheFeedsInterstitialInFrontOfTheMenuWhenThereIsOne) {
    // The fixture's scene has no such panel, so a bare one is made under the menu object and
    // registered with MenuController, which then finds it by this name.
    engine::GameObject* panel = createObject(
        "MoreGamesInterstitial", engine::findObjectOfType<MenuController>()->gameObject());
    panel->addComponent<engine::RectTransform>();
    MenuController::addPanel(panel->addComponent<PanelMover>());
    int bannerAllowed = 0;
    // SetUp has already gone through one play start, which this observer did not see; the count
    // therefore covers only the two starts made below. The callback holds a reference to the local
    // counter.
    NotificationServer::instance().addObserver(createObject("Banner"), "CanShowBannerAd",
                                               [&bannerAllowed] { ++bannerAllowed; });
    auto* feed = createObject("MoreGames")->addComponent<MoreGamesController>();
    feed->enabledInBuild = true;
    feed->contentLoaded = true;
    // A flag of its own, apart from contentLoaded. The second half of the test clears just this
    // one and the interstitial stays away, although its entry is still in the list.
    feed->interstitialContentLoaded = true;
    GameEntity entry;
    entry.adType = "interstitial";
    feed->interstitialGameData.push_back(entry);

    // SetUp left the main menu showing. It is hidden first, or the later check that it stays away
    // would fail from the start.
    MenuController::hideUI("StartPanel");
    runFrames(30);
    control->playtimeShouldBegin();
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("MoreGamesInterstitial"));
    EXPECT_FALSE(MenuController::panelIsShowing("StartPanel"));
    EXPECT_EQ(bannerAllowed, 0);

    MenuController::hideUI("MoreGamesInterstitial");
    feed->interstitialContentLoaded = false;
    control->playtimeShouldBegin();
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("StartPanel"));
    // Exactly one: the start with the interstitial must not have let the banner through, either at
    // that time or late.
    EXPECT_EQ(bannerAllowed, 1);
}

TEST_F(PanelsFixture, MainMenuButtonsOpenTheirPanelsAndPlayStartsARound) {
    MainMenu* menu = find<MainMenu>();
    CorvantideControl::setHighScore(1234);
    // No frame runs between the two lines, so the label has to follow the score at once and not at
    // the next opening of the menu.
    EXPECT_EQ(menu->highScoreText->text(), "1234");
    // The pairs hold std::string so that the paths can be joined with +. Each panel is closed by
    // its own button, and the wait for the main menu keeps the next tap from landing on a panel
    // still in front.
    for (const auto& [buttonName, panelName] : std::vector<std::pair<std::string, std::string>>{
             {"ShopButton", "ShopPanel"},
             {"OptionsButton", "CorvantideOptionsMenu"},
             {"ChallengesButton", "ChallengesMenu"}}) {
        SCOPED_TRACE(buttonName);
        tap("StartPanel/" + buttonName);
        EXPECT_TRUE(MenuController::panelIsShowing(panelName));
        tap(panelName + "/CloseButton");
        ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("StartPanel"); }, 60));
    }
    // Comes last because it leaves the menu: the round replaces the main menu with the head-up
    // display.
    tap("StartPanel/PlayButton");
    EXPECT_TRUE(CorvantideControl::inGameplay);
    EXPECT_TRUE(MenuController::panelIsShowing("HUDPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("StartPanel"));
}

// Walks the button through its states in one go: absent without a feed, visible but not pressable
// until the content is loaded, then pressable with its badge, and absent again once the
// configuration disables it.
TEST_F(PanelsFixture, TheMoreGamesButtonFollowsTheFeedAndTheConfiguration) {
    MainMenu* menu = find<MainMenu>();
    engine::GameObject* more = menu->moreGamesButton->gameObject();
    menu->UpdateMoreGames();
    EXPECT_FALSE(more->activeSelf());  // no feed in the build
    auto* feed = createObject("MoreGames")->addComponent<MoreGamesController>();
    feed->enabledInBuild = true;
    // The method is called directly because nothing has been posted about the new feed yet.
    menu->UpdateMoreGames();
    EXPECT_TRUE(more->activeSelf());
    EXPECT_FALSE(menu->moreGamesButton->interactable());  // nothing loaded yet
    feed->contentLoaded = true;
    feed->moreGamesUpdated = true;
    // Here the method is not called: the menu has to refresh itself on the notification, within
    // this very call.
    NotificationServer::instance().postNotification("moreGamesStateUpdated");
    EXPECT_TRUE(menu->moreGamesButton->interactable());
    EXPECT_TRUE(menu->moreGamesUpdateBadge->activeSelf());
    // The setting outranks the feed: the content is still loaded and the button goes away all the
    // same.
    EnvironmentController::addEnvironmentValueForKey("true", "DisableMoreGamesButton");
    menu->UpdateMoreGames();
    EXPECT_FALSE(more->activeSelf());
}

TEST_F(PanelsFixture, ShareTextsCarryTheBestScoreAndANumberedMessage) {
    CorvantideControl::setHighScore(77);
    // No count configured: message 1.
    EXPECT_EQ(shareMessage("fallowmere_social_message_pregame_", "numPreGameShareMessages"),
              "Can you beat my best of 77 in Corvantide?");
    // With a count of 2 the number is drawn from 1 and 2, giving the two texts expected below.
    // Thirty draws miss one of them with a chance of about 2 in 2^30.
    EnvironmentController::addEnvironmentValueForKey("2", "numPostGameShareMessages");
    std::set<std::string> texts;
    for (int i = 0; i < 30; ++i)
        texts.insert(
            shareMessage("fallowmere_social_message_postgame_", "numPostGameShareMessages"));
    // The post-game texts serve both shooters: they name no game.
    EXPECT_EQ(texts, (std::set<std::string>{"My best score is 77. Beat that!",
                                            "77 points and counting. Your turn!"}));
}

TEST_F(PanelsFixture, PauseShowsOverThePlayAndItsOptionsQuitTheRound) {
    control->StartGame();
    runFrames(3);
    // Pressed through the static entry point, so the test needs no pointer to the panel.
    PausePanel::TogglePause();
    runFrames(3);
    EXPECT_TRUE(CorvantideControl::paused());
    EXPECT_TRUE(MenuController::panelIsShowing("PausePanel"));
    // The pause panel stands over the head-up display and does not replace it, unlike the changes
    // between the main menu and a round.
    EXPECT_TRUE(MenuController::panelIsShowing("HUDPanel"));
    tap("PausePanel/ResumeButton");
    EXPECT_FALSE(CorvantideControl::paused());
    EXPECT_FALSE(MenuController::panelIsShowing("PausePanel"));

    PausePanel::TogglePause();
    runFrames(3);
    tap("PausePanel/SettingsButton");
    ASSERT_TRUE(MenuController::panelIsShowing("CorvantideOptionsMenu"));
    // During play the quit button shows; closing returns to the pause panel.
    EXPECT_TRUE(object("CorvantideOptionsMenu/QuitButton")->activeSelf());
    tap("CorvantideOptionsMenu/CloseButton");
    EXPECT_TRUE(MenuController::panelIsShowing("PausePanel"));
    tap("PausePanel/SettingsButton");
    tap("CorvantideOptionsMenu/QuitButton");
    // Quitting from the options has to end both states. A pause left on would carry over into the
    // next round.
    EXPECT_FALSE(CorvantideControl::inGameplay);
    EXPECT_FALSE(CorvantideControl::paused());
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("StartPanel"); }, 60));
    EXPECT_FALSE(MenuController::panelIsShowing("CorvantideOptionsMenu"));
    // From the menu the quit button is hidden.
    tap("StartPanel/OptionsButton");
    // The same object was active a moment ago during play, so the button's visibility must be
    // decided anew each time the options open.
    EXPECT_FALSE(object("CorvantideOptionsMenu/QuitButton")->activeSelf());
}

TEST_F(PanelsFixture, TheRoundSteersWithTheStoredModeAndTheOptionsShowIt) {
    OptionsPanel* options = find<OptionsPanel>();
    // A fresh data folder: the default mode, circling around, is in force and shown.
    EXPECT_EQ(CorvantideControl::controlMode(), ControlMode::Circular);
    // Written straight into the preferences, past the sound object, so that the sliders below can
    // only have the values from storage.
    engine::Preferences::setFloat(CorvantideSound::kMusicVolumeKey, 0.3f);
    engine::Preferences::setFloat(CorvantideSound::kSfxVolumeKey, 0.6f);
    // The next scene start reads the stored mode.
    engine::Preferences::setInt(CorvantideControl::kControlModeKey, 1);
    // Stands for the next scene start. The stored number 1 means LeftRight; 0 is Direct and 2 is
    // the default, Circular.
    control->playtimeShouldBegin();
    runFrames(2);
    EXPECT_EQ(CorvantideControl::controlMode(), ControlMode::LeftRight);
    // Observed only from here on, so that any notification counted comes from opening the options
    // or from the later play start.
    int modeChanges = 0;
    NotificationServer::instance().addObserver(createObject("Observer"), "controlModeDidChange",
                                               [&modeChanges] { ++modeChanges; });
    tap("StartPanel/OptionsButton");
    EXPECT_TRUE(options->leftRightModeToggle->isOn());
    EXPECT_FALSE(options->circularModeToggle->isOn());
    // Filling the toggles from the stored mode must not pass for a choice by the player: opening
    // the panel sets toggles but announces no change.
    EXPECT_EQ(modeChanges, 0);
    EXPECT_FLOAT_EQ(options->musicVolumeSlider->value(), 0.3f);
    EXPECT_FLOAT_EQ(options->sfxVolumeSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(CorvantideSound::musicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(CorvantideSound::sfxVolume(), 0.6f);
    EXPECT_FALSE(options->inSetup);

    // A stored mode outside 0..3 plays, and shows, as the default.
    tap("CorvantideOptionsMenu/CloseButton");
    engine::Preferences::setInt(CorvantideControl::kControlModeKey, 5);
    control->playtimeShouldBegin();
    runFrames(2);
    EXPECT_EQ(CorvantideControl::controlMode(), ControlMode::Circular);
    tap("StartPanel/OptionsButton");
    EXPECT_TRUE(options->circularModeToggle->isOn());
    // All three others are checked, because an unknown number could leave the default toggle on
    // and still light a second one.
    for (engine::Toggle* t : {options->directModeToggle.get(), options->leftRightModeToggle.get(),
                              options->virtualStickModeToggle.get()})
        EXPECT_FALSE(t->isOn());
    // Still 0 after the second start moved the mode from LeftRight to Circular: reading a stored
    // mode announces nothing, only a player's pick does.
    EXPECT_EQ(modeChanges, 0);
}

TEST_F(PanelsFixture, TheMenuLeavesTheSoundSwitchesAsThePlayerSetThem) {
    // Switched off in the start-up menu's options before this game was entered.
    auto* sound = createObject("Sound")->addComponent<SoundController>();
    sound->turnSoundOff();
    sound->turnMusicOff();
    // Opening and closing the options is enough to set off an unwanted write, since the panel
    // fills its volume sliders as it moves in.
    tap("StartPanel/OptionsButton");
    tap("CorvantideOptionsMenu/CloseButton");
    ASSERT_TRUE(MenuController::panelIsShowing("StartPanel"));
    EXPECT_FALSE(SoundController::isSoundOn());
    EXPECT_FALSE(SoundController::isMusicOn());
    // The fallback of -1 tells a stored 0 (switched off) from a key that was never written.
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", -1), 0);
    EXPECT_EQ(engine::Preferences::getInt("QXV_music_is_on", -1), 0);
}

TEST_F(PanelsFixture, AHighScoreIsRecordedOnTheGamesBoardOfTheLocalGameServices) {
    // The file lies in the test's own data folder, so the scores written here do not mix with a
    // player's.
    const std::string file = engine::Application::persistentDataPath() + "/gameservices.json";
    auto services = std::make_shared<engine::LocalGameServices>(file);
    engine::GameServices::install(services);
    services->signIn(nullptr);
    EnvironmentController::addEnvironmentValueForKey("yes", "enable leaderboard controller");
    EnvironmentController::addEnvironmentValueForKey("google", "marketplaceForLinking");
    // The controller is a singleton that may have been set up by an earlier test. It is reset
    // after the services and the two settings are in place, so that the bootstrap below starts
    // from these.
    LeaderboardController::resetClassState();
    // Has to exist before the bootstrap and the score: it can report only what is logged during
    // its lifetime, and a missing board would show up as a log line, not as an error.
    engine::ConsoleCapture capture;
    LeaderboardController::instance().bootstrap();
    CorvantideControl::setHighScore(57);
    EXPECT_FALSE(capture.contains("no board identifier"));
    EXPECT_EQ(
        services->leaderboardLines(),
        std::vector<std::string>{std::string(Corvantide::kLeaderboardID) + ": local player 57"});
    // Services and controller outlive the scene, so both are cleared here; the fixture's TearDown
    // does not name them.
    engine::GameServices::install(nullptr);
    LeaderboardController::resetClassState();
}

// Sign up and Rate us tell the player in the error panel when their page does not open: no
// address configured, an address the platform refuses, or no browser opener to start.
TEST_F(PanelsFixture, LinkButtonsThatOpenNoPageSaySoInTheErrorPanel) {
    // The shell's error panel, as the boot scene has it.
    engine::GameObject* error = createObject("UtilityErrorPanel", object("GameUI"));
    error->addComponent<engine::RectTransform>();
    // The mover makes the object a panel for MenuController; it is registered below only after the
    // text is attached.
    error->addComponent<PanelMover>();
    auto* panel = error->addComponent<UtilityErrorPanel>();
    panel->description = createObject("Text", error)->addComponent<engine::Text>();
    MenuController::addPanel(error->getComponent<PanelMover>());
    // An empty folder used as the whole search path: whatever program would open a link cannot be
    // found there.
    const std::string empty = engine::Application::persistentDataPath() + "/no-opener";
    std::filesystem::create_directories(empty);
    const char* path = std::getenv("PATH");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string savedPath = path != nullptr ? path : "";

    struct Case {
        const char* what;
        const char* key;      // the configuration key the button reads
        const char* address;  // nullptr: the key is unset
        bool noBrowser;       // the opener cannot be found
        bool rateUs;          // Rate us, else Sign up
    };
    const Case cases[] = {
        {"sign up, no browser", "mailing list url", "https://fernlot.example/list", true, false},
        {"sign up, no address", "mailing list url", nullptr, false, false},
        {"rate us, no address", "app review url", nullptr, false, true},
        {"rate us, refused address", "app review url", "file:///etc/passwd", false, true},
        {"rate us, no browser", "app review url", "https://fernlot.example/review", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional removes the key, which clears the address a previous case stored. The
        // explicit type is needed because the two arms of the conditional have no common type of
        // their own.
        EnvironmentController::addEnvironmentValueForKey(
            c.address != nullptr ? std::optional<std::string_view>(c.address) : std::nullopt,
            c.key);
        if (c.noBrowser) {
            ::setenv("PATH", empty.c_str(), 1);
            // Real opening is turned on only after the search path points to the empty folder, so
            // a test run cannot start a browser.
            engine::Application::setOpenURLRecordOnly(false);
        }
        if (c.rateUs) {
            // The argument is ignored by the panel; it exists because the message carries a value.
            find<GameOverPanel>()->ShowRateUsConfirmation(true);
        } else {
            find<GameOverPanel>()->MailingListButtonPress();
        }
        ::setenv("PATH", savedPath.c_str(), 1);
        // Path and recording are both restored before the frames and checks below. A failed ASSERT
        // there leaves the test, and the changed environment would otherwise pass to the tests
        // that follow.
        engine::Application::setOpenURLRecordOnly(true);
        runFrames(5);
        EXPECT_TRUE(MenuController::panelIsShowing("UtilityErrorPanel"));
        // The fallback keeps a missing text from ending the run: it is compared as "?" and
        // reported as an ordinary mismatch.
        EXPECT_EQ(panel->description->text(),
                  LocalizationController::stringForKey("link_not_opened").value_or("?"));
        // The panel must be gone before the next case, or its check would pass on the message left
        // over from this one.
        panel->panelDidTap();
        runFrames(30);
        ASSERT_FALSE(MenuController::panelIsShowing("UtilityErrorPanel"));
    }
    // An address that opens shows no error.
    EnvironmentController::addEnvironmentValueForKey("https://fernlot.example/review",
                                                     "app review url");
    find<GameOverPanel>()->ShowRateUsConfirmation(true);
    runFrames(5);
    EXPECT_FALSE(MenuController::panelIsShowing("UtilityErrorPanel"));
    EXPECT_EQ(engine::Application::openedURLs().back(), "https://fernlot.example/review");
}

TEST_F(PanelsFixture, PickingAModeAndSlidingAVolumeSetThemAtOnce) {
    tap("StartPanel/OptionsButton");
    OptionsPanel* options = find<OptionsPanel>();
    ASSERT_TRUE(options->circularModeToggle->isOn());  // stored default 2
    tap("CorvantideOptionsMenu/ControlModes/DirectToggle");
    EXPECT_EQ(CorvantideControl::controlMode(), ControlMode::Direct);
    // The pick is stored at once, with no closing of the panel needed; Direct is stored as 0.
    EXPECT_EQ(engine::Preferences::getInt(CorvantideControl::kControlModeKey, -1), 0);
    // Only one toggle was tapped, so the one that was on has to be switched off by the group.
    EXPECT_FALSE(options->circularModeToggle->isOn());
    // The toggle that is on stays on when pressed again; the mode does not move.
    tap("CorvantideOptionsMenu/ControlModes/DirectToggle");
    EXPECT_TRUE(options->directModeToggle->isOn());
    tap("CorvantideOptionsMenu/ControlModes/VirtualStickToggle");
    EXPECT_EQ(CorvantideControl::controlMode(), ControlMode::VirtualStick);

    tap("CorvantideOptionsMenu/MusicSlider", 0.25f);
    // The tap position and the slider's travel need not agree to the pixel, so the volume may be
    // off by 0.01.
    EXPECT_NEAR(CorvantideSound::musicVolume(), 0.25f, 0.01f);
    CorvantideSound* sound = find<CorvantideSound>();
    float db = 0.0f;
    ASSERT_TRUE(sound->mixer->getFloat("music volume", db));
    // Compared with the volume actually set, not with 0.25, which allows the tighter tolerance. A
    // volume of 0.25 would give 20 * log10(0.25), about -12.04 dB.
    EXPECT_NEAR(db, 20.0f * std::log10(CorvantideSound::musicVolume()), 1e-3f);
    // A tap on the left edge gives exactly 0. Its logarithm is minus infinity, so the mixer must
    // get the floor of -80 dB instead.
    tap("CorvantideOptionsMenu/SfxSlider", 0.0f);
    EXPECT_FLOAT_EQ(CorvantideSound::sfxVolume(), 0.0f);
    ASSERT_TRUE(sound->mixer->getFloat("sfx volume", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
}

// ---- Challenges menu ----

TEST_F(PanelsFixture, AChallengeIsPickedStartedAndMarkedWhenCompleted) {
    tap("StartPanel/ChallengesButton");
    ChallengesMenu* menu = find<ChallengesMenu>();
    EXPECT_EQ(menu->progressCountText->text(), "0 / 15");
    ASSERT_EQ(menu->buttonsByChallenge.size(), 15u);
    tap("ChallengesMenu/ButtonList/Challenge5");
    ASSERT_TRUE(menu->detailPopup->activeSelf());
    EXPECT_EQ(menu->detailText->text(), "Survive 30 seconds without a gun.");
    // This challenge has no icon. The popup is shared by all challenges, so the check on
    // Challenge3 further down also proves that the hidden icon comes back.
    EXPECT_FALSE(menu->detailIcon->gameObject()->activeSelf());
    tap("ChallengesMenu/DetailPopup/CloseButton");
    EXPECT_FALSE(menu->detailPopup->activeSelf());
    tap("ChallengesMenu/ButtonList/Challenge3");
    EXPECT_TRUE(menu->detailIcon->gameObject()->activeSelf());
    EXPECT_EQ(menu->detailIcon->imageName(), "enemy_spike");
    tap("ChallengesMenu/DetailPopup/StartButton");
    ASSERT_NE(ChallengeManager::activeChallenge, nullptr);
    EXPECT_EQ(ChallengeManager::activeChallenge->name, "beatXLevelsWithoutDestroyingSpikes");
    EXPECT_TRUE(CorvantideControl::inGameplay);
    EXPECT_FALSE(MenuController::panelIsShowing("ChallengesMenu"));

    // Completed by a direct call, without playing to the goal; the round has to end by itself and
    // return to the challenges, not to the main menu.
    ChallengeManager::activeChallenge->Complete();
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("ChallengesMenu"); }, 60));
    engine::GameObject* third = object("ChallengesMenu/ButtonList/Challenge3");
    EXPECT_FALSE(third->getComponent<engine::Button>()->interactable());
    EXPECT_TRUE(third->transform()->find("Completed")->gameObject()->activeSelf());
    EXPECT_EQ(menu->progressCountText->text(), "1 / 15");
    EXPECT_FALSE(menu->detailPopup->activeSelf());
    // The flag is static and asks for this return. It must be spent once used, or a later ordinary
    // round would still carry it.
    EXPECT_FALSE(ChallengesMenu::shouldReturnToChallengesMenu);
}

// ---- Shop ----

TEST_F(PanelsFixture, ABoughtShipCostsItsPriceIsSelectedAndNeedsEnoughCoins) {
    // One coin short of the 200 that the arrow ship costs.
    CorvantideControl::setCoins(199);
    tap("StartPanel/ShopButton");
    ShopPanel* shop = find<ShopPanel>();
    ASSERT_TRUE(shop->hasInitialised);
    // The default ship counts as unlocked from the start, so the progress begins at 1 and not at
    // 0.
    EXPECT_EQ(shop->progressCountText->text(), "1 / 4");
    engine::GameObject* arrow = object("ShopPanel/ButtonList/arrowShip");
    engine::GameObject* standard = object("ShopPanel/ButtonList/defaultShip");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(standard->transform()->find("Selected")->gameObject()->activeSelf());
    EXPECT_FALSE(arrow->getComponent<engine::Button>()->interactable());
    // Pressing a button that is not interactable must change neither the wallet nor the unlocks.
    tap(arrow);
    EXPECT_EQ(CorvantideControl::coins(), 199);
    EXPECT_FALSE(CorvantideControl::ItemIsUnlocked("arrowShip"));

    // One more coin makes the button pressable at once.
    CorvantideControl::setCoins(200);
    EXPECT_TRUE(arrow->getComponent<engine::Button>()->interactable());
    tap(arrow);
    EXPECT_EQ(CorvantideControl::coins(), 0);
    EXPECT_TRUE(CorvantideControl::ItemIsUnlocked("arrowShip"));
    EXPECT_EQ(engine::Preferences::getString(CorvantideControl::kShipSelectKey), "arrowShip");
    EXPECT_TRUE(arrow->transform()->find("Selected")->gameObject()->activeSelf());
    EXPECT_FALSE(standard->transform()->find("Selected")->gameObject()->activeSelf());
    EXPECT_TRUE(arrow->transform()->find("PlayIcon")->gameObject()->activeSelf());
    // One event for the purchase; selecting the ship in the same press adds none.
    EXPECT_EQ(events(Event::COLLECTIBLE_UNLOCKED), 1);
    // The starting ship is selected again without any unlock.
    tap(standard);
    EXPECT_EQ(engine::Preferences::getString(CorvantideControl::kShipSelectKey), "defaultShip");
    tap("ShopPanel/CloseButton");
    tap("StartPanel/ShopButton");
    // Read after the shop was closed and opened again, which is when the count has to include the
    // new ship.
    EXPECT_EQ(shop->progressCountText->text(), "2 / 4");
}

TEST_F(PanelsFixture, CounterShipsUnlockWhenRefreshedAndShowProgressUpToTheGoal) {
    // Two ships are prepared through their counters: 73 is short of the goal of 100, while 40 is
    // past the goal of 25, so opening the shop must unlock the second one only.
    GameStateController::setPlayerIntForKey("enemies killed", 73);
    GameStateController::setPlayerIntForKey("spikes destroyed", 40);  // goal 25
    tap("StartPanel/ShopButton");
    engine::GameObject* sting = object("ShopPanel/ButtonList/stingShip");
    engine::GameObject* blade = object("ShopPanel/ButtonList/bladeShip");
    EXPECT_TRUE(CorvantideControl::ItemIsUnlocked("bladeShip"));
    EXPECT_FALSE(blade->transform()->find("ProgressBar")->gameObject()->activeSelf());
    EXPECT_FALSE(CorvantideControl::ItemIsUnlocked("stingShip"));
    EXPECT_TRUE(sting->transform()->find("ProgressBar")->gameObject()->activeSelf());
    EXPECT_EQ(sting->getComponent<ShopButton>()->progressText->text(), "73/100");
    // Pressable although locked, unlike a ship that is too dear: the press does not buy anything
    // but opens the panel with the goal.
    EXPECT_TRUE(sting->getComponent<engine::Button>()->interactable());
    EXPECT_EQ(events(Event::COLLECTIBLE_UNLOCKED), 1);

    // A locked counter ship opens its goal.
    tap(sting);
    ASSERT_TRUE(MenuController::panelIsShowing("ShopItemInfoPanel"));
    ShopItemInfoPanel* info = find<ShopItemInfoPanel>();
    EXPECT_EQ(info->description->text(), "Destroy 100 enemies in the tunnel to unlock this ship.");
    EXPECT_EQ(info->countText->text(), "73/100");
    // With "defaultShip" as the fallback the check holds even if no ship was ever stored.
    EXPECT_NE(engine::Preferences::getString(CorvantideControl::kShipSelectKey, "defaultShip"),
              "stingShip");
    tap("ShopItemInfoPanel/CloseButton");

    // The counter passes the goal while the shop is open: the next wallet change refreshes.
    GameStateController::setPlayerIntForKey("enemies killed", 130);
    // The counter stands at 130 but the progress stops at the goal, 100. Asking for it must not
    // unlock anything, as the next line checks.
    EXPECT_EQ(sting->getComponent<ShopButton>()->shopItem->countProgress(), 100);
    EXPECT_FALSE(CorvantideControl::ItemIsUnlocked("stingShip"));
    // The amount does not matter; it is the change of the wallet that makes the open shop look at
    // its items again.
    CorvantideControl::setCoins(5);
    EXPECT_TRUE(CorvantideControl::ItemIsUnlocked("stingShip"));
    // One for the blade ship at the opening and one for this ship. A refresh that reported old
    // unlocks again would give more.
    EXPECT_EQ(events(Event::COLLECTIBLE_UNLOCKED), 2);
    EXPECT_TRUE(sting->transform()->find("PlayIcon")->gameObject()->activeSelf());
    // The goal panel shows at most the goal.
    ShopItemInfoPanel::displayedItem = sting->getComponent<ShopButton>()->shopItem;
    // Opened by hand with the item set first, because a tap on the ship, now unlocked, would
    // select it and not show its goal.
    MenuController::showUI("ShopItemInfoPanel");
    runFrames(2);
    EXPECT_EQ(info->countText->text(), "100/100");
}

TEST_F(PanelsFixture, TheFloatingCoinCounterFollowsTheWalletAndThePanelSetting) {
    FloatingUI* floating = find<FloatingUI>();
    CoinCount* coins = find<CoinCount>();
    CorvantideControl::setCoins(42);
    EXPECT_EQ(coins->coinsText->text(), "42");
    EXPECT_TRUE(floating->coinCount->activeSelf());  // the menu shows it
    control->StartGame();
    runFrames(3);
    EXPECT_FALSE(floating->coinCount->activeSelf());  // the head-up display does not
    // Quitting leads back to a panel that wants the counter, so the setting has to work in both
    // directions and not just hide it.
    control->QuitGame();
    runFrames(3);
    EXPECT_TRUE(floating->coinCount->activeSelf());
}

// ---- Music ----

TEST(CorvantideSoundTest, DecibelsOfALinearVolume) {
    // Expected pairs for 20 * log10(linear) with a floor of -80 dB.
    struct Case {
        float linear, db;
    };
    // Half volume gives 20 * log10(0.5) = -6.0206 and a tenth gives -20. At 0.0001 the formula
    // reaches -80 by itself, so the floor joins on without a jump; 0 has no logarithm and takes
    // the floor.
    for (const Case c : {Case{0.0f, -80.0f}, Case{1.0f, 0.0f}, Case{0.5f, -6.0206f},
                         Case{0.1f, -20.0f}, Case{0.0001f, -80.0f}})
        EXPECT_NEAR(CorvantideSound::LinearToDecibels(c.linear), c.db, 1e-3f) << c.linear;
}

TEST_F(PanelsFixture, TheMusicSequenceNeverRepeatsALayerAndTwoLayersAlternate) {
    CorvantideSound* sound = find<CorvantideSound>();
    ASSERT_EQ(sound->musicSources.size(), 3u);
    ASSERT_GE(sound->sourceSequence.size(), 100u);
    // Starts at 1 because each entry is compared with the one before it. The same layer twice
    // running would leave a level change with nothing to fade to.
    for (std::size_t i = 1; i < sound->sourceSequence.size(); ++i)
        ASSERT_NE(sound->sourceSequence[i], sound->sourceSequence[i - 1]) << i;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        engine::Random::seed(seed);
        // Cut down to two layers and generated afresh. The old sequence is cleared first, as it
        // still holds indices for three layers.
        sound->musicSources.resize(2);
        sound->sourceSequence.clear();
        sound->GenerateSequence();
        ASSERT_GE(sound->sourceSequence.size(), 100u);
        // With two layers and no repeats the order can only alternate, so each entry equals the
        // one two places before it.
        for (std::size_t i = 2; i < sound->sourceSequence.size(); ++i)
            ASSERT_EQ(sound->sourceSequence[i], sound->sourceSequence[i - 2]) << i;
        // Needed beside the loop: a sequence made of a single layer would pass the comparison two
        // places back as well.
        EXPECT_NE(sound->sourceSequence[0], sound->sourceSequence[1]);
    }
}

TEST_F(PanelsFixture, ALevelChangeCrossFadesFromOneLayerToAnother) {
    CorvantideSound* sound = find<CorvantideSound>();
    const auto volumes = [sound] {
        std::vector<float> v;
        for (const auto& s : sound->musicSources) v.push_back(s->volume());
        return v;
    };
    const float fade = TunnelController::instance()->levelTransitionDuration;
    // The duration in seconds times 60 frames, plus a margin of 10, so a fade begun at the start
    // of play is over before the volumes are read.
    runFrames(static_cast<int>(fade * 60.0f) + 10);
    const int first = sound->sourceSequence[0];
    const int second = sound->sourceSequence[1];
    ASSERT_NE(first, second);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(volumes()[static_cast<std::size_t>(i)], i == first ? 1.0f : 0.0f) << i;
        // All three layers keep playing, the silent ones at volume 0; a change of level alters
        // volumes and does not start or stop a source.
        EXPECT_TRUE(sound->musicSources[static_cast<std::size_t>(i)]->isPlaying()) << i;
    }
    // Half-way through the change both layers are partly heard; at its end only the new one.
    sound->NextLevel();
    // The index moves at once, while the volumes follow over the length of the fade.
    EXPECT_EQ(sound->currSource, second);
    runFrames(static_cast<int>(fade * 30.0f));
    // The wide bounds of 0.2 and 0.8 say only that the fade is under way; they do not fix its
    // curve.
    EXPECT_GT(volumes()[static_cast<std::size_t>(first)], 0.2f);
    EXPECT_LT(volumes()[static_cast<std::size_t>(first)], 0.8f);
    EXPECT_GT(volumes()[static_cast<std::size_t>(second)], 0.2f);
    runFrames(static_cast<int>(fade * 30.0f) + 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(volumes()[static_cast<std::size_t>(i)], i == second ? 1.0f : 0.0f) << i;
    // The round's own "nextLevel" moves on again.
    NotificationServer::instance().postNotification("nextLevel", engine::Value(3));
    // NextLevel() above moved the index from 0 to 1 and the notification moves it to 2. The 3 it
    // carries is not taken as an index.
    EXPECT_EQ(sound->currIndex, 2);
    EXPECT_EQ(sound->currSource, sound->sourceSequence[2]);
}

// ---- On screen ----

class CorvantideWindowPanelsTest : public ::testsupport::WindowFixture<PanelsFixture> {
  protected:
    void SetUp() override {
        ::testsupport::WindowFixture<PanelsFixture>::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before frames are run without a window.
        if (!IsSkipped()) runFrames(3);
    }
    // The drawn frame, read back (RGBA rows from the bottom).
    std::vector<std::uint8_t> frame() {
        runFrames(2);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        // EXPECT and not ASSERT, because GoogleTest's fatal checks can be used only in functions
        // that return void.
        EXPECT_TRUE(system_->readFramePixels(rgba, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return rgba;
    }
    // The share of sampled pixels near the colour.
    static float share(const std::vector<std::uint8_t>& rgba, const engine::Color& colour) {
        const engine::Color32 c(colour);
        int near = 0, total = 0;
        // A step of 28 bytes takes every seventh pixel of four bytes, enough for a share and much
        // quicker than all. The i + 3 bound keeps the last sample whole.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 7) {
            ++total;
            // Each of red, green and blue may differ by up to 8 of 255; alpha is not compared.
            near += std::abs(rgba[i] - c.r) <= 8 && std::abs(rgba[i + 1] - c.g) <= 8 &&
                            std::abs(rgba[i + 2] - c.b) <= 8
                        ? 1
                        : 0;
        }
        // An empty picture gives 0 instead of a division by zero, so a check for a minimum share
        // then fails as it should.
        return total > 0 ? static_cast<float>(near) / static_cast<float>(total) : 0.0f;
    }
};

TEST_F(CorvantideWindowPanelsTest, TheMainMenuAndTheShopAreDrawn) {
    std::vector<std::uint8_t> menu = frame();
    ASSERT_EQ(menu.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    // The panel's body and the orange buttons fill most of the screen.
    EXPECT_GT(share(menu, Palette::kMenuBackground), 0.3f);
    EXPECT_GT(share(menu, Palette::kButton), 0.08f);
    // With CORVANTIDE_KEEP_SHOT set, the pictures are kept for a look by eye: its value is the
    // start of the file name, so "/tmp/a" gives "/tmp/a_menu.png".
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_menu.png", kWidth, kHeight, menu);

    tap("StartPanel/ShopButton");
    ASSERT_TRUE(MenuController::panelIsShowing("ShopPanel"));
    std::vector<std::uint8_t> shop = frame();
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_shop.png", kWidth, kHeight, shop);
    // Four ship cards, the default one selected: the cards' colour and the selection tint
    // show; the menu's large button area is gone.
    EXPECT_GT(share(shop, Palette::kShopCard), 0.05f);
    // Measured against the menu's own share and not a fixed number, since the shop has buttons in
    // the same colour too.
    EXPECT_LT(share(shop, Palette::kButton), share(menu, Palette::kButton));
    // The default ship's icon colour shows inside its card.
    EXPECT_GT(share(shop, engine::Color(0x4F / 255.0f, 0xC3 / 255.0f, 0xF7 / 255.0f, 1.0f)),
              0.002f);
}

// ---- Windows of any shape ----

struct WindowShape {
    int width;
    int height;
};

// The main menu and the pause panel in a portrait, a wide and a short window: every button
// whole inside the window, no two overlapping (nor the coin counter over one), the title
// clear of them, and each button drawn in its colour.
class CorvantideWindowShapesTest : public ::testsupport::WindowFixture<PanelsFixture>,
                                   public ::testing::WithParamInterface<WindowShape> {
  protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the window is made;
    // the parameter is already available at this point.
    CorvantideWindowShapesTest() {
        windowWidth = GetParam().width;
        windowHeight = GetParam().height;
    }
    // An element's rectangle on the screen (overlay canvases: world space is pixels).
    static engine::Rect screenRect(const engine::GameObject* object) {
        const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
        return engine::Rect::minMaxRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    }
    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        // Half a pixel is forgiven so that touching edges do not count. With a ending at 100, b
        // starting at 99.6 is clear of it (99.6 is not below 99.5), while b starting at 99
        // overlaps.
        return a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f &&
               a.yMin() < b.yMax() - 0.5f && b.yMin() < a.yMax() - 0.5f;
    }
    // The box the title's laid-out lines take on the screen (centred in its rectangle).
    static engine::Rect titleBox(engine::GameObject* panelObject) {
        engine::Transform* t = panelObject->transform()->find("TitleBar/Title");
        EXPECT_NE(t, nullptr);
        // The check above does not stop a function that returns a value, so the empty rectangle
        // ends it here. Its zero width then fails the caller's check for a title.
        if (t == nullptr) return engine::Rect();
        auto* text = t->gameObject()->getComponent<engine::Text>();
        const engine::Rect area = screenRect(t->gameObject());
        // Text is measured in the element's own units and the screen in pixels. An element 1000
        // units wide drawn over 800 pixels gives 0.8, so a line of 500 units takes 400 pixels.
        const float scale = area.width / text->getComponent<engine::RectTransform>()->rect().width;
        float widest = 0.0f;
        // The box goes by the widest line and not by the title's rectangle, which may be much
        // larger than the words in it.
        for (const engine::TextLine& line : text->lines()) widest = std::max(widest, line.width);
        const engine::Vector2 size(widest * scale, text->layout().height * scale);
        return engine::Rect(area.center() - size * 0.5f, size);
    }
    // The checks on one panel, with the other elements that stand over it.
    void expectLaidOutInside(const char* panelName, std::vector<engine::GameObject*> others) {
        SCOPED_TRACE(panelName);
        engine::GameObject* p = object(panelName);
        ASSERT_NE(p, nullptr);
        const int w = windowWidth;
        const int h = windowHeight;
        const engine::Rect window(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
        // Buttons come first and the other elements after them; `buttons` marks the border, which
        // the colour check in the loop relies on.
        std::vector<std::pair<std::string, engine::Rect>> boxes;
        for (engine::Button* b : p->getComponentsInChildren<engine::Button>())
            boxes.emplace_back(b->gameObject()->name(), screenRect(b->gameObject()));
        // Without this, a panel whose buttons were not found would pass every check below for lack
        // of anything to check.
        ASSERT_GE(boxes.size(), 2u);
        const std::size_t buttons = boxes.size();
        for (engine::GameObject* o : others) boxes.emplace_back(o->name(), screenRect(o));
        const engine::Rect title = titleBox(p);
        EXPECT_GT(title.width, 0.0f) << "no title";
        EXPECT_TRUE(title.xMin() >= 0.0f && title.xMax() <= w && title.yMin() >= 0.0f &&
                    title.yMax() <= h)
            << "the title runs out of the window";
        const std::vector<std::uint8_t> picture = framePicture(2);
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(w) * h * 4);
        if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(keep) + "_" + panelName + "_" +
                                             std::to_string(w) + "x" + std::to_string(h) + ".png",
                                         w, h, picture);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const auto& [name, r] = boxes[i];
            SCOPED_TRACE(name);
            EXPECT_TRUE(r.xMin() >= -0.5f && r.xMax() <= w + 0.5f && r.yMin() >= -0.5f &&
                        r.yMax() <= h + 0.5f)
                << "outside the window: " << r.xMin() << ", " << r.yMin() << " to " << r.xMax()
                << ", " << r.yMax();
            EXPECT_FALSE(overlap(r, title)) << "the title stands behind it";
            // Starting at i + 1 compares each pair once and no element with itself.
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(r, boxes[j].second)) << "overlaps " << boxes[j].first;
            // The elements passed in from outside, such as the coin counter, have to fit and keep
            // clear but are not drawn in the button colour.
            if (i >= buttons) continue;
            // Its body, beside the label at mid-height, in the button colour.
            const int x = static_cast<int>(r.xMin()) + 4;
            const int y = static_cast<int>(r.center().y);
            // Fatal on purpose: a button outside the window has failed above already, and reading
            // its pixel would run past the picture.
            ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h);
            // Four bytes per pixel, row by row. In a window 540 wide, x = 24 and y = 100 give (100
            // * 540 + 24) * 4 = 216096.
            const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
            const engine::Color32 c(Palette::kButton);
            EXPECT_TRUE(std::abs(picture[at] - c.r) <= 8 && std::abs(picture[at + 1] - c.g) <= 8 &&
                        std::abs(picture[at + 2] - c.b) <= 8)
                << "not drawn, or covered";
        }
    }
};

TEST_P(CorvantideWindowShapesTest, TheMainMenuAndThePausePanelFitTheWindow) {
    // Half a second at 60 frames a second, so that the panel has come to rest before its
    // rectangles are measured.
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("StartPanel"));
    engine::GameObject* coins = object("CoinCount");
    ASSERT_NE(coins, nullptr);
    ASSERT_TRUE(coins->activeInHierarchy()) << "the main menu shows the coin counter";
    expectLaidOutInside("StartPanel", {coins});

    control->StartGame();
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("HUDPanel"); }, 120));
    runFrames(30);
    // Down and up go into separate frames, so the game sees a whole key press. The pause panel is
    // reached by the key here and not by calling TogglePause().
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Escape));
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Escape));
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("PausePanel"));
    expectLaidOutInside("PausePanel", {});
}

INSTANTIATE_TEST_SUITE_P(CorvantideWindowShapes, CorvantideWindowShapesTest,
                         ::testing::Values(WindowShape{900, 500}, WindowShape{540, 960},
                                           WindowShape{300, 500}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             // Names each run by its size, such as 900x500; GoogleTest needs these
                             // names to be unique and accepts only letters, digits and
                             // underscores.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace Corvantide

namespace Corvantide {
namespace {

// The pause keys act on the panel in front: over the pause panel the options close back to
// it (the round stays paused behind them), and only from the pause panel does it resume.
TEST_F(CorvantideWindowPanelsTest, PauseKeysCloseTheOptionsBeforeTheyResumeTheRound) {
    // One whole press, then thirty frames. Each press must cause one step only: a key that closed
    // the options and resumed the round together would fail the checks after the second press.
    const auto key = [this](engine::KeyCode k) {
        engine::Input::queueEvent(engine::InputEvent::keyDown(k));
        runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::keyUp(k));
        runFrames(30);
    };
    control->StartGame();
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("HUDPanel"); }, 120));
    runFrames(30);
    // Both keys go through the same three steps, and the last step returns to play, which is where
    // the second key starts.
    for (engine::KeyCode k : {engine::KeyCode::Escape, static_cast<engine::KeyCode>('p')}) {
        SCOPED_TRACE(static_cast<int>(k));
        key(k);
        ASSERT_TRUE(CorvantideControl::paused());
        ASSERT_TRUE(MenuController::panelIsShowing("PausePanel"));
        tap("PausePanel/SettingsButton");
        runFrames(30);
        ASSERT_TRUE(MenuController::panelIsShowing("CorvantideOptionsMenu"));
        // panelIsShowing() tells that a panel is up but not which one lies in front, so the order
        // is read from the drawn colours.
        const std::vector<std::uint8_t> options = frame();
        EXPECT_GT(share(options, Palette::kToggleRow), 0.05f) << "the options are not in front";

        key(k);
        EXPECT_TRUE(CorvantideControl::paused()) << "the round resumed behind the options";
        EXPECT_FALSE(MenuController::panelIsShowing("CorvantideOptionsMenu"));
        EXPECT_TRUE(MenuController::panelIsShowing("PausePanel"));
        const std::vector<std::uint8_t> pause = frame();
        if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(keep) + "_pause_after_key.png", kWidth,
                                         kHeight, pause);
        // The pause panel is in front again: its buttons, no options rows.
        EXPECT_LT(share(pause, Palette::kToggleRow), 0.005f);
        // Together with the check above this needs the pause panel to be really drawn; a blank
        // picture would have no option rows either.
        EXPECT_GT(share(pause, Palette::kButton), 0.02f);

        key(k);
        EXPECT_FALSE(CorvantideControl::paused());
        EXPECT_FALSE(MenuController::panelIsShowing("PausePanel"));
        EXPECT_TRUE(CorvantideControl::inGameplay);
    }
}

// With the debug lines on, a round shows the ship's ring, the enemies' crosses and the
// tube's axis over the play; off, the same round draws none of them.
TEST_F(CorvantideWindowPanelsTest, DebugLinesDrawTheRingTheCrossesAndTheAxisInARound) {
    EnemyManager* enemies = EnemyManager::instance();
    // The fixture switched the enemies off; they are let in again before the round starts, because
    // without them there are no crosses to count.
    enemies->disable = false;
    control->StartGame();
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("HUDPanel"); }, 120));
    // An enemy a third of the way down the tube, where its cross is large enough to count.
    Tunnel* tube = TunnelController::instance()->currTunnel.get();
    ASSERT_NE(tube, nullptr);
    ASSERT_TRUE(runUntil(
        [enemies, tube] {
            // True as soon as one enemy's z falls below 35% of the tube's length; with no enemy
            // alive yet the loop is empty and the wait goes on.
            for (Enemy* e : enemies->liveEnemies)
                if (e->transform()->position().z < tube->length * 0.35f) return true;
            return false;
        },
        3000));
    const std::vector<std::uint8_t> plain = frame();
    // Switched on for a single picture and reset directly after it, ahead of the checks, so that a
    // failure cannot leave the lines on for later tests.
    engine::DebugDraw::setEnabled(true);
    const std::vector<std::uint8_t> lines = frame();
    engine::DebugDraw::reset();
    ASSERT_EQ(plain.size(), lines.size());
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT")) {
        engine::Png::writeAtomically(std::string(keep) + "_plain.png", kWidth, kHeight, plain);
        engine::Png::writeAtomically(std::string(keep) + "_debug.png", kWidth, kHeight, lines);
    }
    // Pixels of a debug line's colour (the play moves on between the two frames, so the
    // colours are counted rather than the frames compared).
    const auto count = [](const std::vector<std::uint8_t>& rgba, engine::Color colour) {
        const engine::Color32 c(colour);
        int n = 0;
        // Counts every pixel, not one in seven as share() does: a thin line could slip between the
        // samples. The tolerance of 40 is wider as well.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            n += std::abs(rgba[i] - c.r) <= 40 && std::abs(rgba[i + 1] - c.g) <= 40 &&
                         std::abs(rgba[i + 2] - c.b) <= 40
                     ? 1
                     : 0;
        }
        return n;
    };
    // In bytes this is 51, 255, 102, so with the tolerance a pixel counts when red is 11 to 91,
    // green at least 215 and blue 62 to 142.
    const engine::Color ring(0.2f, 1.0f, 0.4f, 1.0f);
    const engine::Color cross(1.0f, 0.3f, 0.3f, 1.0f);
    const engine::Color axis(1.0f, 1.0f, 1.0f, 1.0f);
    // The axis: white dashes around its middle on screen.
    TunnelCamera* rig = TunnelCamera::instance();
    const engine::Transform* t = tube->transform();
    // The point a tenth of the tube's length along its axis, projected to the screen. White is
    // common elsewhere in the picture, so the axis is looked for only around here.
    const engine::Vector3 middle =
        rig->tunnelCam->worldToScreenPoint(t->position() + t->forward() * (tube->length * 0.1f));
    const auto around = [&](const std::vector<std::uint8_t>& rgba) {
        std::vector<std::uint8_t> box;
        // A square of 31 by 31 pixels, 961 in all when it lies wholly in the window; pixels beyond
        // the edge are left out, which keeps the index inside the picture.
        for (int y = static_cast<int>(middle.y) - 15; y <= static_cast<int>(middle.y) + 15; ++y) {
            for (int x = static_cast<int>(middle.x) - 15; x <= static_cast<int>(middle.x) + 15;
                 ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                box.insert(box.end(), rgba.begin() + i, rgba.begin() + i + 4);
            }
        }
        return box;
    };
    // The ring's colour does not occur in the plain round, so any pixel of it afterwards comes
    // from the lines.
    EXPECT_EQ(count(plain, ring), 0);
    EXPECT_GT(count(lines, ring), 20) << "no ring around the ship";
    // The crosses' colour and white may occur in normal play, so these two checks ask for a clear
    // rise over the plain picture instead of a count from zero.
    EXPECT_GT(count(lines, cross), count(plain, cross) + 20) << "no crosses on the enemies";
    EXPECT_GT(count(around(lines), axis), count(around(plain), axis) + 10) << "no axis";
}

}  // namespace
}  // namespace Corvantide
