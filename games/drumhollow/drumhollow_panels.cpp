/*
 * Runs the game's menus, its in-game view and the panel that ends a round. Button presses arrive
 * as messages, are logged when an analytics controller exists, and then go on to the round driver,
 * the advertising controller or the menu controller. Several panels share one pattern:
 * buttonWasPressed latches on the first press and panelWillMoveIn clears it, so a panel has to
 * move in again before its guarded buttons respond. The end-of-round panel picks one offer as it
 * moves in, and rewarded videos report back to it later through callbacks.
 */
#include "games/drumhollow/drumhollow_panels.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/game_services.h"
#include "engine/ui/image.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/util/list_extensions.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/drumhollow/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/moregames/more_games_views.h"
#include "shell/rateshare/rate_me_controller.h"
#include "shell/rateshare/share_controller.h"

namespace Drumhollow {

namespace {

using Data = std::shared_ptr<engine::AnalyticsEventData>;

FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

PlaytimeOverseer* driver() {
    return PlaytimeOverseer::instance();
}

// A reference that resolves to null is skipped, so callers can pass a scene object without
// checking it first.
void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

// Every "<1>" of the text replaced.
std::string replaced(std::string text, const std::string& value) {
    // The search goes on behind the inserted value, so a value that itself contains "<1>" is not
    // replaced again and cannot loop forever. With the value "42", "<1> of <1>" becomes "42 of
    // <1>" and then, searching from position 2, "42 of 42".
    for (std::size_t at = text.find("<1>"); at != std::string::npos;
         at = text.find("<1>", at + value.size()))
        text.replace(at, 3, value);
    return text;
}

// A random share text of the list with "<1>" as the value; an empty list reads as the
// localisation's answer for a missing key.
std::string shareText(const std::vector<std::string>& keys, int value) {
    // An empty pick is handed on as a null key. If the lookup has no text to give, the result is
    // an empty string.
    const std::string key = ListExtensions::PickRandom(keys);
    const std::string text =
        LocalizationController::stringForKey(key.empty() ? nullptr : key.c_str()).value_or("");
    return replaced(text, std::to_string(value));
}

// Both leaderboard buttons end up here. A player who is not signed in, or a platform without game
// services, gets a new login attempt in place of the boards.
void openLeaderboards() {
    LeaderboardController& controller = LeaderboardController::instance();
    std::shared_ptr<engine::GameServices> services = engine::GameServices::current();
    if (services != nullptr && services->isSignedIn()) {
        controller.showLeaderboards();
    } else {
        controller.retryLogin();
    }
}

// The run's points before the multiplier: the score of the advertising events and the
// share value.
int runScore() {
    PlaytimeOverseer* d = PlaytimeOverseer::find();
    return d != nullptr ? d->Score : 0;
}

int coinsThisRun() {
    GameSpecificStorage* storage = GameSpecificStorage::find();
    return storage != nullptr ? storage->CoinCountThisPlaythrough() : 0;
}

// A fresh data map naming the table being played and the run's multiplier.
Data levelData() {
    // The map is built anew on every call, so no two events share one. Without a driver the name
    // is empty and the multiplier reads "1", the factor that changes nothing.
    auto data = std::make_shared<engine::AnalyticsEventData>();
    PlaytimeOverseer* d = PlaytimeOverseer::find();
    data->set("level_name", d != nullptr ? d->levelName() : std::string());
    data->set("multiplier", std::to_string(d != nullptr ? d->Multiplier : 1));
    return data;
}

}  // namespace

// ---- MainMenuUI ----

void MainMenuUI::awake() {
    // The note may carry the height as an integer of either width; any other payload means "use
    // the minimum". The lambda holds a bare this, which is why onDestroy has to remove the
    // observer.
    NotificationServer::instance().addObserver(gameObject(), "ResizeBannerAdSpace",
                                               [this](const engine::Value& note) {
                                                   if (note.is<int>() || note.is<std::int64_t>()) {
                                                       ResizeBannerAdSpace(note.as<int>());
                                                   } else {
                                                       ResizeBannerAdSpace(std::nullopt);
                                                   }
                                               });
    // Reserve the minimum space right away, as the panel may stand for a while before a note
    // arrives.
    ResizeBannerAdSpace(std::nullopt);
}

void MainMenuUI::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "ResizeBannerAdSpace");
}

