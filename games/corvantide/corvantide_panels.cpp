/*
 * Fills the game's menu screens and answers their buttons. When a screen is about to move in, it
 * pulls scores, volumes, sign-in state and configuration from shared controllers and writes them
 * into widgets that may be unset; the main menu also listens for notifications between those
 * moments. Button handlers hand the work to the controllers or open other screens by name. On the
 * game over screen widget visibility doubles as state: later choices read back what earlier ones
 * switched on, so its set-up steps must keep their order. Video rewards are applied in callbacks
 * that look up the control afresh when they run.
 */
#include "games/corvantide/corvantide_panels.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/platform/game_services.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/link_opener.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/corvantide/active_singleton.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/corvantide_sound.h"
#include "games/corvantide/hud.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel_controller.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/moregames/more_games_views.h"
#include "shell/rateshare/rate_me_controller.h"
#include "shell/rateshare/share_controller.h"

namespace Corvantide {

namespace {

FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

// Shares the text with the game's share picture, rendered first from the tunnel camera (the
// menu's backdrop as the player sees it).
void shareWithPicture(std::string text) {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    TunnelCamera* rig = engine::findObjectOfType<TunnelCamera>();
    engine::Camera* camera = rig != nullptr ? rig->tunnelCam.get() : nullptr;
    if (storage == nullptr || camera == nullptr) {
        ShareController::ShareScreenshot(text);  // says that nothing can be shared
        return;
    }
    // The callback keeps its own copy of the text because it may run after this function has
    // returned. It ignores the flag it is given, so sharing goes ahead whatever the rendering
    // reports.
    ShareController::RenderSharePicture(camera, storage->shareImage,
                                        [text](bool) { ShareController::ShareScreenshot(text); });
}

// Having no game services counts as signed out.
bool signedIn() {
    std::shared_ptr<engine::GameServices> services = engine::GameServices::current();
    return services != nullptr && services->isSignedIn();
}

void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->setText(value);
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

// An unset reference reads as inactive. Together with setActive, which skips unset references,
// this lets callers switch a widget on and then ask whether it is really there to be seen.
bool isActive(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.get();
    return o != nullptr && o->activeSelf();
}

// The round's coins and score as the offer events carry them.
std::string roundCoins() {
    // Without an active control the event carries "0".
    CorvantideControl* control = activeSingleton<CorvantideControl>();
    return std::to_string(control != nullptr ? control->coinsCollectedThisGame : 0);
}

std::string roundScore() {
    return std::to_string(CorvantideControl::playerScore());
}

// The search resumes after the inserted text, so a replacement that itself contains `what` is not
// expanded again. `what` must not be empty: an empty string matches at every position and the loop
// would never end.
std::string replaceAll(std::string text, std::string_view what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

MoreGamesController* feed() {
    return engine::findObjectOfType<MoreGamesController>();
}

}  // namespace

// Picks one of the numbered messages at random and puts the high score in place of "<1>". For
// example, the stem "fallowmere_social_message_pregame_" with n = 2 looks up
// "fallowmere_social_message_pregame_2".
std::string shareMessage(std::string_view stem, std::string_view countKey) {
    const int count = EnvironmentController::intForKey(countKey);
    // A count of zero or less falls back to message 1 without drawing a random number.
    const int n = count >= 1 ? engine::Random::range(1, count + 1) : 1;
    const std::string key = fmt::format("{}{}", stem, n);
    // A key with no localized string is used as the text itself, so the result is still not empty.
    const std::string text = LocalizationController::stringForKey(key).value_or(key);
    return replaceAll(text, "<1>", std::to_string(CorvantideControl::highScore()));
}

// ---- Main menu ----

void MainMenu::awake() {
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "highScoreDidChange", [this](const engine::Value& v) {
        setText(highScoreText, std::to_string(v.as<int>()));
    });
    bus.addObserver(owner, "highLevelDidChange", [this](const engine::Value& v) {
        setText(highLevelText, std::to_string(v.as<int>()));
    });
    bus.addObserver(owner, "moreGamesStateUpdated", [this] { UpdateMoreGames(); });
    // A payload that is not an integer becomes nullopt, which selects the default height.
    bus.addObserver(owner, "ResizeBannerAdSpace", [this](const engine::Value& v) {
        ResizeBannerAdSpace(v.kind() == engine::Value::Kind::Int ? std::optional<int>(v.as<int>())
                                                                 : std::nullopt);
    });
    // Gives the banner slot its default height at once, before any notification has come.
    ResizeBannerAdSpace();
}

// The observers hold a raw pointer to this menu, so each name added in awake must also be listed
// here; one left registered could be called on a destroyed object.
void MainMenu::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    for (const char* name : {"highScoreDidChange", "highLevelDidChange", "moreGamesStateUpdated",
                             "ResizeBannerAdSpace"})
        bus.removeObserver(gameObject(), name);
}

