/*
 * Picks one leaderboard platform at bootstrap and forwards score, display and sign-in calls to it.
 * On the game-services platform the sign-in callback is the hub: it records the sign-in state,
 * sends a waiting score and then loads the board, whose entries go out as
 * LeaderboardScoresDidLoadNotification. The simulated platform posts the same notification from
 * timers, so observers handle both sources alike. The button uses the controller's platform and
 * the service's sign-in state to choose between showing the board and signing in.
 */
#include "shell/leaderboards/leaderboard_controller.h"

#include <fmt/format.h>

#include "engine/core/random.h"
#include "engine/core/value.h"
#include "engine/platform/game_services.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_controller.h"

namespace {
const char* boolText(bool value) {
    return value ? "True" : "False";
}

// Returns the pointer by reference so that instance() can fill it and resetClassState() can empty
// it; the static itself is made on the first call.
std::unique_ptr<LeaderboardController>& shared() {
    static std::unique_ptr<LeaderboardController> controller;
    return controller;
}

}  // namespace

// ---- the controller ---------------------------------------------------------------------

LeaderboardController& LeaderboardController::instance() {
    std::unique_ptr<LeaderboardController>& controller = shared();
    if (!controller) controller = std::make_unique<LeaderboardController>();
    return *controller;
}

// Destroys the controller together with its platform. The next instance() call makes a new one
// that can bootstrap again, so a reference taken earlier must not be used after this.
void LeaderboardController::resetClassState() {
    engine::LocalGameServices::setTextSource({});
    shared().reset();
}

void LeaderboardController::applyGameServicesSettings() {
    // The local stand-in's screens speak the player's language, in its font.
    engine::LocalGameServices::setTextSource([](std::string_view key, std::string_view english) {
        std::optional<std::string> text;
        // A key without a translation leaves the text unset, and the English wording passed in is
        // used instead; the font is the current one in both cases.
        if (LocalizationController::keyExists(key))
            text = LocalizationController::stringForKey(key);
        return engine::LocalGameServices::ScreenText{text.value_or(std::string(english)),
                                                     LocalizationController::currentFont()};
    });
    // The refusal switch exists only on the local implementation. For another service the cast
    // gives null and the setting is skipped, while the text source above is installed either way.
    auto* local = dynamic_cast<engine::LocalGameServices*>(engine::GameServices::current().get());
    if (local != nullptr)
        local->setRefuseSignIn(EnvironmentController::boolForKey("gameServicesRefuseSignIn"));
}

void LeaderboardController::bootstrap() {
    if (hasBeenBootstrapped) return;
    // Set before any work, so a further call, even one made while the platform is starting, cannot
    // replace the platform.
    hasBeenBootstrapped = true;
    applyGameServicesSettings();
    if (EnvironmentController::boolForKey("enable leaderboard controller")) {
        const EnvironmentMarketplace marketplace = EnvironmentController::marketplace();
        ZDebug::Log(fmt::format("[LeaderboardController] Bootstrapping ANDROID - {}",
                                marketplaceName(marketplace)));
        if (marketplace == EnvironmentMarketplace::GooglePlay) {
            auto platform = std::make_unique<LeaderboardPlatformGooglePlay>();
            GameSpecificStorage* storage = GameSpecificStorage::instance();
            // The identifier must be in place before the platform's bootstrap() below, because a
            // player who is already signed in makes that call load scores at once. Without a
            // storage object it stays empty.
            if (storage != nullptr) platform->leaderboardID = storage->googlePlayLeaderboardID;
            platformLeaderboard = std::move(platform);
        } else if (marketplace == EnvironmentMarketplace::Amazon) {
            platformLeaderboard = std::make_unique<LeaderboardPlatformAmazon>();
        }
    }
    // Still null when the configuration switch is off or the marketplace is neither of the two
    // above. The do-nothing base fills the gap, so platform() is non-null once bootstrap has run.
    if (!platformLeaderboard) {
        ZDebug::Log("[LeaderboardController] Bootstrapping UNKNOWN/UNSUPPORTED platform");
        platformLeaderboard = std::make_unique<LeaderboardPlatformBase>();
    }
    platformLeaderboard->bootstrap();
}