// Changes only the height and keeps the width. Without a value the height is bannerAdMinHeight,
// 200 unless the scene sets another; a given height is used as it is, so 250 gives 250.
void MainMenuUI::ResizeBannerAdSpace(std::optional<int> height) {
    const int h = height.value_or(bannerAdMinHeight);
    if (engine::RectTransform* space = bannerAdLayoutElement.get()) {
        engine::Vector2 size = space->sizeDelta();
        size.y = static_cast<float>(h);
        space->setSizeDelta(size);
    }
    ZDebug::LogPurple("Setting BannerAd size to " + std::to_string(h));
}

// Makes the menu usable again after a press that left it. The challenges button depends on the
// driver's answer and is hidden when there is no driver.
void MainMenuUI::panelWillMoveIn() {
    buttonWasPressed = false;
    CloseButton::show(false);
    PlaytimeOverseer* d = PlaytimeOverseer::find();
    setActive(challengesButton, d != nullptr && d->playerHasCompletedFTUE());
    UpdateMoreGames();
}

void MainMenuUI::UpdateMoreGames() {
    ZDebug::Log("[MAIN MENU] Updating more games button...");
    MoreGamesController* controller = MoreGamesController::find();
    // Visible and pressable are decided apart: the build flag and the "DisableMoreGamesButton"
    // setting govern whether the button is shown, while moreGamesAvailable() only governs whether
    // a shown button reacts.
    const bool enabled = controller != nullptr && controller->enabledInBuild &&
                         !EnvironmentController::boolForKey("DisableMoreGamesButton");
    if (engine::Button* button = moreGamesButton.get()) {
        button->gameObject()->setActive(enabled);
        button->setInteractable(controller != nullptr && controller->moreGamesAvailable());
    }
    setActive(moreGamesUpdateBadge, controller != nullptr && controller->moreGamesUpdated);
}

void MainMenuUI::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    if (FernlotAnalyticsController* a = analytics()) {
        // The event goes out before StartGame runs. The challenge reads "none" when no manager is
        // found, and the collectible reads 0 when none has been saved.
        ChallengeManager* manager = ChallengeManager::find();
        a->logEventRoundStart(
            manager != nullptr ? manager->activeChallengeName : std::string("none"),
            std::to_string(GameStateController::playerIntForKey(
                EnvironmentController::gamePrefix() + "_previouscollectible", 0)));
    }
    PlaytimeOverseer* d = driver();
    // Success is read from puckInPlay() straight afterwards, so StartGame must have the puck in
    // play by the time it returns. A start that finished later would unlatch the menu while a
    // round was on its way.
    if (d != nullptr) d->StartGame();
    // A play that started nothing (no table for the chosen puck) leaves the menu usable.
    if (d == nullptr || !d->puckInPlay()) {
        buttonWasPressed = false;
        ZDebug::LogWarning("[MainMenuUI] Play started no table; the menu stays usable");
    }
}

// The common path of the buttons that swap the menu for another panel. The latch stays set until
// the menu moves in again, so a quick second press cannot open another panel on top of the first.
void MainMenuUI::leaveFor(const char* panel) {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::hideUI("MainMenu");
    MenuController::showUI(panel);
}

void MainMenuUI::OptionsButtonWasPressed() {
    leaveFor("OptionsMenu");
}

void MainMenuUI::CollectionButtonWasPressed() {
    leaveFor("CollectionPanel");
}

void MainMenuUI::MoreGamesButtonWasPressed() {
    leaveFor("MoreGamesPanel");
}

void MainMenuUI::ChallengesButtonWasPressed() {
    leaveFor("ChallengesPanel");
}

void MainMenuUI::CreditsButtonWasPressed() {
    leaveFor("CreditsPanel");
}

// Sharing, like the leaderboard button, respects the latch but does not set it: the menu stays up
// and has to take presses afterwards.
void MainMenuUI::ShareButtonWasPressed() {
    if (buttonWasPressed) return;
    ZDebug::LogWhite("[MainMenuUI] Share button was pressed.");
    if (FernlotAnalyticsController* a = analytics()) a->logEventShareClick("MainMenu");
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    ShareController::ShareScreenshot(shareText(
        storage != nullptr ? storage->pregameShareMessageKeys : std::vector<std::string>{},
        runScore()));
}

void MainMenuUI::LeaderboardButtonWasPressed() {
    if (buttonWasPressed) return;
    ZDebug::LogWhite("[MainMenuUI] Leaderboard button was pressed.");
    openLeaderboards();
}

// ---- CreditsUI, DevOptionsUI ----

void CreditsUI::panelWillMoveIn() {
    buttonWasPressed = false;
    // The label's own text serves as the template and is overwritten. On a second visit no "<1>"
    // is left, so the replacement changes nothing.
    if (engine::Text* text = creditsContent.get())
        text->setText(replaced(text->text(),
                               EnvironmentController::stringForKey("bundleversion").value_or("")));
}

