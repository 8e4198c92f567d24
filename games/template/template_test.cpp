#include "games/template/template.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/platform/ad_service.h"
#include "engine/platform/analytics_service.h"
#include "engine/ui/button.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/template/template_panels.h"
#include "shell/scenes/boot_scenes.h"
#include "shell/ui/ad_test_panel.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

// Boots the application's scenes straight into the starter game (single-game mode), with
// the internet check, network time and the cross-promotion feed on servers of the test.
class TemplateGameTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        analytics = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(analytics);
        log = std::make_unique<FrameLogRecorder>();
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        testsupport::HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        std::vector<std::string> flags = {"-verboselogging",       "yes",
                                          "-singleGameMode",       "yes",
                                          "-singleGameModeScenes", std::string(Template::kScene),
                                          "-InternetCheckURL",     http.url("/"),
                                          "-moreGamesProdHost",    feedHost,
                                          "-CloudTimeNTPServer1",  "127.0.0.1",
                                          "-CloudTimeNTPPort",     std::to_string(sntp.port())};
        BootScenes::registerScenes(scenes(), BootScenes::Options{flags, {Template::module()}});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(runUntil(
            [this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return log->count("LET THE GAMES BEGIN!") > 0;
            },
            600));
        runFrames(30);
        mainMenu = engine::findObjectOfType<Template::MainMenuUI>();
        gameOver = engine::findObjectOfType<Template::GameOverUI>(true);
        ASSERT_NE(mainMenu, nullptr);
        ASSERT_NE(gameOver, nullptr);
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    // Presses the scene's button of that name on the panel.
    void press(engine::Component* panel, const char* buttonName) {
        engine::Transform* found = panel->transform()->find(buttonName);
        ASSERT_NE(found, nullptr) << buttonName;
        auto* button = found->gameObject()->getComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << buttonName;
        button->onClick().invoke();
    }
    int events(std::string_view name) const {
        int n = 0;
        for (const auto& e : analytics->events()) n += e.name == name ? 1 : 0;
        return n;
    }
    void showGameOver() {
        MenuController::hideUI("MainMenu");
        MenuController::showUI("GameOver", engine::Value(12));
        runFrames(30);
        ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    }

    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    std::shared_ptr<engine::FakeAnalyticsService> analytics;
    std::unique_ptr<FrameLogRecorder> log;
    Template::MainMenuUI* mainMenu = nullptr;
    Template::GameOverUI* gameOver = nullptr;
};

TEST_F(TemplateGameTest, PlayStartsTheRoundAndTheMenuStaysLiveAfterIt) {
    EXPECT_EQ(MenuController::mainGroup(), "MainMenu");
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    const char* shareLine =
        "[MainMenuUI] Share button was pressed but the share information has not been hooked up "
        "yet.";

    press(mainMenu, "ShareButton");
    EXPECT_EQ(log->count("[MainMenuUI] Share button was pressed."), 1);
    EXPECT_EQ(log->count(shareLine), 1);
    EXPECT_EQ(events(FernlotAnalyticsController::Event::SHARE_CLICK), 1);
    // Share starts nothing: Play still answers.
    press(mainMenu, "PlayButton");
    press(mainMenu, "PlayButton");
    EXPECT_EQ(events(FernlotAnalyticsController::Event::ROUND_START), 1);
    EXPECT_EQ(log->count("Play button was pressed but"), 0) << "no error line";
    EXPECT_EQ(log->count("[MenuController] Cannot find UI"), 0);
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    EXPECT_FALSE(MenuController::panelIsShowing("MainMenu"));

    // The round ends on the game-over panel, whose Menu leads back to a live main menu.
    auto* view = engine::findObjectOfType<Template::GameViewUI>();
    ASSERT_NE(view, nullptr);
    press(view, "EndRoundButton");
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_EQ(gameOver->yourScoreText->text(), "0");
    press(gameOver, "PlayButton");
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("MainMenu"));
    press(mainMenu, "OptionsButton");
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_EQ(events(FernlotAnalyticsController::Event::ROUND_START), 1);
}

