/*
 * Forwards ad requests to the platform's ad service and turns each answer into one call of the
 * caller's completion. A show parks the completion in a member, and the service's callback leads
 * to a result handler that takes it out again, so a filled member is also the mark that a show is
 * under way. Interstitials and videos have a member each, so neither kind holds up the other here.
 * Availability questions go straight to the service and ignore these members.
 */
#include "framework/services/ads/ad_network_wrapper.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/core/console.h"
#include "engine/platform/ad_service.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

namespace {
constexpr std::string_view kRewardAmountKey = "default rewarded video reward amount";

// Asked anew for every call, so no service is held between calls. The returned pointer keeps the
// service alive until the calling expression ends.
std::shared_ptr<engine::AdService> service() {
    return engine::AdService::current();
}
}  // namespace

// Only writes a console line; the overload that takes a game id is the one that initializes the
// service.
void NativeEngineAdsWrapper::startAdNetwork() {
    engine::Console::info("[NativeEngineAdsWrapper] Starting NativeEngineAdsr... ");
}

void NativeEngineAdsWrapper::startAdNetwork(std::string_view gameID) {
    service()->initialize(gameID);
    engine::Console::info(
        fmt::format("[NativeEngineAdsWrapper] Starting NativeEngineAds for gameID... {}", gameID));
}

void NativeEngineAdsWrapper::loadPlacement(std::string_view placementName) {
    service()->load(placementName);
}

bool NativeEngineAdsWrapper::isInterstitialAvailable() {
    return service()->placementState(kDefaultInterstitialPlacement) ==
           engine::AdPlacementState::Ready;
}

bool NativeEngineAdsWrapper::isInterstitialAvailable(std::string_view placementName) {
    return service()->isReady(placementName);
}

// Goes through the named overload, so that the busy check and the storing of the completion exist
// only once.
void NativeEngineAdsWrapper::showInterstitial(InterstitialCompletion completion) {
    showInterstitial("", std::move(completion));
}

void NativeEngineAdsWrapper::showInterstitial(std::string_view placementName,
                                              InterstitialCompletion completion) {
    if (interstitialCompletion) {
        ZDebug::LogWarning(fmt::format(
            "[NativeEngineAdsWrapper] Interstitial '{}' refused: another one is under way",
            placementName));
        // The refused caller gets its answer before this returns, while the stored completion of
        // the running show stays untouched.
        if (completion) completion(false);
        return;
    }
    // An empty completion is replaced by one that does nothing: stored as it is, it would make the
    // busy check above read as idle, and calling it later would throw. Storing comes before
    // show(), so an answer given from inside that call already finds it.
    interstitialCompletion = completion ? std::move(completion) : [](bool) {};
    // The callback holds a bare this, so the wrapper has to outlive the show.
    service()->show(placementName,
                    [this](engine::AdShowResult r) { interstitialResult(static_cast<int>(r)); });
}

void NativeEngineAdsWrapper::interstitialResult(int result) {
    // The member is emptied before the completion runs, so a completion that starts the next
    // interstitial is not refused as a second one. The explicit nullptr is needed because a
    // moved-from std::function has no specified state.
    InterstitialCompletion done = std::move(interstitialCompletion);
    interstitialCompletion = nullptr;
    switch (static_cast<engine::AdShowResult>(result)) {
        case engine::AdShowResult::Failed:
            ZDebug::LogGreen("ad failed");
            done(false);
            return;
        case engine::AdShowResult::Skipped:
            ZDebug::LogGreen("ad skipped");
            done(false);
            return;
        case engine::AdShowResult::Finished:
            done(true);
            return;
    }
    // Reached only by a value outside the three cases, which still has to answer the caller.
    done(false);
}

bool NativeEngineAdsWrapper::videoAdIsShowing() {
    return service()->isShowing();
}

bool NativeEngineAdsWrapper::isVideoAdAvailable() {
    ZDebug::Log("[NativeEngineAdsWrapper] checking the state of the default placement");
    return service()->placementState("") == engine::AdPlacementState::Ready;
}

bool NativeEngineAdsWrapper::isVideoAdAvailable(std::string_view placementName) {
    ZDebug::Log(fmt::format("[NativeEngineAdsWrapper] checking whether placement '{}' is ready",
                            placementName));
    return service()->isReady(placementName);
}

void NativeEngineAdsWrapper::showVideoAd(std::string_view placementName,
                                         RewardCompletion completion) {
    if (adCompletionAction) {
        ZDebug::LogWarning(
            fmt::format("[NativeEngineAdsWrapper] Video '{}' refused: another one is under way",
                        placementName));
        if (completion) completion(0);
        return;
    }
    adCompletionAction = completion ? std::move(completion) : [](int) {};
    service()->show(placementName,
                    [this](engine::AdShowResult r) { rewardedResult(static_cast<int>(r)); });
}

void NativeEngineAdsWrapper::rewardedResult(int result) {
    // Read when the answer arrives, not when the video starts, and for every result, so a negative
    // setting is also warned about after a skipped video.
    int amount = EnvironmentController::intForKey(kRewardAmountKey);
    // With -5 configured, the warning is logged and a finished video pays 0; a configured 0 passes
    // without a warning.
    if (amount < 0) {
        ZDebug::LogWarning(
            fmt::format("[NativeEngineAdsWrapper] \"{}\" is {}; a reward below 0 pays 0",
                        kRewardAmountKey, amount));
        amount = 0;
    }
    // Emptied before the call for the same reason as above: the completion may ask for another
    // video.
    RewardCompletion done = std::move(adCompletionAction);
    adCompletionAction = nullptr;
    switch (static_cast<engine::AdShowResult>(result)) {
        case engine::AdShowResult::Finished:
            done(amount);
            return;
        case engine::AdShowResult::Failed:
            ZDebug::LogGreen("ad failed");
            done(0);
            return;
        case engine::AdShowResult::Skipped:
            ZDebug::LogGreen("ad skipped");
            done(0);
            return;
    }
    done(0);
}