void CreditsUI::CloseButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::hideUI("CreditsPanel");
    MenuController::showUI("OptionsMenu");
}

void DevOptionsUI::CloseButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::hideUI("DevOptions");
    MenuController::showUI("Options");
}

// ---- MailingListSignupUI ----

void MailingListSignupUI::setPanelContext(const engine::Value& context) {
    // The context names the panel that opened this one and is used for the click event. A context
    // that is not a string leaves the earlier name standing.
    if (const std::string* text = context.tryGet<std::string>()) panelParent = *text;
}

void MailingListSignupUI::panelWillMoveIn() {
    buttonWasPressed = false;
    // The close button is shared between panels, so this panel points it at its own cancel while
    // it is up. The handler holds a Ref and not a bare this because the button can outlive the
    // panel; once the Ref resolves to null a press does nothing.
    if (CloseButton* close = CloseButton::find()) {
        close->closeButtonHandler = [handle = engine::Ref<MailingListSignupUI>(this)] {
            if (MailingListSignupUI* self = handle.get()) self->CancelButtonWasPressed();
        };
    }
}

void MailingListSignupUI::OKButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    if (FernlotAnalyticsController* a = analytics()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("panel_parent", panelParent);
        a->logEventMailingListClick("ConfirmationPanel", data);
    }
    // urlSignUpForMailingList holds the name of a setting, not an address. When the setting is
    // absent no page is opened, but the panel still closes.
    const std::string url =
        EnvironmentController::stringForKey(urlSignUpForMailingList).value_or("");
    if (!url.empty()) engine::Application::openURL(url);
    MenuController::popUI();
    CloseButton::show(false);
}

// Also reached from the shared close button. Popping is enough to get back, since the panel that
// opened this one was left up beneath it.
void MailingListSignupUI::CancelButtonWasPressed() {
    MenuController::popUI();
    CloseButton::show(false);
}

// ---- GameViewUI ----

void GameViewUI::OptionsButtonWasPressed() {
    ZDebug::LogWhite("[GameViewUI] Options button was pressed.");
    // Passes true as the panel's context, which the main menu's way to the same panel does not.
    MenuController::showUI("OptionsMenu", engine::Value(true));
}

void GameViewUI::update() {
    // The see-through view stands over the shell's canvas: while one of the shell's panels
    // is up over it (the in-game options, the wait or the error panel) it lets the presses
    // through to that panel.
    if (auto* area = getComponent<engine::Image>()) {
        // Worked out afresh each frame, so the view takes presses again as soon as the last of the
        // three panels is gone.
        area->setRaycastTarget(!MenuController::panelIsShowing(OptionsPanel::kPanelName) &&
                               !MenuController::panelIsShowing(PleaseWaitPanel::kPanelName) &&
                               !MenuController::panelIsShowing(UtilityErrorPanel::kPanelName));
    }
    // The keyboard's way to the in-game options while a level is on screen.
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape) &&
        !engine::Input::getKeyDown(static_cast<engine::KeyCode>('p')))
        return;
    // With the options already up, the key does nothing here, so the panel is not opened a second
    // time.
    if (MenuController::panelIsShowing("GameView") &&
        !MenuController::panelIsShowing("OptionsMenu"))
        OptionsButtonWasPressed();
}

// ---- GameFailedUI ----

void GameFailedUI::setPanelContext(const engine::Value& context) {
    // The score comes as a number or as finished text; any other context leaves the label alone.
    // The best is read from storage at this moment, so a new best has to be stored before the
    // panel receives its context.
    if (engine::Text* text = yourScoreText.get()) {
        if (context.is<int>() || context.is<std::int64_t>()) {
            text->setText(std::to_string(context.as<int>()));
        } else if (const std::string* s = context.tryGet<std::string>()) {
            text->setText(*s);
        }
    }
    if (engine::Text* best = highestScoreText.get()) {
        GameSpecificStorage* storage = GameSpecificStorage::find();
        best->setText(std::to_string(storage != nullptr ? storage->HighScore() : 0));
    }
}

