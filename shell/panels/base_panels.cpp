/*
 * Reacts to the buttons of the menu, game-over, in-game and developer panels, and keeps the score
 * and coin labels up to date. Buttons move between panels by hiding and showing them by name
 * through MenuController. On the two larger panels buttonWasPressed blocks repeated presses and is
 * cleared when the panel moves in. Advertising answers come back later through callbacks that hold
 * an engine::Ref, so a panel destroyed meanwhile is passed over. The labels subscribe to
 * notifications on start and must unsubscribe on destruction.
 */
#include "shell/panels/base_panels.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/game_services.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/moregames/more_games_views.h"
#include "shell/rateshare/rate_me_controller.h"

namespace {

// The label the post-game interstitial event gives for the advertising network: the
// controller's one wrapper over the platform's advertising service.
constexpr const char* kAdNetworkLabel = "NativeEngineAds";

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    // A reference that yields no object is passed over, so callers need not check which objects a
    // panel has.
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

// The leaderboard button of both menus: the leaderboard when signed in, the sign-in again
// otherwise; nothing without a leaderboard platform.
void openLeaderboards() {
    LeaderboardController& controller = LeaderboardController::instance();
    if (controller.platform() == nullptr) return;
    std::shared_ptr<engine::GameServices> services = engine::GameServices::current();
    // No services object counts as not signed in, so that case also ends in a new login attempt.
    if (services != nullptr && services->isSignedIn()) {
        controller.showLeaderboards();
    } else {
        controller.retryLogin();
    }
}

// The boxed integer of a score or coin notification; 0 with an error line otherwise.
int boxedInt(const engine::Value& note, const char* who) {
    // Accepts either integer kind a sender may box; a string or a boolean goes to the error line
    // below.
    if (note.is<int>() || note.is<std::int64_t>()) return note.as<int>();
    ZDebug::LogError(
        fmt::format("[{}] The notification carries {}, not an integer", who, note.kindName()));
    return 0;
}

}  // namespace

// ---- MainMenu ---------------------------------------------------------------------------

void MainMenu::panelWillMoveIn() {
    // navigateTo leaves the flag set when it hides this menu. Without the reset, the menu would
    // ignore its buttons the next time it is shown.
    buttonWasPressed = false;
    CloseButton::show(false);
    UpdateMoreGames();
}

// Being in the build decides whether the button is visible, having games to show decides whether
// it can be pressed. A build with the feature but no games yet shows a disabled button; without a
// controller, button and badge are both hidden.
void MainMenu::UpdateMoreGames() {
    ZDebug::Log("[MAIN MENU] Updating more games button...");
    MoreGamesController* controller = MoreGamesController::instance();
    const bool enabled = controller != nullptr && controller->enabledInBuild;
    const bool available = controller != nullptr && controller->moreGamesAvailable();
    const bool updated = controller != nullptr && controller->moreGamesUpdated;
    if (engine::Button* button = moreGamesButton.get()) {
        button->gameObject()->setActive(enabled);
        button->setInteractable(available);
    }
    setActive(moreGamesUpdateBadge, updated);
}

void MainMenu::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    ChallengeManager* challenges = ChallengeManager::instance();
    // The event still goes out without a challenge manager, with "none" as the challenge.
    const std::string challenge = challenges != nullptr ? challenges->activeChallengeName : "none";
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    const std::string prefix = storage != nullptr ? storage->gamePrefix() : std::string();
    // The key is built per game: the prefix "abc" gives "abc_previouscollectible". A game that has
    // stored nothing yet reports 0.
    const int collectible =
        GameStateController::playerIntForKey(prefix + "_previouscollectible", 0);
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
        analytics->logEventRoundStart(challenge, std::to_string(collectible));
}

// Shared by the five buttons that leave for another panel. Setting the flag first means that a
// quick second press, on the same button or another, cannot open a second panel.
void MainMenu::navigateTo(const char* panel) {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::hideUI("MainMenu");
    MenuController::showUI(panel);
}

void MainMenu::OptionsButtonWasPressed() {
    navigateTo("OptionsMenu");
}
void MainMenu::CollectionButtonWasPressed() {
    navigateTo("CollectionPanel");
}
void MainMenu::MoreGamesButtonWasPressed() {
    navigateTo("MoreGamesPanel");
}
void MainMenu::ChallengesButtonWasPressed() {
    navigateTo("ChallengesPanel");
}
void MainMenu::CreditsButtonWasPressed() {
    navigateTo("CreditsPanel");
}

void MainMenu::ShareButtonWasPressed() {
    // Tests the flag but does not set it: the menu stays open, so sharing can be pressed again,
    // though not once a press has begun to leave the menu.
    if (buttonWasPressed) return;
    ZDebug::LogWhite("[MainMenuUI] Share button was pressed.");
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
        analytics->logEventShareClick("MainMenu");
}

void MainMenu::LeaderboardButtonWasPressed() {
    if (buttonWasPressed) return;
    ZDebug::LogWhite("[MainMenuUI] Leaderboard button was pressed.");
    openLeaderboards();
}

