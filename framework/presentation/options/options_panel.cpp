/*
 * Serves as options screen and pause screen in one panel, told apart by inGameMode. The context
 * arrives first and can turn the mode on; the move-in then sets the buttons and, in play, stops
 * the clock, and the completed move-out starts it again. The press methods hand over to other
 * panels through MenuController or, for quit and close, to a handler when one is set.
 */
#include "framework/presentation/options/options_panel.h"

#include <optional>

#include "engine/core/time.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/util/string_extensions.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/tactile_controller.h"
#include "framework/presentation/panels/bug_report_address.h"
#include "framework/presentation/panels/link_opener.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace {

// A button that is not set is skipped.
void setShown(const engine::Ref<engine::GameObject>& button, bool shown) {
    if (engine::GameObject* object = button.get()) object->setActive(shown);
}

// A context whose text reads "true" in any case, blanks around it allowed.
bool readsTrue(const engine::Value& context) {
    std::string text;
    if (const std::string* s = context.tryGet<std::string>()) {
        text = *s;
    } else if (context.is<bool>()) {
        return context.as<bool>();
    } else {
        return false;
    }
    const auto first = text.find_first_not_of(" \t\r\n");
    // Empty or blank text; without this return the substr below would start past the end and
    // throw.
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string trimmed = text.substr(first, last - first + 1);
    // std::tolower needs a value in the range of unsigned char; a negative char would be undefined
    // behaviour.
    for (char& c : trimmed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return trimmed == "true";
}

}  // namespace

void OptionsPanel::setPanelContext(const engine::Value& context) {
    // Another context leaves the mode as it is, so a panel opened again without one stays in-game
    // until quit.
    if (readsTrue(context)) inGameMode = true;
}

void OptionsPanel::panelWillMoveIn() {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    const bool shake = storage != nullptr && storage->showScreenShake;
    // Needs both the game's setting and a device that can vibrate.
    const bool vibrate =
        storage != nullptr && storage->showVibrate && TactileController::deviceSupportsVibration();
    if (inGameMode) {
        engine::Time::setTimeScale(0.0f);
        setShown(quitGameButton, true);
        setShown(musicToggleButton, true);
        setShown(soundToggleButton, true);
        setShown(screenShakeButton, shake);
        setShown(vibrateButton, vibrate);
        setShown(reportBugButton, true);
        setShown(mailingListButton, true);
        setShown(powerSaverButton, false);
        setShown(otherGamesButton, false);
    } else {
        // This branch leaves the time scale as it finds it.
        setShown(quitGameButton, false);
        setShown(musicToggleButton, true);
        setShown(soundToggleButton, true);
        setShown(powerSaverButton, true);
        setShown(screenShakeButton, shake);
        setShown(vibrateButton, vibrate);
        setShown(mailingListButton, true);
        setShown(otherGamesButton, true);
        setShown(reportBugButton, true);
    }
}

void OptionsPanel::panelDidMoveOut() {
    engine::Time::setTimeScale(1.0f);
}

void OptionsPanel::resumeWasPressed() {
    MenuController::hideUI(kPanelName);
    MenuController::showUI("GameView");
}

void OptionsPanel::quitWasPressed() {
    NotificationServer::instance().postNotification("SendGameQuitAnalytics");
    // Cleared between the two notifications, so observers of the second one and the handler
    // already find the panel out of in-game mode.
    inGameMode = false;
    NotificationServer::instance().postNotification("GameWasQuit");
    // A handler takes over with the panel still up and, after an in-game opening, the clock still
    // stopped; hiding the panel is left to it.
    if (quitHandler) {
        quitHandler();
        return;
    }
    MenuController::hideUI(kPanelName);
    MenuController::showUI("MainMenu");
}

void OptionsPanel::closeWasPressed() {
    // Unlike in quit, the panel is hidden before the handler runs.
    MenuController::hideUI(kPanelName);
    if (closeHandler) {
        closeHandler(inGameMode);
        return;
    }
    // Back to the game's own first panel (its main group), which is not always a "MainMenu".
    const std::string main = MenuController::mainGroup();
    MenuController::showUI(inGameMode ? "GameView" : main.empty() ? "MainMenu" : main);
}

void OptionsPanel::otherGamesWasPressed() {
    MenuController::showUI("OtherGamesPanel");
}

void OptionsPanel::achievementButtonWasPressed() {
    MenuController::showUI("AchievementPanel");
}

void OptionsPanel::creditsWasPressed() {
    MenuController::showUI("CreditsPanel");
}

void OptionsPanel::mailingListWasPressed() {
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance()) {
        analytics->logEventMailingListClick("OptionsPanel");
    }
    MenuController::showUI("MailingListSignupPanel", engine::Value("OptionsPanel"));
}

void OptionsPanel::reportBugWasPressed() {
    LinkOpener::open(BugReportAddress::fromConfiguration(urlConfigKey, "", true), "OptionsPanel");
}

void OptionsPanel::buttonWasPressed() {
    const std::optional<std::string> address = EnvironmentController::stringForKey(urlConfigKey);
    // A missing key logs an empty address, but the empty optional itself goes on to LinkOpener.
    ZDebug::LogGreen("open url: " + address.value_or(std::string()));
    LinkOpener::open(address, "OptionsPanel");
}