void GameFailedUI::panelWillMoveIn() {
    buttonWasPressed = false;
    // The banners keep their state from the last showing, so all are switched off before the
    // chosen one is switched on.
    hideAllBanners();
    engine::GameObject* banner = getBannerToShow();
    if (banner != nullptr) banner->setActive(true);
    // The choice comes back as a plain object, so the cross-promotion banner is recognised by its
    // pointer. Its content is filled in here, whereas the coin doubler's text is set while the
    // choice is made.
    if (banner != nullptr && banner == moreGamesBanner.get()) {
        MoreGamesController* moreGames = MoreGamesController::find();
        if (moreGames != nullptr) {
            if (auto record = moreGames->gameDataForAd(MoreGamesAdType::Banner)) {
                if (auto* view = banner->getComponent<MoreGamesAdBanner>())
                    view->Initialize(*record);
            }
        }
    }
    engine::Console::log(engine::LogType::Info, "Aw, puck!");
    RateMeController* rateMe = RateMeController::find();
    // Rate and share exclude each other. Share is the fallback, also when no rating controller is
    // found.
    const bool rate = rateMe != nullptr && rateMe->canShowRateButtonAfterLevelWin();
    setActive(rateButton, rate);
    setActive(shareButton, !rate);
}

void GameFailedUI::hideAllBanners() {
    setActive(coinDoublerBanner, false);
    setActive(continueBanner, false);
    setActive(signupForMailingListBanner, false);
    setActive(moreGamesBanner, false);
}

// Chooses by priority: continue, coin doubler, cross-promotion, mailing list. It is more than a
// getter: it logs an offer event for each choice but the cross-promotion, so an extra call would
// count an offer that was not made. The result is null when the chosen banner is not assigned.
engine::GameObject* GameFailedUI::getBannerToShow() {
    PlaytimeOverseer* d = PlaytimeOverseer::find();
    FernlotAnalyticsController* a = analytics();
    const std::string coins = std::to_string(coinsThisRun());
    const std::string score = std::to_string(runScore());
    AdNetworkController& ads = AdNetworkController::instance();
    if (d != nullptr && d->ContinueAvailable && ads.isVideoAdAvailable("continueRv")) {
        if (a != nullptr)
            a->logEventContinueOffer(coins, score, "continueRv", kAdNetwork, levelData());
        return continueBanner.get();
    }
    // Reaching the threshold is enough: with a setting of 10, a run of 10 coins qualifies and one
    // of 9 does not. A video must also be ready, so a banner is not offered that could not pay
    // out.
    if (coinsThisRun() >= EnvironmentController::intForKey("coinDoublerThreshold") &&
        d != nullptr && d->CoinDoublerAvailable && ads.isVideoAdAvailable("doubleCollectableRv")) {
        if (a != nullptr)
            a->logEventCoinDoublerOffer(coins, score, "doubleCollectableRv", kAdNetwork,
                                        levelData());
        if (engine::GameObject* banner = coinDoublerBanner.get()) {
            // The banner is still inactive at this point, because both callers hide all banners
            // first. Its text is therefore complete before it appears.
            if (auto* text = banner->getComponentInChildren<engine::Text>(true)) {
                text->setText(replaced(
                    LocalizationController::stringForKey("banner_coin_doubler").value_or(""),
                    coins));
            }
        }
        return coinDoublerBanner.get();
    }
    MoreGamesController* moreGames = MoreGamesController::find();
    // The random number is drawn only when there is something to show, and before the setting is
    // read, so switching the banner off does not alter how many numbers a seeded run uses.
    if (moreGames != nullptr && moreGames->anythingToShow() && engine::Random::value() < 0.5f &&
        !EnvironmentController::boolForKey("DisableMoreGamesBanner"))
        return moreGamesBanner.get();
    if (a != nullptr) a->logEventMailingListOffer();
    return signupForMailingListBanner.get();
}

void GameFailedUI::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    PlaytimeOverseer* d = driver();
    if (FernlotAnalyticsController* a = analytics()) {
        const engine::Text* text = yourScoreText.get();
        // Logged ahead of ResetBoard, while the label and the continue flag still describe the run
        // that ended.
        a->logEventRestartGame(text != nullptr ? text->text() : std::string(),
                               d != nullptr && d->ContinueAvailable ? "True" : "False");
    }
    MenuController::hideUI("GameFailed");
    if (d != nullptr) {
        // The main menu is opened from the callback and not here, so that it appears only once the
        // board has been reset. The Ref covers the case that the panel is destroyed in the
        // meantime.
        d->ResetBoard(
            [handle = engine::Ref<GameFailedUI>(this)] {
                if (GameFailedUI* self = handle.get()) self->PostResetBoard();
            },
            false, false);
    }
}

void GameFailedUI::PostResetBoard() {
    MenuController::showUI("MainMenu");
}