// ---- GameOver ---------------------------------------------------------------------------

void GameOver::start() {
    const int configured = EnvironmentController::intForKey("postGameAdInterval");
    // Values below 2, including 0, give way to the default. PostResetBoard divides by this number,
    // so it must not be zero.
    postGameAdInterval = configured >= 2 ? configured : kDefaultPostGameAdInterval;
}

void GameOver::panelWillMoveIn() {
    buttonWasPressed = false;
    engine::GameObject* banner = moreGamesBanner.get();
    // Only a banner that is already visible gets an entry; a hidden one is left as it was.
    if (banner != nullptr && banner->activeSelf()) {
        if (MoreGamesController* controller = MoreGamesController::instance()) {
            if (auto entry = controller->gameDataForAd(MoreGamesAdType::Banner)) {
                if (auto* view = banner->getComponent<MoreGamesAdBanner>())
                    view->Initialize(*entry);
            }
        }
    }
    RateMeController* rateMe = RateMeController::instance();
    const bool rate = rateMe != nullptr && rateMe->canShowRateButtonAfterLevelWin();
    // The rate and share buttons exclude each other: exactly one of them is asked for, and share
    // is the choice when there is no rating controller.
    setActive(rateButton, rate);
    setActive(shareButton, !rate);
}

// The score may arrive as text, shown unchanged, or as either integer kind. Anything else is
// logged and shown as 0, so the label never keeps the score of an earlier game.
void GameOver::setPanelContext(const engine::Value& context) {
    if (const std::string* text = context.tryGet<std::string>()) {
        updateScores(*text);
    } else if (context.is<std::int64_t>() || context.is<int>()) {
        updateScores(std::to_string(context.as<std::int64_t>()));
    } else {
        ZDebug::LogWarning(
            fmt::format("[GameOver] A score context of kind {} shows as 0", context.kindName()));
        updateScores(std::string(1, '0'));
    }
}

void GameOver::updateScores(const std::string& score) {
    if (engine::Text* text = yourScoreText.get()) text->setText(score);
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    // The best score is read from storage and not compared with the score passed in, so a new
    // record has to be stored before the panel receives its context.
    if (engine::Text* text = highestScoreText.get())
        text->setText(std::to_string(storage != nullptr ? storage->HighScore() : 0));
}

// Clears all four banners, so that the one chosen afterwards is the only one visible.
void GameOver::hideAllBanners() {
    setActive(coinDoublerBanner, false);
    setActive(continueBanner, false);
    setActive(signupForMailingListBanner, false);
    setActive(moreGamesBanner, false);
}

void GameOver::PostResetBoard() {
    // The board is reset: the next game over belongs to a new playthrough.
    coinsDoubledThisPlaythrough = false;
    // With an interval of 3, counts 0, 3 and 6 give remainder 0 and lead to an ad, while 1, 2, 4
    // and 5 go straight to the menu.
    const int remainder = postGameInterstitialShowCount % postGameAdInterval;
    ZDebug::LogWhite(
        fmt::format("[GameOver] Checking for interstitial count (set to {}). Modulo result is: {}",
                    postGameAdInterval, remainder));
    if (remainder != 0) {
        ZDebug::LogGreen("[GameOver] Not showing an ad.");
        MenuController::showUI("MainMenu");
    } else {
        ZDebug::LogRed("[GameOver] Showing an ad now.");
        if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
            analytics->logEventInterstitialPostGameShown(
                AdNetworkController::adPlacement_interstitial, kAdNetworkLabel,
                std::to_string(postGameAdInterval));
        engine::Ref<GameOver> self(this);
        // The main menu is not shown here but in AdInterstitialComplete, so that it waits for the
        // advertisement to finish.
        AdNetworkController::showDefaultInterstitial([self](bool shown) {
            if (GameOver* panel = self.get()) panel->AdInterstitialComplete(shown);
        });
    }
    // Counts the passes through this method, with or without an ad. It rises after the remainder
    // is taken, so this pass used the old value.
    ++postGameInterstitialShowCount;
}

void GameOver::PlayButtonWasPressed() {
    MenuController::hideUI("GameOver");
    MenuController::showUI("MainMenu");
}

void GameOver::LeaderboardButtonWasPressed() {
    ZDebug::LogWhite("[GameOver] Leaderboard button was pressed.");
    openLeaderboards();
}

void GameOver::RateUsButtonWasPressed() {
    ZDebug::LogWhite("[GameOver] Rate Us button was pressed.");
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
        analytics->logEventRateMeClick("GameOver");
    if (RateMeController* rateMe = RateMeController::instance()) rateMe->showRateMe();
}

void GameOver::mailingListWasPressed() {
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
        analytics->logEventMailingListClick("GameOver");
    // The game-over panel is not hidden, so it is still there when the sign-up closes.
    MenuController::showUI("MailingListSignupPanel");
}