TEST_F(TemplateGameTest, TheGameOverPanelOffersTheMailingListWhileTheFeedIsEmpty) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        showGameOver();
        EXPECT_TRUE(gameOver->signupForMailingListBanner->activeSelf());
        EXPECT_FALSE(gameOver->moreGamesBanner->activeSelf());
        EXPECT_FALSE(gameOver->continueBanner->activeSelf());
        EXPECT_FALSE(gameOver->coinDoublerBanner->activeSelf());
        EXPECT_NE(gameOver->rateButton->activeSelf(), gameOver->shareButton->activeSelf());
        EXPECT_EQ(gameOver->yourScoreText->text(), "12");
        EXPECT_EQ(events(FernlotAnalyticsController::Event::MAILING_LIST_OFFER), visit);
        // Play twice before the panel moves in again: one change of panel, no error line.
        press(gameOver, "PlayButton");
        press(gameOver, "PlayButton");
        EXPECT_EQ(log->count("[GameOverUI] Play button was pressed but no play event"), 0);
        runFrames(30);
        EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
        EXPECT_FALSE(MenuController::panelIsShowing("GameOver"));
    }
}

// The banner's Sign up opens the sign-up panel over the game-over panel; Back returns to it,
// and OK opens the configured page once, or tells the player when none is configured.
TEST_F(TemplateGameTest, TheMailingListBannerLeadsToTheSignUpPanelAndBack) {
    showGameOver();
    ASSERT_TRUE(gameOver->signupForMailingListBanner->activeSelf());
    press(gameOver, "MailingListBanner/Button");
    runFrames(30);
    EXPECT_EQ(log->count("[MenuController] Cannot find UI"), 0);
    ASSERT_TRUE(MenuController::panelIsShowing("MailingListSignupPanel"));
    auto* signup = engine::findObjectOfType<Template::MailingListSignupUI>();
    ASSERT_NE(signup, nullptr);
    press(signup, "CancelButton");
    runFrames(30);
    EXPECT_FALSE(MenuController::panelIsShowing("MailingListSignupPanel"));
    EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));

    const std::size_t opened = engine::Application::openedURLs().size();
    EnvironmentController::addEnvironmentValueForKey("https://lists.example/starter",
                                                     "mailing list url");
    press(gameOver, "MailingListBanner/Button");
    runFrames(30);
    press(signup, "OKButton");
    press(signup, "OKButton");
    runFrames(30);
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), "https://lists.example/starter");
    EXPECT_EQ(events(FernlotAnalyticsController::Event::MAILING_LIST_CLICK), 3);
    EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_FALSE(MenuController::panelIsShowing("MailingListSignupPanel"));

    // No page configured: nothing opens and the error panel says so.
    EnvironmentController::addEnvironmentValueForKey(std::nullopt, "mailing list url");
    press(gameOver, "MailingListBanner/Button");
    runFrames(30);
    press(signup, "OKButton");
    runFrames(30);
    EXPECT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_TRUE(MenuController::panelIsShowing("UtilityErrorPanel"));
}

TEST_F(TemplateGameTest, ShareOnTheGameOverPanelSharesThePostGameTextEachTime) {
    showGameOver();
    press(gameOver, "ShareButton");
    press(gameOver, "ShareButton");
    EXPECT_EQ(log->count("[GameOverUI] Share button was pressed."), 2);
    EXPECT_EQ(events(FernlotAnalyticsController::Event::SHARE_CLICK), 2);
    // The localised post-game text goes to the share controller each time.
    EXPECT_EQ(log->count("shareText: I just played the starter game!"), 2);
}

// The developer panel's advertising checks name how a rewarded video ended, once.
TEST_F(TemplateGameTest, TheAdTestPanelShowsTheOutcomeOfARewardedVideo) {
    auto ads = std::make_shared<engine::FakeAdService>();
    ads->setReady(true);
    engine::AdService::install(ads);
    // The last rewarded video lies longer ago than the least interval between two.
    GameStateController::setPlayerFloatForKey("LastVideoAd", -100.0f);
    MenuController::showUI("DevOptionsPanel");
    runFrames(30);
    auto* panel = engine::findObjectOfType<AdTestPanel>();
    ASSERT_NE(panel, nullptr);

    ads->setCompletesAtOnce(false);
    press(panel, "RewardedButton");
    EXPECT_EQ(panel->status->text(), "TRY REWARDED");
    runFrames(2);
    ASSERT_EQ(ads->shows().size(), 1u) << "the request reaches the advertising service";
    ads->completeShow(engine::AdShowResult::Finished);
    runFrames(2);
    EXPECT_EQ(panel->status->text(), "ad completed doubleCollectableRv");

    // Only the first outcome is shown: a later skip of another request is not.
    panel->status->setText("");
    AdNetworkController::showContinueRewardVideo(nullptr, nullptr);
    ads->completeShow(engine::AdShowResult::Skipped);
    runFrames(2);
    EXPECT_EQ(panel->status->text(), "");
    engine::AdService::install(nullptr);
}

}  // namespace