void LeaderboardController::setHighScore(int newScore) {
    if (platformLeaderboard) platformLeaderboard->setNewHighScore(newScore);
}

void LeaderboardController::showLeaderboards() {
    if (platformLeaderboard) platformLeaderboard->showLeaderboards();
}

void LeaderboardController::retryLogin() {
    if (platformLeaderboard) platformLeaderboard->relogin();
}

bool LeaderboardController::leaderboardsAreAvailable() {
    return platformLeaderboard && platformLeaderboard->leaderboardsAreAvailable();
}

// ---- the game-services platform -----------------------------------------------------------

void LeaderboardPlatformGooglePlay::bootstrap() {
    // A player who is already signed in goes straight to the callback, so the steps after a
    // sign-in are the same with or without a request to the service.
    if (engine::GameServices::current()->isSignedIn()) {
        ZDebug::LogGreen("[LeaderboardPlatformGooglePlay] Player already authenticated!");
        loginCallback(true);
        return;
    }
    // The platform needs no configuration step of its own: it is the one service.
    relogin();
}

void LeaderboardPlatformGooglePlay::relogin() {
    ZDebug::LogGreen("[LeaderboardPlatformGooglePlay] Try to authenticate");
    engine::GameServices::current()->signIn([this](bool success) { loginCallback(success); });
}

void LeaderboardPlatformGooglePlay::loginCallback(bool success) {
    ZDebug::LogGreen(
        fmt::format("[LeaderboardPlatformGooglePlay] Authenticate: {}", boolText(success)));
    // Stored before the waiting score is sent, because setNewHighScore checks this flag and would
    // otherwise only queue the score again. A failed attempt also clears an earlier success, so
    // later scores wait.
    playerIsAuthenticated = success;
    if (!success) return;
    if (highScoreWaitingToBeSent) {
        // Cleared before sending: a report that fails queues the score again, and that
        // must survive.
        highScoreWaitingToBeSent = false;
        setNewHighScore(highScoreThatIsWaiting);
    }
    loadScores();
}

void LeaderboardPlatformGooglePlay::setNewHighScore(int newScore) {
    ZDebug::LogGreen(
        fmt::format("[LeaderboardPlatformGooglePlay] Set new high score: {}", newScore));
    ZDebug::LogGreen(
        fmt::format("[LeaderboardPlatformGooglePlay] leaderboardID: {}", leaderboardID));
    if (!playerIsAuthenticated) {
        ZDebug::LogGreen(
            "[LeaderboardPlatformGooglePlay] Player is logged out, will wait till next time");
        // The slot keeps the latest score, not the highest: 400 followed by 250 leaves 250
        // waiting.
        highScoreThatIsWaiting = newScore;
        highScoreWaitingToBeSent = true;
        return;
    }
    // The lambda holds its own copy of newScore, since the answer can come after this method has
    // returned; a failed report puts that same score in the slot.
    engine::GameServices::current()->reportScore(
        static_cast<std::int64_t>(newScore), leaderboardID, [this, newScore](bool success) {
            if (success) {
                ZDebug::LogGreen("[LeaderboardPlatformGooglePlay] setNewHighScore: SUCCESS");
            } else {
                ZDebug::LogGreen("[LeaderboardPlatformGooglePlay] setNewHighScore: FAILED");
                highScoreThatIsWaiting = newScore;
                highScoreWaitingToBeSent = true;
            }
        });
}

void LeaderboardPlatformGooglePlay::showLeaderboards() {
    ZDebug::LogGreen("[LeaderboardPlatformGooglePlay] Gonna show the leaderboard");
    // Relies on the result of the last sign-in callback. No sign-in is started from here; that is
    // left to relogin().
    if (!playerIsAuthenticated) return;
    ZDebug::LogGreen(
        "[LeaderboardPlatformGooglePlay] Gonna show the leaderboard for realz cos is "
        "authenticated");
    engine::GameServices::current()->showLeaderboardScreen();
}

