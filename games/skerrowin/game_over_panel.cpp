/*
 * Fills in the panel shown after a death, decides which offers and buttons appear, and answers the
 * presses. Moving in reads the round's figures from SkerrowinControl and switches the banners.
 * Each video offer hands AdNetworkController two callbacks, one for no video and one for the
 * reward, which look up the panel and the controller again when they run. buttonWasPressed is the
 * shared guard: starting a video or leaving sets it, moving in or a missing video clears it.
 * BackToMainMenu ends the round, then CompleteBackToMainMenu logs and swaps the panels.
 */
#include "games/skerrowin/game_over_panel.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/ascii.h"
#include "engine/core/random.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/game_services.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/link_opener.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/skerrowin/skerrowin_control.h"
#include "games/skerrowin/tuning.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/rateshare/rate_me_controller.h"
#include "shell/rateshare/share_controller.h"

namespace Skerrowin {

namespace {

FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

std::shared_ptr<engine::AnalyticsEventData> levelData(int level) {
    auto d = std::make_shared<engine::AnalyticsEventData>();
    d->set("level", engine::Value(level));
    return d;
}

// A reference with no object behind it is skipped, so a layout that lacks one of the banners or
// buttons still works.
void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

bool signedIn() {
    const std::shared_ptr<engine::GameServices> services = engine::GameServices::current();
    return services != nullptr && services->isSignedIn();
}

const std::string_view kNetwork = Tuning::kAdNetworkLabel;

}  // namespace

std::string shareText(std::string_view keyPrefix, std::string_view countKey) {
    // A count below 1 leaves no range to draw from: it reads as 1.
    const int count = std::max(1, EnvironmentController::intForKey(countKey));
    // The upper bound is exclusive, so a count of 3 draws 1, 2 or 3, and the number drawn becomes
    // the end of the text's key. A key with no text gives an empty string, which the loop below
    // leaves alone.
    const int n = engine::Random::range(1, count + 1);
    std::string text =
        LocalizationController::stringForKey(fmt::format("{}{}", keyPrefix, n)).value_or("");
    const std::string best = std::to_string(SkerrowinControl::highScore());
    // The search resumes behind the digits just inserted, so each marker is handled once. With a
    // high score of 250, "<1>! Beat <1>" becomes "250! Beat 250".
    for (std::size_t at = text.find("<1>"); at != std::string::npos; at = text.find("<1>", at)) {
        text.replace(at, 3, best);
        at += best.size();
    }
    return text;
}

bool GameOverPanel::isWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               engine::ascii::equalsIgnoreCase(url.substr(0, scheme.size()), scheme);
    };
    return startsWith("http://") || startsWith("https://");
}

void GameOverPanel::panelWillMoveIn() {
    // Cleared before the controller is looked up, so the buttons answer again even when there is
    // no controller to fill the panel from.
    buttonWasPressed = false;
    SkerrowinControl* control = SkerrowinControl::find();
    if (control == nullptr) return;
    if (engine::Text* t = scoreText.get())
        t->setText(std::to_string(SkerrowinControl::playerScore()));
    if (engine::Text* t = highScoreText.get())
        t->setText(std::to_string(SkerrowinControl::highScore()));
    if (engine::Text* t = levelText.get()) t->setText(std::to_string(control->level));
    if (engine::Text* t = highLevelText.get())
        t->setText(std::to_string(SkerrowinControl::highLevel()));

    // The banners stand in a fixed order of precedence: continue, coin doubler, cross-promotion,
    // mailing list. Each condition requires the earlier ones to be false, so if both a continue
    // and a doubler are due, only the continue appears, and shouldShowDoubleCoins is not even
    // asked. The mailing list needs no condition of its own, which is why one banner is always
    // left to show.
    const bool showContinue = control->shouldShowContinue();
    const bool showDouble = !showContinue && control->shouldShowDoubleCoins();
    const bool showMoreGames = !showContinue && !showDouble && control->shouldShowGameBanner() &&
                               !EnvironmentController::boolForKey("DisableMoreGamesBanner");
    const bool showMailing = !showContinue && !showDouble && !showMoreGames;
    setActive(continueOption, showContinue);
    setActive(doubleCoinsOption, showDouble);
    setActive(moreGamesBox, showMoreGames);
    setActive(signupForMailingListBanner, showMailing);
    const std::string coins = std::to_string(control->coinsCollectedThisGame);
    const std::string score = std::to_string(SkerrowinControl::playerScore());
    // Offers are logged here, when they are put on screen; the matching click and completion
    // events come from the button handlers and use the same placement names.
    if (FernlotAnalyticsController* a = analytics()) {
        if (showContinue)
            a->logEventContinueOffer(coins, score, "continueRv", kNetwork,
                                     levelData(control->level));
        if (showDouble)
            a->logEventCoinDoublerOffer(coins, score, "doubleCollectableRv", kNetwork,
                                        levelData(control->level));
        if (showMailing) a->logEventMailingListOffer();
    }
    if (showMoreGames) {
        MoreGamesController* feed = engine::findObjectOfType<MoreGamesController>();
        if (feed != nullptr && moreGamesBanner) {
            // The feed may have no entry for a banner; Initialize is then not called, though the
            // box around it stays active.
            if (std::optional<GameEntity> entry = feed->gameDataForAd(MoreGamesAdType::Banner))
                moreGamesBanner->Initialize(*entry);
        }
    }
    if (engine::Button* b = leaderboardButton.get()) b->setInteractable(signedIn());
    const bool rate =
        GameStateController::playerIntForKey("corvantide rate shows", 0) < kMaxRateShows;
    // Exactly one of the two buttons shows. With a stored count of 0, 1 or 2 it is an even draw
    // between them; from 3 on rate is false and the share button is certain. The count is only
    // read here, not raised.
    const bool share = !rate || engine::Random::value() < 0.5f;
    setActive(rateUsButton, rate && !share);
    setActive(shareButton, share);
}

