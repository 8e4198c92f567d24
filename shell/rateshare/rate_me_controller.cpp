/*
 * Keeps the player's answers about rating the game and decides from them when the rate button may
 * be offered. Booting reads the saved state list into the fields; recording a prompt, an answer or
 * a reward changes a field and then saves the whole list. The offer check relies on those fields,
 * so booting has to come first.
 */
#include "shell/rateshare/rate_me_controller.h"

#include "engine/core/random.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_list.h"
#include "framework/presentation/panels/link_opener.h"

namespace {
std::string bundleVersion() {
    return EnvironmentController::stringForKey("bundleversion").value_or("");
}
}  // namespace

void RateMeController::bootstrap() {
    // Values are read by position, so this order must match the pushes in saveState(). On a first
    // run the minimum date makes the 36-hour wait count as long past.
    GameStateList list(kStateKey);
    stateFlags = GameStateFlags(list.nextInt(0));
    userDeclinedPermission = stateFlags[0];
    userNeedsRateReward = stateFlags[1];
    lastRatedVersion = list.nextString("none");
    lastPromptedDate = list.nextDate(engine::DateTime::minValue());
    lastPromptedLevel = list.nextInt(0);
}

void RateMeController::saveState() {
    GameStateList list(kStateKey);
    // Emptying the list first keeps repeated saves at four entries.
    list.reset();
    stateFlags[0] = userDeclinedPermission;
    stateFlags[1] = userNeedsRateReward;
    list.pushState(stateFlags.intValue());
    list.pushState(lastRatedVersion);
    list.pushState(lastPromptedDate);
    list.pushState(lastPromptedLevel);
    list.save();
}

bool RateMeController::canShowRateButtonAfterLevelWin() {
    if (userHasRatedCurrentVersion()) return false;
    const double hours = engine::Clock::now().secondsSince(lastPromptedDate) / 3600.0;
    if (hours < 36.0) return false;
    return engine::Random::value() >= 0.5f;
}

void RateMeController::showRateMe() {
    // The date is saved before the page opens, so the wait starts even if the link fails.
    userWasPrompted();
    showRateMeSite();
}

void RateMeController::showRateMeSite() {
    // A missing review address, or one that cannot be opened, is told to the player.
    LinkOpener::open(EnvironmentController::stringForKey(urlConfigKey), "RateMeController");
}

void RateMeController::userWasPrompted() {
    lastPromptedDate = engine::Clock::now();
    saveState();
}

void RateMeController::userDeclined() {
    lastRatedVersion = bundleVersion();
    saveState();
}

void RateMeController::userAgreedToRate() {
    userNeedsRateReward = true;
    lastRatedVersion = bundleVersion();
    saveState();
}

void RateMeController::rewardUser() {
    NotificationServer::instance().postNotification("RewardUserForRating");
    userNeedsRateReward = false;
    saveState();
}

// Gaps grow by one: a first level of 3 gives 3, 8, 14, 21, 29, and a last prompt at 8 returns 14.
int RateMeController::getNextLevelToPromptInSequence() const {
    int level = EnvironmentController::intForKey("first level to show rate me");
    int step = BaseLevelIncrement;
    while (level <= lastPromptedLevel) {
        level += step;
        ++step;
    }
    return level;
}

// "1.2.3" becomes "1.2"; shorter text is kept whole.
std::string RateMeController::choppedVersion(const std::string& raw) {
    return raw.size() < 3 ? raw : raw.substr(0, 3);
}

bool RateMeController::userHasRatedCurrentVersion() const {
    return choppedVersion(bundleVersion()) == choppedVersion(lastRatedVersion);
}

void RateMeControllerBooter::bootstrap(Completion completion) {
    RateMeController* controller = RateMeController::instance();
    if (controller == nullptr) {
        ZDebug::LogError("[RateMeControllerBooter] Cannot find RateMeController to boot it.");
        return;
    }
    controller->bootstrap();
    completion();
}