void GameOver::ContinueButtonWasPressed() {
    // Continue and Double Coins share this flag, so while one video is pending the other cannot be
    // requested.
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    ZDebug::LogWhite("[GameOver] Continue button was pressed.");
    engine::Ref<GameOver> self(this);
    // The first callback runs when no reward is due and frees the buttons; the second runs when
    // the video has paid.
    AdNetworkController::showContinueRewardVideo(
        [self] {
            if (GameOver* panel = self.get()) panel->adFailed();
        },
        [self](int amount) {
            if (GameOver* panel = self.get()) panel->ContinueAdWasCompleted(amount);
        });
}

void GameOver::DoubleCoinsButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    ZDebug::LogWhite("[GameOver] Double Coins button was pressed.");
    engine::Ref<GameOver> self(this);
    // Follows the same pattern as Continue, but its reward keeps the panel open and changes the
    // banners.
    AdNetworkController::showDoubleCollectableRewardVideo(
        [self] {
            if (GameOver* panel = self.get()) panel->adFailed();
        },
        [self](int amount) {
            if (GameOver* panel = self.get()) panel->DoubleCoinsAdWasCompleted(amount);
        });
}

void GameOver::DoubleCoinsAdWasCompleted(int amount) {
    (void)amount;
    ZDebug::LogPink("[GameOver] Doubling coins");
    // A reward reported twice must not pay twice. The mark lasts until PostResetBoard, not merely
    // until the panel is shown again.
    if (coinsDoubledThisPlaythrough) {
        ZDebug::LogWarning(
            "[GameOver] This playthrough's coins were doubled already; nothing added");
    } else if (GameSpecificStorage* storage = GameSpecificStorage::instance()) {
        coinsDoubledThisPlaythrough = true;
        // Uses the coins of this playthrough, not the amount that the callback reports.
        storage->UpdateCoinCount(storage->CoinCountThisPlaythrough());
    }
    hideAllBanners();
    // Chosen after everything is hidden, and null means that no banner appears. The qualified name
    // calls GameOver's own version even if a subclass overrides it.
    if (engine::GameObject* banner = GameOver::getBannerToShow()) banner->setActive(true);
}

// The reward is the continuation itself: closing the panel uncovers the game, and the amount is
// ignored.
void GameOver::ContinueAdWasCompleted(int amount) {
    (void)amount;
    ZDebug::LogChatreuse("[GameOver] Continuing play");
    MenuController::hideUI("GameOver");
}

// Both rewarded videos end here when they do not pay.
void GameOver::adFailed() {
    // The advertising controller has shown its own error panel (skipped or unavailable)
    // before this runs, or refused a second request while one is under way: no second
    // panel here. The offer may be tried again.
    buttonWasPressed = false;
    ZDebug::Log("[GameOver] The rewarded video did not pay; the panel stays as it is");
}

// The menu follows whether or not an advertisement was shown; otherwise a failed one would leave
// the player without a panel.
void GameOver::AdInterstitialComplete(bool shown) {
    (void)shown;
    MenuController::showUI("MainMenu");
}

// ---- GameView, DevOptions ---------------------------------------------------------------

void GameView::OptionsButtonWasPressed() {
    ZDebug::LogWhite("[GameView] Options button was pressed.");
    // Passes true as context, which the main menu does not, so the options panel can tell the two
    // openings apart. The game view stays open behind it.
    MenuController::showUI("OptionsMenu", engine::Value(true));
}

void DevOptions::CloseButtonWasPressed() {
    // Keeps a double press from closing and opening the panels twice.
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::hideUI("DevOptionsPanel");
    MenuController::showUI("Options");
}

// ---- ScoreDisplay, CoinCount ------------------------------------------------------------

void ScoreDisplay::start() {
    // Bound through the virtual operation, so that a subclass's override receives it.
    NotificationServer::instance().addObserver(
        gameObject(), kNotification, [this](const engine::Value& note) { ScoreChanged(note); });
}

// The handler holds a plain pointer to this component. If it stayed registered, the next score
// notification would call into a destroyed object.
void ScoreDisplay::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kNotification);
}

void ScoreDisplay::ScoreChanged(const engine::Value& note) {
    const int score = boxedInt(note, "ScoreDisplay");
    if (engine::Text* text = ScoreText.get()) text->setText(std::to_string(score));
}

void CoinCount::start() {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    // The label needs a value before the first change is announced, so the stored count goes
    // through the same handler as later notifications; without storage it starts at 0.
    CoinCountChanged(engine::Value(storage != nullptr ? storage->CoinCount() : 0));
    NotificationServer::instance().addObserver(
        gameObject(), kNotification, [this](const engine::Value& note) { CoinCountChanged(note); });
}

// Uses the same object and notification name as in start, which together identify the registration
// to remove.
void CoinCount::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kNotification);
}

void CoinCount::CoinCountChanged(const engine::Value& note) {
    // The number is shown as it comes, so a sender must pass the new total and not the difference.
    const int total = boxedInt(note, "CoinCount");
    if (engine::Text* text = CoinCountText.get()) text->setText(std::to_string(total));
}