void GameOverPanel::ContinueButtonPress() {
    if (buttonWasPressed) return;
    // Stays set while the video is pending, which also blocks the doubler and the way back to the
    // menu. After a reward nothing here clears it; the next panelWillMoveIn does.
    buttonWasPressed = true;
    SkerrowinControl* control = SkerrowinControl::find();
    if (control == nullptr) return;
    const std::string coins = std::to_string(control->coinsCollectedThisGame);
    const std::string score = std::to_string(SkerrowinControl::playerScore());
    if (FernlotAnalyticsController* a = analytics())
        a->logEventContinueClick(coins, score, "continueRv", kNetwork);
    // The callbacks hold a reference instead of a bare pointer because they may run after the
    // panel is gone; get() then yields null and the panel is left out.
    engine::Ref<GameOverPanel> self = this;
    AdNetworkController::showContinueRewardVideo(
        [self] {
            // No video: the panel stays as it is and can be pressed again.
            if (GameOverPanel* panel = self.get()) panel->buttonWasPressed = false;
        },
        [coins, score](int) {
            // Logs the coins and score copied at the press, so the click and completion events
            // carry the same figures whatever has changed since.
            if (FernlotAnalyticsController* a = analytics())
                a->logEventContinueComplete(coins, score, "continueRv", kNetwork);
            if (SkerrowinControl* c = SkerrowinControl::find()) c->ContinueGame();
        });
}

void GameOverPanel::DoubleCoinsButtonPress() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    SkerrowinControl* control = SkerrowinControl::find();
    if (control == nullptr) return;
    // Taken before the video, so the completion event reports the coins as they were before
    // doubling.
    const std::string coins = std::to_string(control->coinsCollectedThisGame);
    if (FernlotAnalyticsController* a = analytics())
        a->logEventCoinDoublerClick(coins, "doubleCollectableRv", kNetwork);
    engine::Ref<GameOverPanel> self = this;
    AdNetworkController::showDoubleCollectableRewardVideo(
        [self] {
            if (GameOverPanel* panel = self.get()) panel->buttonWasPressed = false;
        },
        [self, coins](int) {
            if (FernlotAnalyticsController* a = analytics())
                a->logEventCoinDoublerComplete(coins, "doubleCollectableRv", kNetwork);
            // The coins are doubled before BackToMainMenu ends the round through FullGameOver;
            // keep that order. The doubling does not depend on the panel still existing.
            if (SkerrowinControl* c = SkerrowinControl::find()) c->DoubleNewCoins();
            if (GameOverPanel* panel = self.get()) {
                // BackToMainMenu returns at once while the flag is set, so without this line the
                // player would be left on the panel after the reward.
                panel->buttonWasPressed = false;
                panel->BackToMainMenu();
            }
        });
}

void GameOverPanel::BackToMainMenu() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    // Ends the round before the panels change. Without a controller the menu is still reached.
    if (SkerrowinControl* control = SkerrowinControl::find()) control->FullGameOver();
    CompleteBackToMainMenu();
}

void GameOverPanel::CompleteBackToMainMenu() {
    // The controller is needed for the log entry alone; the panels are swapped either way. This
    // method does not look at buttonWasPressed, so the guard lies with its caller.
    if (const SkerrowinControl* control = SkerrowinControl::find()) {
        if (FernlotAnalyticsController* a = analytics())
            a->logEventRestartGame(std::to_string(SkerrowinControl::playerScore()),
                                   control->continueAvailableText(), levelData(control->level));
    }
    MenuController::hideUI("GameOverPanel");
    MenuController::showUI("MainMenu");
}

void GameOverPanel::ShareButtonPress() {
    if (FernlotAnalyticsController* a = analytics()) a->logEventShareClick("GameOver");
    // Sharing leaves the panel where it is, so it neither checks nor sets buttonWasPressed.
    ShareController::ShareScreenshot(
        shareText("fallowmere_social_message_postgame_", "numPostGameShareMessages"));
}

void GameOverPanel::ShowRateUsConfirmation(const engine::Value&) {
    if (FernlotAnalyticsController* a = analytics()) a->logEventRateMeClick("GameOver");
    if (RateMeController* rate = RateMeController::instance()) rate->showRateMe();
}

void GameOverPanel::ShowLeaderboards() {
    if (const std::shared_ptr<engine::GameServices> services = engine::GameServices::current())
        services->showLeaderboardScreen();
}

void GameOverPanel::MailingListButtonPress() {
    if (FernlotAnalyticsController* a = analytics()) a->logEventMailingListClick("GameOver");
    // A missing setting becomes an empty string, which isWebAddress refuses, so it ends in the
    // same log entry and player message as a malformed address.
    const std::string url = EnvironmentController::stringForKey("mailing list url").value_or("");
    if (!isWebAddress(url)) {
        ZDebug::LogError(fmt::format(
            "[GameOverPanel] \"mailing list url\" is no http:// or https:// address: '{}'; "
            "nothing opened",
            url));
        LinkOpener::tellNotOpened("GameOverPanel", "the mailing list address was refused");
        return;
    }
    LinkOpener::open(url, "GameOverPanel");
}

}  // namespace Skerrowin