void MainMenu::ResizeBannerAdSpace(std::optional<int> height) {
    // bannerAdMinHeight only stands in for a missing height. A height that is given is used
    // unchanged, even when it is smaller.
    const int h = height.value_or(bannerAdMinHeight);
    ZDebug::LogPurple(fmt::format("Setting BannerAd size to {}", h));
    if (engine::RectTransform* rect = bannerAdLayoutElement.get())
        rect->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                        static_cast<float>(h));
}

// Reads the current values directly, so the texts are right even if no change notification has
// arrived.
void MainMenu::panelWillMoveIn() {
    ZDebug::Log("[MAIN MENU] Moving in and setting high score text");
    CorvantideSound::ResetSound();
    setText(highScoreText, std::to_string(CorvantideControl::highScore()));
    setText(highLevelText, std::to_string(CorvantideControl::highLevel()));
    if (engine::Button* b = leaderboardButton.get()) b->setInteractable(signedIn());
    UpdateMoreGames();
}

// Visibility and usability are decided apart: the button shows if the feed exists, is enabled in
// the build and is not switched off by configuration, but it can be pressed only when games are
// available. A feed that is enabled but has nothing to offer therefore shows a disabled button. It
// runs on every move-in and again on each "moreGamesStateUpdated".
void MainMenu::UpdateMoreGames() {
    ZDebug::Log("[MAIN MENU] Updating more games button...");
    MoreGamesController* games = feed();
    if (engine::Button* b = moreGamesButton.get()) {
        b->gameObject()->setActive(games != nullptr && games->enabledInBuild &&
                                   !EnvironmentController::boolForKey("DisableMoreGamesButton"));
        b->setInteractable(games != nullptr && games->moreGamesAvailable());
    }
    setActive(moreGamesUpdateBadge, games != nullptr && games->moreGamesUpdated);
}

void MainMenu::StartGame() {
    if (CorvantideControl* control = CorvantideControl::instance()) control->StartGame();
}

void MainMenu::ShowMoreGames() {
    MenuController::showUI("MoreGamesPanel");
}

void MainMenu::ShowShop() {
    MenuController::showUI("ShopPanel");
}

void MainMenu::ShowOptions() {
    MenuController::showUI("CorvantideOptionsMenu");
}

void MainMenu::ShowChallenges() {
    MenuController::showUI("ChallengesMenu");
}

void MainMenu::Share() {
    if (FernlotAnalyticsController* a = analytics()) a->logEventShareClick("MainMenu");
    shareWithPicture(shareMessage("fallowmere_social_message_pregame_", "numPreGameShareMessages"));
}

// Checks the sign-in state again because the button was set only when the menu moved in and the
// state can have changed since. A signed-out player gets a new login attempt instead of the
// leaderboards.
void MainMenu::ShowLeaderboard() {
    if (signedIn()) {
        LeaderboardController::instance().showLeaderboards();
    } else {
        LeaderboardController::instance().retryLogin();
    }
}

// ---- Pause ----

void PausePanel::TogglePause() {
    CorvantideControl::setPaused(!CorvantideControl::paused());
    // The state is read back after the change, so the panel follows what the control reports.
    if (CorvantideControl::paused()) {
        MenuController::showUI("PausePanel");
    } else {
        MenuController::hideUI("PausePanel");
    }
}

// Exactly one route runs: the HUD's Pause if a HUD is found, otherwise the local toggle.
// TogglePause flips whatever state it finds, so calling it while the game is running would pause
// it.
void PausePanel::Unpause() {
    if (HUD* hud = engine::findObjectOfType<HUD>(true)) {
        hud->Pause();
    } else {
        TogglePause();
    }
}

void PausePanel::ShowSettings() {
    MenuController::showUI("CorvantideOptionsMenu");
}

// ---- Game over ----

