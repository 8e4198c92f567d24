/*
 * Runs rewarded video requests for the whole process through one controller that is made on first
 * use. Booting reads the settings and schedules the start of the wrapper; later a request claims
 * the under-way flag, asks the availability gate, and either shows the video at once or polls the
 * gate behind the wait panel. Both routes end in callbacks built when the request is accepted,
 * which release the flag before the caller hears the outcome. A paid video saves its time, and the
 * gate reads that time back to space out the next one. Deferred callbacks that need the controller
 * look it up again through instance() rather than holding a pointer.
 */
#include "framework/services/ads/ad_network_controller.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/time.h"
#include "engine/core/value.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/time/time_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/ads/ad_panels.h"

namespace {

constexpr std::string_view kLastVideoAdKey = "LastVideoAd";

// The placement travels as an owned string inside the Value, so observers read it back as a
// std::string and do not depend on the lifetime of the view.
void post(std::string_view name, std::string_view placement) {
    NotificationServer::instance().postNotification(name, engine::Value(std::string(placement)));
}

// Without a TimeController the clock reads 0, which the spacing rule in isVideoAdAvailable then
// treats as the current time.
float elapsedRealMinutes() {
    TimeController* time = TimeController::instance();
    return time != nullptr ? time->elapsedRealMinutes() : 0.0f;
}

// fmt would print a bool in lower case; the capitalised form is what the tests search the log for,
// as in "checking internet reachability:False".
const char* trueFalse(bool value) {
    return value ? "True" : "False";
}

bool isDesktopPlayer() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::LinuxPlayer:
        case engine::RuntimePlatform::WindowsPlayer:
        case engine::RuntimePlatform::OSXPlayer:
            return true;
        default:
            return false;
    }
}

// The wait panel is hidden only when one shows: hiding pops the top panel, which would
// otherwise be whatever panel the player was on.
void hideWaitPanelIfShowing() {
    if (AdPanels::waitPanelIsShowing()) AdPanels::hideWaitPanel();
}

// A function-local static is built on first call, and holding a unique_ptr rather than the
// controller itself is what lets resetClassState() empty it again.
std::unique_ptr<AdNetworkController>& shared() {
    static std::unique_ptr<AdNetworkController> controller;
    return controller;
}

}  // namespace

const std::vector<std::string>& AdNetworkController::adPlacementsAll() {
    static const std::vector<std::string> all = {
        std::string(adPlacement_doubleCollectable), std::string(adPlacement_pregameinterstitial),
        std::string(adPlacement_continue), std::string(adPlacement_interstitial)};
    return all;
}

// The wrapper is made together with the controller, so the methods use adNetwork without a null
// check; code that replaces it must put another wrapper in its place.
AdNetworkController::AdNetworkController()
    : adNetwork(std::make_unique<NativeEngineAdsWrapper>()) {}

AdNetworkController& AdNetworkController::instance() {
    std::unique_ptr<AdNetworkController>& controller = shared();
    // The constructor is private, which std::make_unique cannot reach, hence the plain new inside
    // a member.
    if (!controller) controller.reset(new AdNetworkController());
    return *controller;
}

void AdNetworkController::resetClassState() {
    // This destroys the controller, so a reference taken earlier from instance() must not be used
    // afterwards.
    shared().reset();
}

// ---- boot -------------------------------------------------------------------------------

void AdNetworkController::bootstrap() {
    // Leaving here also skips the interval and the scheduled start, so the spacing stays off at
    // its default of 0 and hasAdNetworkStarted stays false.
    if (EnvironmentController::boolForKey("disableAds")) {
        engine::Console::info("[AdNetworkController] AD NETWORK DISABLED RUNNING IN DEMO MODE");
        return;
    }
    videoAdMinutesInterval = EnvironmentController::floatForKey("video ad minutes interval");
    AnimationHelper* host = AnimationHelper::instance();
    if (host == nullptr) {
        ZDebug::LogError("[AdNetworkController] No AnimationHelper: the ad network is not started");
        return;
    }
    AnimationHelper::playAfterDelay(host, kStartDelaySeconds, [] { instance().startAdNetwork(); });
}

void AdNetworkController::startAdNetwork() {
    adNetwork->startAdNetwork(EnvironmentController::stringForKey("adNetworkGameID").value_or(""));
    // Every placement loads from the start, so the first offer of a video finds it ready.
    for (const std::string& placement : adPlacementsAll()) adNetwork->loadPlacement(placement);
    // Set last, because this flag opens the gate's path to the wrapper, which should already have
    // its game ID and load requests by then.
    hasAdNetworkStarted = true;
}

// ---- interstitials and banners ----------------------------------------------------------

