#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/services/ads/ad_network_wrapper.h"

// The process-wide advertising controller: a plain object made on first use and kept
// for the life of the process. It owns one wrapper of the advertising service and adds
// the switches, the internet check, the start-up delay, the spacing of rewarded videos,
// the wait behind the wait panel, the reward or the skip with their error panels, and the
// notifications for sound and analytics. Interstitials and banners are never shown: an
// interstitial request completes at once with false and the banner question is answered
// no. One rewarded request is under way at a time: a request made while another waits or
// shows is refused (its onFail runs), so that every completion runs exactly once.
class AdNetworkController {
  public:
    using FailCallback = std::function<void()>;
    using RewardCallback = std::function<void(int)>;
    using InterstitialCallback = std::function<void(bool)>;

    static constexpr std::string_view adPlacement_doubleCollectable = "doubleCollectableRv";
    static constexpr std::string_view adPlacement_pregameinterstitial = "preGameInterstitial";
    static constexpr std::string_view adPlacement_continue = "continueRv";
    static constexpr std::string_view adPlacement_interstitial = "interstitial";
    static const std::vector<std::string>& adPlacementsAll();

    // Seconds after the boot at which the wrapper is started.
    static constexpr float kStartDelaySeconds = 10.0f;

    static AdNetworkController& instance();
    // A new controller (with a new wrapper) for the next use of instance(); for a fresh
    // start of the process state.
    static void resetClassState();

    AdNetworkController(const AdNetworkController&) = delete;
    AdNetworkController& operator=(const AdNetworkController&) = delete;

    static bool isSupportedPlatform() { return true; }
    static void showDefaultInterstitial(InterstitialCallback completion);
    static bool IsInterstitialAvailable(std::string_view placementName);
    static void showContinueRewardVideo(FailCallback onFail, RewardCallback completion);
    static void showDoubleCollectableRewardVideo(FailCallback onFail, RewardCallback completion);
    // The rewarded-video flow: shown at once when available, else behind the wait panel
    // until it is ready or "how long to wait for ad" has run out.
    static void showVideoAdWithWait(std::string_view placementName, FailCallback onFail,
                                    RewardCallback completion);
    static void waitForVideoAdToShow(std::string_view placementName, FailCallback onFail,
                                     RewardCallback adWasCompleted);
    static bool shouldShowBannerAd() { return false; }

    // Reads the switches and schedules the start of the wrapper.
    void bootstrap();
    // Completes at once with false: no interstitial is shown.
    void showInterstitial(InterstitialCallback completion);
    void interstitialDidComplete(bool success);
    // The rewarded-video gate (see docs/framework-services.md).
    bool isVideoAdAvailable(std::string_view placementName);
    // Checks once a second on the AnimationHelper; success when available, fail once the
    // timeout (seconds) has run below 0.
    void waitForVideoAdReady(std::string_view placementName, float timeout,
                             std::function<void()> success, std::function<void()> fail);
    void showVideoAd(std::string_view placementName, RewardCallback completion);
    void forceVideoAdComplete() { adNetwork->forceVideoAdCompletion(); }
    bool videoAdIsShowing() { return adNetwork->videoAdIsShowing(); }
    void setApplicationPause(bool isPaused) { adNetwork->setApplicationPause(isPaused); }
    bool showFakeEditorAd(RewardCallback fakeCompletion);
    bool showFakeEditorInterstitial();

    // A rewarded request waits or shows.
    bool requestUnderWay() const { return requestUnderWay_; }

    std::unique_ptr<AdNetworkWrapper> adNetwork;
    bool hasAdNetworkStarted = false;
    float videoAdMinutesInterval = 0.0f;

  private:
    AdNetworkController();
    void startAdNetwork();

    bool requestUnderWay_ = false;
};
