/*
 * Leads the player round the starter's loop: first panel, main menu, game view, game-over panel
 * and back, with the mailing-list sign-up as a side trip. The handlers move between panels by name
 * through MenuController, so the strings here must match the scene's panel names. The game-over
 * and sign-up panels lower `buttonWasPressed` each time they move in and raise it on the press
 * that leaves. Overrides that only call their base add no behaviour.
 */
#include "games/template/template_panels.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/platform/analytics_service.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/util/list_extensions.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/link_opener.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/rateshare/share_controller.h"

void TemplateControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    // Both calls take the same name, so the first panel shown is also the main group.
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
    // Play has begun: the deep-link controller takes a waiting support link now.
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
}

namespace Template {

void MainMenuUI::panelWillMoveIn() {
    MainMenu::panelWillMoveIn();
}

void MainMenuUI::PlayButtonWasPressed() {
    // The base ignores a press after the first navigating one; so does the round.
    if (buttonWasPressed) return;
    // The guard must stand before this call: the base may raise the flag while it handles the
    // press, and a later test would then drop the first press too.
    MainMenu::PlayButtonWasPressed();
    // The starter's round: the game view, until the player ends it (or quits it in the
    // options). A game built from the starter starts its own round here.
    MenuController::hideUI("MainMenu");
    MenuController::showUI("GameView");
}

void MainMenuUI::ShareButtonWasPressed() {
    MainMenu::ShareButtonWasPressed();
    ZDebug::LogError(
        "[MainMenuUI] Share button was pressed but the share information has not been hooked up "
        "yet.");
}

// The same panel object serves every visit, so the flag is lowered and the last visit's banner
// hidden before a new one is chosen.
void GameOverUI::panelWillMoveIn() {
    buttonWasPressed = false;
    hideAllBanners();
    if (engine::GameObject* banner = getBannerToShow()) banner->setActive(true);
    GameOver::panelWillMoveIn();
}

// Not a plain query: choosing the mailing list also logs an offer, so call it once per visit.
engine::GameObject* GameOverUI::getBannerToShow() {
    MoreGamesController* moreGames = MoreGamesController::instance();
    // The random draw happens only when there is something to promote. A draw of 0.3 then gives
    // the more-games banner, 0.5 or 0.7 the mailing list.
    if (moreGames != nullptr && moreGames->anythingToShow() && engine::Random::value() < 0.5f)
        return moreGamesBanner.get();
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
        analytics->logEventMailingListOffer();
    return signupForMailingListBanner.get();
}

void GameOverUI::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    // Raised before the base call, so a second press stops at the guard until the panel moves in
    // again.
    buttonWasPressed = true;
    GameOver::PlayButtonWasPressed();
}

// Takes no press guard: each press logs a click and picks a text afresh.
void GameOverUI::ShareButtonWasPressed() {
    ZDebug::LogWhite("[GameOverUI] Share button was pressed.");
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance())
        analytics->logEventShareClick("GameOver");
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    const std::string key = storage != nullptr
                                ? ListExtensions::PickRandom(storage->postgameShareMessageKeys)
                                : std::string();
    // An empty key (no share texts) reads as the localisation's answer for a null key.
    const std::string text =
        LocalizationController::stringForKey(key.empty() ? nullptr : key.c_str()).value_or("");
    ShareController::ShareScreenshot(text);
}

void GameOverUI::ContinueButtonWasPressed() {
    GameOver::ContinueButtonWasPressed();
}

void GameOverUI::DoubleCoinsButtonWasPressed() {
    GameOver::DoubleCoinsButtonWasPressed();
}

// The amount reaches the base unchanged; nothing is multiplied here.
void GameOverUI::DoubleCoinsAdWasCompleted(int amount) {
    ZDebug::LogPink("[GameOverUI] Doubling coins");
    GameOver::DoubleCoinsAdWasCompleted(amount);
}

void GameOverUI::ContinueAdWasCompleted(int amount) {
    GameOver::ContinueAdWasCompleted(amount);
}

void MailingListSignupUI::setPanelContext(const engine::Value& context) {
    // A context without a string leaves the current name in place.
    if (const std::string* text = context.tryGet<std::string>()) panelParent = *text;
}

void MailingListSignupUI::panelWillMoveIn() {
    buttonWasPressed = false;
    if (CloseButton* close = CloseButton::find()) {
        // The shared button may keep this handler after the panel has gone, so it holds a Ref and
        // checks it at each call.
        close->closeButtonHandler = [handle = engine::Ref<MailingListSignupUI>(this)] {
            if (MailingListSignupUI* self = handle.get()) self->CancelButtonWasPressed();
        };
    }
}

void MailingListSignupUI::OKButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    // Analytics is optional: without it the panel still closes and the link still opens.
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("panel_parent", panelParent);
        analytics->logEventMailingListClick("ConfirmationPanel", data);
    }
    MenuController::popUI();
    CloseButton::show(false);
    // After the panel has gone: an address that cannot be opened shows the error panel.
    LinkOpener::open(EnvironmentController::stringForKey(urlSignUpForMailingList),
                     "MailingListSignupUI");
}

void MailingListSignupUI::CancelButtonWasPressed() {
    MenuController::popUI();
    CloseButton::show(false);
}

void GameViewUI::OptionsButtonWasPressed() {
    GameView::OptionsButtonWasPressed();
}

void GameViewUI::EndRoundButtonWasPressed() {
    // The starter keeps no score: its round ends with 0.
    MenuController::hideUI("GameView");
    // The score travels as the panel's context: 0 here is shown as "0".
    MenuController::showUI("GameOver", engine::Value(0));
}

void DevOptionsUI::AddMoreCoins(int coins) {
    DevOptions::AddMoreCoins(coins);
}

void DevOptionsUI::RemoveSomeCoins(int coins) {
    DevOptions::RemoveSomeCoins(coins);
}

void GameScoreDisplay::start() {
    ScoreDisplay::start();
}

}  // namespace Template