void AdNetworkController::showDefaultInterstitial(InterstitialCallback completion) {
    instance().showInterstitial(std::move(completion));
}

bool AdNetworkController::IsInterstitialAvailable(std::string_view placementName) {
    return instance().adNetwork->isInterstitialAvailable(placementName);
}

void AdNetworkController::showInterstitial(InterstitialCallback completion) {
    if (completion) completion(false);
}

void AdNetworkController::interstitialDidComplete(bool success) {
    // The sound event goes out on success and failure alike; only a success is reported to the
    // TimeController.
    NotificationServer::instance().postNotification("SoundEvent_AdDidComplete");
    if (success) TimeController::didShowInterstitial();
}

// ---- rewarded videos --------------------------------------------------------------------

void AdNetworkController::showContinueRewardVideo(FailCallback onFail, RewardCallback completion) {
    showVideoAdWithWait(adPlacement_continue, std::move(onFail), std::move(completion));
}

void AdNetworkController::showDoubleCollectableRewardVideo(FailCallback onFail,
                                                           RewardCallback completion) {
    showVideoAdWithWait(adPlacement_doubleCollectable, std::move(onFail), std::move(completion));
}

// The checks run from general to specific: internet, spacing, editor, desktop player, and last the
// wrapper. The order matters, since the editor and desktop answers come before the started check
// and so need no running network. A question can also have an effect, because a miss at the
// wrapper asks for a load.
bool AdNetworkController::isVideoAdAvailable(std::string_view placementName) {
    const bool reachable = InternetReachability::internetIsAvailable;
    ZDebug::Log(fmt::format("[AdNetworkController] checking internet reachability:{}",
                            trueFalse(reachable)));
    if (!reachable) return false;
    // An interval of 0 or less turns spacing off. With an interval of 5 and a last video at minute
    // 12, minute 15 is refused (3 < 5) and minute 17 passes (5 is not below 5). With nothing saved
    // the last time counts as 0, so the first video waits for the interval too.
    if (videoAdMinutesInterval > 0.0f &&
        elapsedRealMinutes() - GameStateController::playerFloatForKey(kLastVideoAdKey, 0.0f) <
            videoAdMinutesInterval) {
        ZDebug::LogRed(
            fmt::format("[AdNetworkController] isVideoAvailable : videoAdMinutesInterval {}",
                        ZDebug::Message(videoAdMinutesInterval).text()));
        return false;
    }
    if (engine::Application::isEditor()) {
        const float sinceLoad = engine::Time::timeSinceLevelLoad();
        // The comparison is strict: exactly 10 seconds after the level load is still refused.
        if (sinceLoad > 10.0f) return true;
        ZDebug::LogRed(
            fmt::format("[AdNetworkController] isVideoAvailable : Not enough time has passed {}",
                        ZDebug::Message(sinceLoad).text()));
        return false;
    }
    if (isDesktopPlayer()) {
        ZDebug::LogRed("[AdNetworkController] isVideoAvailable : Running in Desktop build");
        return true;
    }
    ZDebug::Log(fmt::format("[AdNetworkController] hasAdNetworkStarted:{}",
                            trueFalse(hasAdNetworkStarted)));
    if (!hasAdNetworkStarted) return false;
    ZDebug::Log("[AdNetworkController] checking for advert");
    if (adNetwork->isVideoAdAvailable(placementName)) return true;
    ZDebug::Log("[AdNetworkController] no advert found");
    // The load is requested for a later question; this one still answers false, and the polling in
    // waitForVideoAdReady asks again a second later.
    adNetwork->loadVideoAd();
    return false;
}