void GameFailedUI::ContinueButtonWasPressed() {
    ZDebug::LogWhite("[GameFailedUI] Continue button was pressed.");
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventContinueClick(std::to_string(coinsThisRun()), std::to_string(runScore()),
                                 "continueRv", kAdNetwork, levelData());
    }
    // The video ends long after this press returns. Both callbacks therefore hold a Ref and do
    // nothing if the panel no longer exists; until one of them runs the panel stays up.
    engine::Ref<GameFailedUI> self(this);
    AdNetworkController::showContinueRewardVideo(
        [self] {
            if (GameFailedUI* panel = self.get()) panel->adFailed();
        },
        [self](int amount) {
            if (GameFailedUI* panel = self.get()) panel->ContinueAdWasCompleted(amount);
        });
}

// The rewarded amount is ignored, as a finished video buys exactly one continue. The events are
// logged first, so that they carry the values from before play resumes.
void GameFailedUI::ContinueAdWasCompleted(int) {
    ZDebug::LogChatreuse("[GameFailedUI] Continuing play");
    const std::string coins = std::to_string(coinsThisRun());
    const std::string score = std::to_string(runScore());
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventRoundContinue(coins, score, levelData());
        a->logEventContinueComplete(coins, score, "continueRv", kAdNetwork, levelData());
    }
    if (PlaytimeOverseer* d = driver()) {
        // Spent before play resumes. Left set, it would make getBannerToShow offer another
        // continue at the next drain.
        d->ContinueAvailable = false;
        d->ContinuePlay();
    }
    MenuController::hideUI("GameFailed");
}

void GameFailedUI::DoubleCoinsButtonWasPressed() {
    ZDebug::LogWhite("[GameFailedUI] Double Coins button was pressed.");
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventCoinDoublerClick(std::to_string(coinsThisRun()), "doubleCollectableRv",
                                    kAdNetwork, levelData());
    }
    engine::Ref<GameFailedUI> self(this);
    AdNetworkController::showDoubleCollectableRewardVideo(
        [self] {
            if (GameFailedUI* panel = self.get()) panel->adFailed();
        },
        [self](int amount) {
            if (GameFailedUI* panel = self.get()) panel->DoubleCoinsAdWasCompleted(amount);
        });
}

void GameFailedUI::DoubleCoinsAdWasCompleted(int) {
    ZDebug::LogPink("[GameFailedUI] Doubling coins");
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventCoinDoublerComplete(std::to_string(coinsThisRun()), "doubleCollectableRv",
                                       kAdNetwork, levelData());
    }
    // Adding the run's count once more is what doubles it: after a run of 12 coins the stored
    // total grows by another 12.
    if (GameSpecificStorage* storage = GameSpecificStorage::instance())
        storage->UpdateCoinCount(storage->CoinCountThisPlaythrough());
    // Cleared before the banner is chosen again, or the doubler just used could come up a second
    // time.
    if (PlaytimeOverseer* d = driver()) d->CoinDoublerAvailable = false;
    hideAllBanners();
    if (engine::GameObject* banner = getBannerToShow()) banner->setActive(true);
}

// Shared by both videos. The availability flags are untouched, so the offer stands and the player
// can try again.
void GameFailedUI::adFailed() {
    UtilityErrorPanel::showAdUnavailableErrorPanel(nullptr);
}

void GameFailedUI::LeaderboardButtonWasPressed() {
    ZDebug::LogWhite("[GameFailedUI] Leaderboard button was pressed.");
    openLeaderboards();
}

void GameFailedUI::RateUsButtonWasPressed() {
    ZDebug::LogWhite("[GameFailedUI] Rate Us button was pressed.");
    if (FernlotAnalyticsController* a = analytics()) a->logEventRateMeClick("GameOver");
    if (RateMeController* rateMe = RateMeController::instance()) rateMe->showRateMe();
}

void GameFailedUI::ShareButtonWasPressed() {
    ZDebug::LogWhite("[GameFailedUI] Share button was pressed.");
    if (FernlotAnalyticsController* a = analytics()) a->logEventShareClick("GameOver");
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    ShareController::ShareScreenshot(shareText(
        storage != nullptr ? storage->postgameShareMessageKeys : std::vector<std::string>{},
        runScore()));
}

// This panel is not hidden, so the sign-up returns to it by popping itself. "GameOver" arrives
// there as panelParent.
void GameFailedUI::mailingListWasPressed() {
    if (FernlotAnalyticsController* a = analytics()) a->logEventMailingListClick("GameOver");
    MenuController::showUI("MailingListSignupPanel", engine::Value("GameOver"));
}

}  // namespace Drumhollow