void LeaderboardPlatformGooglePlay::loadScores() {
    ZDebug::LogGreen(
        fmt::format("[LeaderboardPlatformGooglePlay] Try to load scores: {}", leaderboardID));
    engine::GameServices::current()->loadScores(
        leaderboardID, [](bool success, std::vector<engine::GameServicesScore> scores) {
            ZDebug::LogGreen(fmt::format("[LeaderboardPlatformGooglePlay] Loaded scores? {}",
                                         boolText(success)));
            // Observers unpack the value as a shared_ptr to a vector of FriendScore, so the list
            // has to be posted with exactly this type.
            auto list = std::make_shared<std::vector<FriendScore>>();
            if (success) {
                ZDebug::LogGreen(
                    fmt::format("[LeaderboardPlatformGooglePlay] Got {} scores", scores.size()));
                for (const engine::GameServicesScore& score : scores) {
                    list->emplace_back(score.userId, static_cast<std::int32_t>(score.value));
                    ZDebug::LogGreen(fmt::format("[LeaderboardPlatformGooglePlay] Load: {} {}",
                                                 score.userId, score.value));
                }
            } else {
                ZDebug::LogGreen("[LeaderboardPlatformGooglePlay]  No scores to load");
            }
            // A failed load and an empty board both leave the list empty, and neither is
            // announced, so an observer can count on at least one entry.
            if (!list->empty()) {
                NotificationServer::instance().postNotification(
                    "LeaderboardScoresDidLoadNotification", engine::Value::of(list));
            }
        });
}

// ---- the simulated platform ---------------------------------------------------------------

void LeaderboardPlatformEditor::bootstrap() {
    ZDebug::LogGreen("[LeaderboardPlatformEditor] Bootstrap");
    // Only the first step is scheduled here and it schedules the second, so the scores arrive
    // about four seconds after bootstrap.
    AnimationHelper::playAfterDelay(AnimationHelper::instance(), 2.0f,
                                    [this] { playerFakeAuthenticated(); });
}

void LeaderboardPlatformEditor::playerFakeAuthenticated() {
    ZDebug::LogGreen("[LeaderboardPlatformEditor] playerAuthenticatedEvent");
    AnimationHelper::playAfterDelay(AnimationHelper::instance(), 2.0f,
                                    [this] { fakeScoresLoaded(); });
}

void LeaderboardPlatformEditor::fakeScoresLoaded() {
    ZDebug::LogGreen("[LeaderboardPlatformEditor] scoresLoadedEvent");
    auto list = std::make_shared<std::vector<FriendScore>>();
    for (int i = 0; i < 15; ++i) {
        // Each range starts 200 above the previous one and spans 250, so neighbours overlap:
        // friend 0 draws between 0 and 250, friend 1 between 200 and 450. The list rises overall,
        // but two neighbours can be out of order.
        list->emplace_back(fmt::format("fakeFriend{}", i),
                           engine::Random::range(200 * i, 200 * i + 250));
    }
    NotificationServer::instance().postNotification("LeaderboardScoresDidLoadNotification",
                                                    engine::Value::of(list));
}

// ---- the button ---------------------------------------------------------------------------

void LeaderboardButton::onEnable() {
    // Any marketplace other than Google Play, Amazon included, shows appleImage. The choice is
    // made again at each enable, and either image may be left unset.
    const bool google = EnvironmentController::marketplace() == EnvironmentMarketplace::GooglePlay;
    if (googleImage) googleImage->setActive(google);
    if (appleImage) appleImage->setActive(!google);
}

void LeaderboardButton::OnButtonClick() {
    LeaderboardController& controller = LeaderboardController::instance();
    // The platform is null until bootstrap has run, so an earlier press does nothing.
    if (controller.platform() == nullptr) return;
    // Asks the service itself rather than the platform. With a do-nothing platform either branch
    // is then harmless, because both calls end in empty methods.
    if (engine::GameServices::current()->isSignedIn()) {
        controller.showLeaderboards();
    } else {
        controller.retryLogin();
    }
}