void AdNetworkController::showVideoAdWithWait(std::string_view placementName, FailCallback onFail,
                                              RewardCallback completion) {
    AdNetworkController& controller = instance();
    // The callbacks below outlive this call, so they capture an owned copy instead of the caller's
    // view.
    const std::string placement(placementName);
    if (controller.requestUnderWay_) {
        ZDebug::LogWarning(fmt::format(
            "[AdNetworkController] A rewarded video is already under way; '{}' is refused",
            placement));
        // A refused request gets its onFail directly, with no panel and no analytics event, and
        // leaves the flag alone because it belongs to the request already running.
        if (onFail) onFail();
        return;
    }
    post("AnalyticEvent_AdOfferAccepted", placement);
    // This must be set before anything is shown: a service may complete inside showVideoAd, and
    // the result callback would then clear the flag before it was set, leaving every later request
    // refused.
    controller.requestUnderWay_ = true;

    // Used only when the wait runs out. A skip passes the bare onFail to its panel instead, so it
    // posts AdSkipped without an AdFailed after it.
    FailCallback failCallback = [onFail, placement] {
        if (onFail) onFail();
        post("AnalyticEvent_AdFailed", placement);
    };
    RewardCallback resultCallback = [onFail, completion, placement](int reward) {
        // Cleared before the caller's completion runs, so that the completion may itself start
        // another request.
        instance().requestUnderWay_ = false;
        if (reward <= 0) {
            hideWaitPanelIfShowing();
            post("AnalyticEvent_AdSkipped", placement);
            AdPanels::showAdSkippedErrorPanel(onFail);
            return;
        }
        if (completion) completion(reward);
        post("AnalyticEvent_AdCompleted", placement);
        // Only a paid video reaches this line, so a skipped one does not start the spacing
        // interval.
        GameStateController::setPlayerFloatForKey(kLastVideoAdKey, elapsedRealMinutes());
        TimeController::resetInterstitialCooldown();
    };

    if (controller.isVideoAdAvailable(placement)) {
        controller.showVideoAd(placement, std::move(resultCallback));
    } else {
        waitForVideoAdToShow(placement, std::move(failCallback), std::move(resultCallback));
    }
}

void AdNetworkController::waitForVideoAdToShow(std::string_view placementName, FailCallback onFail,
                                               RewardCallback adWasCompleted) {
    const std::string placement(placementName);
    AdPanels::showWaitPanel();
    const float timeout = EnvironmentController::floatForKey("how long to wait for ad");
    instance().waitForVideoAdReady(
        placement, timeout,
        [placement, adWasCompleted] {
            // The wait panel has to go while it is still the top panel, before the video begins.
            hideWaitPanelIfShowing();
            instance().showVideoAd(placement, adWasCompleted);
        },
        [onFail] {
            instance().requestUnderWay_ = false;
            hideWaitPanelIfShowing();
            // The caller's onFail is handed to the error panel rather than run here, so the game
            // learns of the failure when the player dismisses the panel.
            AdPanels::showAdUnavailableErrorPanel(onFail);
        });
}

void AdNetworkController::waitForVideoAdReady(std::string_view placementName, float timeout,
                                              std::function<void()> success,
                                              std::function<void()> fail) {
    AnimationHelper* host = AnimationHelper::instance();
    const std::string placement(placementName);
    if (host == nullptr) {
        ZDebug::LogError(fmt::format(
            "[AdNetworkController] No AnimationHelper to wait on; '{}' is not shown", placement));
        if (fail) fail();
        return;
    }
    // Each round is a new one-second delay that passes on the remaining time, and the first check
    // comes after a second, not at once. A timeout of 3 leaves 2, 1, 0 and then -1 after its
    // checks; 0 is not below 0, so there are four checks before fail runs.
    AnimationHelper::playAfterDelay(host, 1.0f, [placement, timeout, success, fail] {
        AdNetworkController& controller = instance();
        if (controller.isVideoAdAvailable(placement)) {
            if (success) success();
            return;
        }
        const float left = timeout - 1.0f;
        if (left < 0.0f) {
            if (fail) fail();
            return;
        }
        controller.waitForVideoAdReady(placement, left, success, fail);
    });
}

// Does not check the gate or the under-way flag itself; callers must have done both. The sound
// event is posted first so that it precedes a video that completes inside the call.
void AdNetworkController::showVideoAd(std::string_view placementName, RewardCallback completion) {
    NotificationServer::instance().postNotification("SoundEvent_AdWillBegin");
    post("AnalyticEvent_AdStarted", placementName);
    ZDebug::Log("[AdNetworkController] try show ad");
    adNetwork->showVideoAd(placementName, std::move(completion));
}

// ---- editor substitutes -----------------------------------------------------------------

bool AdNetworkController::showFakeEditorAd(RewardCallback fakeCompletion) {
    ZDebug::LogRed("[AdNetworkController] TODO! redo this!");
    MenuController::showUI("FakeEditorAd");
    if (AnimationHelper* host = AnimationHelper::instance()) {
        AnimationHelper::playAfterDelay(host, 3.0f, [fakeCompletion] {
            NotificationServer::instance().postNotification("SoundEvent_AdDidComplete");
            MenuController::popUI();
            if (fakeCompletion) fakeCompletion(75);
        });
    }
    return true;
}

// Reports true without consulting the wrapper or the gate, and takes no completion callback.
bool AdNetworkController::showFakeEditorInterstitial() {
    ZDebug::LogWhite("try showFakeEditorInterstitial!");
    NotificationServer::instance().postNotification("SoundEvent_AdWillBegin");
    MenuController::showUI("FakeEditorInterstitial");
    return true;
}
