#include "games/template/template.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/platform/ad_service.h"
#include "engine/ui/button.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/template/template_panels.h"
#include "shell/ui/ad_test_panel.h"
#include "testing/shell/single_game_fixture.h"

namespace {

// The application's scenes booted straight into the starter game, every level of log line
// recorded, until it has begun.
class TemplateGameTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        verboseLogging = true;
        ASSERT_NO_FATAL_FAILURE(bootInto(Template::module(), std::string(Template::kScene), [this] {
            return log->count("LET THE GAMES BEGIN!") > 0;
        }));
        mainMenu = engine::findObjectOfType<Template::MainMenuUI>();
        gameOver = engine::findObjectOfType<Template::GameOverUI>(true);
        ASSERT_NE(mainMenu, nullptr);
        ASSERT_NE(gameOver, nullptr);
    }

    // Runs the click listeners of the scene's button at `path` below the panel, as a press of
    // it does (no input event).
    void invoke(engine::Component* panel, const char* path) {
        engine::Transform* found = panel->transform()->find(path);
        ASSERT_NE(found, nullptr) << path;
        auto* button = found->gameObject()->getComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->onClick().invoke();
    }
    void showGameOver() {
        MenuController::hideUI("MainMenu");
        MenuController::showUI("GameOver", engine::Value(12));
        runFrames(30);
        ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    }

    Template::MainMenuUI* mainMenu = nullptr;
    Template::GameOverUI* gameOver = nullptr;
};

TEST_F(TemplateGameTest, PlayStartsTheRoundAndTheMenuStaysLiveAfterIt) {
    EXPECT_EQ(MenuController::mainGroup(), "MainMenu");
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    const char* shareLine =
        "[MainMenuUI] Share button was pressed but the share information has not been hooked up "
        "yet.";

    invoke(mainMenu, "ShareButton");
    EXPECT_EQ(log->count("[MainMenuUI] Share button was pressed."), 1);
    EXPECT_EQ(log->count(shareLine), 1);
    EXPECT_EQ(events(FernlotAnalyticsController::Event::SHARE_CLICK), 1);
    // Share starts nothing: Play still answers.
    invoke(mainMenu, "PlayButton");
    invoke(mainMenu, "PlayButton");
    EXPECT_EQ(events(FernlotAnalyticsController::Event::ROUND_START), 1);
    EXPECT_EQ(log->count("Play button was pressed but"), 0) << "no error line";
    EXPECT_EQ(log->count("[MenuController] Cannot find UI"), 0);
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    EXPECT_FALSE(MenuController::panelIsShowing("MainMenu"));

    // The round ends on the game-over panel, whose Menu leads back to a live main menu.
    auto* view = engine::findObjectOfType<Template::GameViewUI>();
    ASSERT_NE(view, nullptr);
    invoke(view, "EndRoundButton");
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_EQ(gameOver->yourScoreText->text(), "0");
    invoke(gameOver, "PlayButton");
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("MainMenu"));
    invoke(mainMenu, "OptionsButton");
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
        invoke(gameOver, "PlayButton");
        invoke(gameOver, "PlayButton");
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
    invoke(gameOver, "MailingListBanner/Button");
    runFrames(30);
    EXPECT_EQ(log->count("[MenuController] Cannot find UI"), 0);
    ASSERT_TRUE(MenuController::panelIsShowing("MailingListSignupPanel"));
    auto* signup = engine::findObjectOfType<Template::MailingListSignupUI>();
    ASSERT_NE(signup, nullptr);
    invoke(signup, "CancelButton");
    runFrames(30);
    EXPECT_FALSE(MenuController::panelIsShowing("MailingListSignupPanel"));
    EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));

    const std::size_t opened = engine::Application::openedURLs().size();
    EnvironmentController::addEnvironmentValueForKey("https://lists.example/starter",
                                                     "mailing list url");
    invoke(gameOver, "MailingListBanner/Button");
    runFrames(30);
    invoke(signup, "OKButton");
    invoke(signup, "OKButton");
    runFrames(30);
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), "https://lists.example/starter");
    EXPECT_EQ(events(FernlotAnalyticsController::Event::MAILING_LIST_CLICK), 3);
    EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_FALSE(MenuController::panelIsShowing("MailingListSignupPanel"));

    // No page configured: nothing opens and the error panel says so.
    EnvironmentController::addEnvironmentValueForKey(std::nullopt, "mailing list url");
    invoke(gameOver, "MailingListBanner/Button");
    runFrames(30);
    invoke(signup, "OKButton");
    runFrames(30);
    EXPECT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_TRUE(MenuController::panelIsShowing("UtilityErrorPanel"));
}

TEST_F(TemplateGameTest, ShareOnTheGameOverPanelSharesThePostGameTextEachTime) {
    showGameOver();
    invoke(gameOver, "ShareButton");
    invoke(gameOver, "ShareButton");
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
    invoke(panel, "RewardedButton");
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