void GameOverPanel::panelWillMoveIn() {
    CorvantideControl* control = activeSingleton<CorvantideControl>();
    setText(scoreText, std::to_string(CorvantideControl::playerScore()));
    setText(highScoreText, std::to_string(CorvantideControl::highScore()));
    setText(levelText, std::to_string(control != nullptr ? control->level : 1));
    setText(highLevelText, std::to_string(CorvantideControl::highLevel()));

    // The continue offer comes first. The next step reads this widget back, and
    // shouldShowDoubleCoins is not even asked while the continue offer is showing.
    setActive(continueOption, CorvantideControl::shouldShowContinue());
    setActive(doubleCoinsOption,
              !isActive(continueOption) && CorvantideControl::shouldShowDoubleCoins());
    const bool offers = isActive(continueOption) || isActive(doubleCoinsOption);
    // The alternator flips only when the banner is asked for.
    const bool banner = !offers && CorvantideControl::shouldShowGameBanner() &&
                        !EnvironmentController::boolForKey("DisableMoreGamesBanner");
    setActive(moreGamesBox, banner);
    // With no offer on screen, the mailing list banner takes the place whenever the more games box
    // did not come up, whether the alternator, the configuration or an unset box is the cause.
    setActive(signupForMailingListBanner, !offers && !isActive(moreGamesBox));

    // Offers are logged from the visible widgets, so an event is sent only for an offer that was
    // really switched on.
    if (FernlotAnalyticsController* a = analytics()) {
        if (isActive(continueOption))
            a->logEventContinueOffer(roundCoins(), roundScore(), "continueRv",
                                     Tuning::kAdNetworkLabel);
        if (isActive(doubleCoinsOption))
            a->logEventCoinDoublerOffer(roundCoins(), roundScore(), "doubleCollectableRv",
                                        Tuning::kAdNetworkLabel);
    }
    if (isActive(moreGamesBox)) {
        MoreGamesController* games = feed();
        std::optional<GameEntity> entry;
        if (games != nullptr) entry = games->gameDataForAd(MoreGamesAdType::Banner);
        if (entry) {
            if (MoreGamesAdBanner* view = moreGamesBanner.get()) view->Initialize(*entry);
        }
    }
    if (isActive(signupForMailingListBanner)) {
        if (FernlotAnalyticsController* a = analytics()) a->logEventMailingListOffer();
    }
    if (engine::Button* b = leaderboardButton.get()) b->setInteractable(signedIn());
    // A counter that was never stored reads as 0, so the rate button stays a candidate until the
    // stored count reaches 3.
    setActive(rateUsButton, GameStateController::playerIntForKey(kRateShowsKey, 0) < 3);
    // Share and rate exclude each other. At a count of 3 the rate button is already off, so share
    // shows without a draw. At a count of 2, a draw of 0.3 shows share and hides rate, while 0.7
    // hides share and leaves rate.
    const bool share = !isActive(rateUsButton) || engine::Random::value() < 0.5f;
    setActive(shareButton, share);
    if (share) setActive(rateUsButton, false);
}

// The click is logged before the video is requested; completion is logged and the round continued
// only in the second callback. Coins and score are read anew there, ahead of ContinueGame, so the
// event carries the values from before the round resumes.
void GameOverPanel::ContinueButtonPress() {
    if (FernlotAnalyticsController* a = analytics())
        a->logEventContinueClick(roundCoins(), roundScore(), "continueRv", Tuning::kAdNetworkLabel);
    engine::Ref<GameOverPanel> self = this;
    AdNetworkController::showContinueRewardVideo(
        [] {},
        [self](int) {
            if (FernlotAnalyticsController* a = analytics())
                a->logEventContinueComplete(roundCoins(), roundScore(), "continueRv",
                                            Tuning::kAdNetworkLabel);
            if (CorvantideControl* control = activeSingleton<CorvantideControl>())
                control->ContinueGame();
        });
}

void GameOverPanel::DoubleCoinsButtonPress() {
    if (FernlotAnalyticsController* a = analytics())
        a->logEventCoinDoublerClick(roundCoins(), "doubleCollectableRv", Tuning::kAdNetworkLabel);
    engine::Ref<GameOverPanel> self = this;
    AdNetworkController::showDoubleCollectableRewardVideo(
        [] {},
        [self](int) {
            // Logged before DoubleNewCoins, so the event reports the coin count as it stood before
            // that call.
            if (FernlotAnalyticsController* a = analytics())
                a->logEventCoinDoublerComplete(roundCoins(), "doubleCollectableRv",
                                               Tuning::kAdNetworkLabel);
            if (CorvantideControl* control = activeSingleton<CorvantideControl>())
                control->DoubleNewCoins();
            // The panel is reached through a reference that is checked first: if it no longer
            // resolves, the coins are still doubled and only the return to the menu is skipped.
            if (GameOverPanel* panel = self.get()) panel->BackToMainMenu();
        });
}

void GameOverPanel::BackToMainMenu() {
    MenuController::hideUI("GameOverPanel");
    if (CorvantideControl* control = activeSingleton<CorvantideControl>())
        control->BackToMenuAfterGameOver();
}

void GameOverPanel::ShowShop() {
    MenuController::showUI("ShopPanel");
}

void GameOverPanel::ShareButtonPress() {
    if (FernlotAnalyticsController* a = analytics()) a->logEventShareClick("GameOver");
    shareWithPicture(
        shareMessage("fallowmere_social_message_postgame_", "numPostGameShareMessages"));
}

// The flag is ignored. The prompt is recorded only if a controller instance exists, but the rating
// page is requested either way.
void GameOverPanel::ShowRateUsConfirmation(bool) {
    if (FernlotAnalyticsController* a = analytics()) a->logEventRateMeClick("GameOver");
    if (RateMeController* rate = RateMeController::instance()) rate->userWasPrompted();
    RateMeController::showRateMeSite();
}

// Unlike the main menu's handler, this one makes no login attempt; without game services it does
// nothing.
void GameOverPanel::ShowLeaderboards() {
    if (std::shared_ptr<engine::GameServices> services = engine::GameServices::current())
        services->showLeaderboardScreen();
}

void GameOverPanel::MailingListButtonPress() {
    if (FernlotAnalyticsController* a = analytics()) a->logEventMailingListClick("GameOver");
    // A missing address, or a page that cannot be opened, is told to the player.
    LinkOpener::open(EnvironmentController::stringForKey("mailing list url"), "GameOverPanel");
}

// ---- Options ----

void OptionsPanel::panelWillMoveIn() {
    // While this is set the Set handlers below return without storing, so change callbacks raised
    // by filling in the controls cannot write values back as if the player had chosen them.
    inSetup = true;
    // The mode in force, which is the stored one (a stored value that names no mode plays
    // and shows as the default).
    const int mode = static_cast<int>(CorvantideControl::controlMode());
    // The mode's numeric value is the index here, so the order must match the values of
    // ControlMode.
    const engine::Ref<engine::Toggle>* toggles[] = {&directModeToggle, &leftRightModeToggle,
                                                    &circularModeToggle, &virtualStickModeToggle};
    // Keeps the index within the four entries; a mode outside 0 to 3 leaves the toggles as they
    // are.
    if (mode >= 0 && mode <= 3) {
        if (engine::Toggle* t = toggles[mode]->get()) t->setIsOn(true);
    }
    if (engine::Slider* s = sfxVolumeSlider.get()) s->setValue(CorvantideSound::sfxVolume());
    if (engine::Slider* s = musicVolumeSlider.get()) s->setValue(CorvantideSound::musicVolume());
    setActive(quitGameButton, CorvantideControl::inGameplay);
    // Must come after the last control is filled in, and must not be skipped, or the player's own
    // changes would be ignored.
    inSetup = false;
}

// Only switching on stores a mode. Changing modes can also report the old toggle going off, and
// that half is ignored here and in the three handlers below.
void OptionsPanel::SetDirectMode(bool on) {
    if (!inSetup && on) CorvantideControl::setControlMode(ControlMode::Direct);
}

void OptionsPanel::SetLeftRightMode(bool on) {
    if (!inSetup && on) CorvantideControl::setControlMode(ControlMode::LeftRight);
}

void OptionsPanel::SetCircularMode(bool on) {
    if (!inSetup && on) CorvantideControl::setControlMode(ControlMode::Circular);
}

void OptionsPanel::SetVirtualStickMode(bool on) {
    if (!inSetup && on) CorvantideControl::setControlMode(ControlMode::VirtualStick);
}

void OptionsPanel::SetSFXVolume(float value) {
    if (!inSetup) CorvantideSound::setSfxVolume(value);
}

void OptionsPanel::SetMusicVolume(float value) {
    if (!inSetup) CorvantideSound::setMusicVolume(value);
}

void OptionsPanel::ShowCredits() {
    MenuController::showUI("CreditsPanel");
}

// The options menu is hidden first, and that happens even when there is no active control to quit.
void OptionsPanel::QuitGame() {
    MenuController::hideUI("CorvantideOptionsMenu");
    if (CorvantideControl* control = activeSingleton<CorvantideControl>()) control->QuitGame();
}

// Names no panel, so one closer can serve different screens; which one goes is left to the menu
// controller.
void PanelCloser::Close() {
    MenuController::popUI();
}

}  // namespace Corvantide
