#pragma once

#include <functional>
#include <string>
#include <string_view>

// The thin layer between the advertising controller and one advertising service.
class AdNetworkWrapper {
  public:
    using InterstitialCompletion = std::function<void(bool)>;
    using RewardCompletion = std::function<void(int)>;

    virtual ~AdNetworkWrapper() = default;

    virtual void startAdNetwork() = 0;
    virtual void startAdNetwork(std::string_view gameID) = 0;
    virtual void setApplicationPause(bool isPaused) = 0;
    virtual bool isInterstitialAvailable() = 0;
    virtual bool isInterstitialAvailable(std::string_view placementName) = 0;
    virtual void loadInterstitial() = 0;
    // completion(true) once when the interstitial was watched to its end, else false.
    virtual void showInterstitial(InterstitialCompletion completion) = 0;
    virtual void showInterstitial(std::string_view placementName,
                                  InterstitialCompletion completion) = 0;
    virtual bool videoAdIsShowing() = 0;
    virtual void forceVideoAdCompletion() = 0;
    virtual void loadVideoAd() = 0;
    // Starts loading a placement once the network has started, so that its first offer
    // finds it ready.
    virtual void loadPlacement(std::string_view placementName) { (void)placementName; }
    virtual bool isVideoAdAvailable() = 0;
    virtual bool isVideoAdAvailable(std::string_view placementName) = 0;
    // completion(reward) once: the configured reward for a finished video, 0 otherwise.
    virtual void showVideoAd(std::string_view placementName, RewardCompletion completion) = 0;
};

// Drives the platform's advertising service (engine::AdService::current()). Each show
// keeps its completion until the service answers; a show of the same kind while one is
// under way is refused at once (completion with false or 0), so that every completion
// runs exactly once.
class NativeEngineAdsWrapper : public AdNetworkWrapper {
  public:
    // The placement whose state answers isInterstitialAvailable().
    static constexpr std::string_view kDefaultInterstitialPlacement = "defaultInterstitial";

    void startAdNetwork() override;
    void startAdNetwork(std::string_view gameID) override;
    void setApplicationPause(bool) override {}
    bool isInterstitialAvailable() override;
    bool isInterstitialAvailable(std::string_view placementName) override;
    void loadInterstitial() override {}
    void showInterstitial(InterstitialCompletion completion) override;
    void showInterstitial(std::string_view placementName,
                          InterstitialCompletion completion) override;
    bool videoAdIsShowing() override;
    void forceVideoAdCompletion() override {}
    void loadVideoAd() override {}
    void loadPlacement(std::string_view placementName) override;
    bool isVideoAdAvailable() override;
    bool isVideoAdAvailable(std::string_view placementName) override;
    void showVideoAd(std::string_view placementName, RewardCompletion completion) override;

    // The completions of the shows under way; none when nothing is under way.
    RewardCompletion adCompletionAction;
    InterstitialCompletion interstitialCompletion;

  private:
    void interstitialResult(int result);
    void rewardedResult(int result);
};

// A wrapper that never has an advertisement.
class NoAdsWrapper : public AdNetworkWrapper {
  public:
    void startAdNetwork() override {}
    void startAdNetwork(std::string_view) override {}
    void setApplicationPause(bool) override {}
    bool isInterstitialAvailable() override { return false; }
    bool isInterstitialAvailable(std::string_view) override { return false; }
    void loadInterstitial() override {}
    void showInterstitial(InterstitialCompletion completion) override {
        if (completion) completion(false);
    }
    void showInterstitial(std::string_view, InterstitialCompletion completion) override {
        if (completion) completion(false);
    }
    bool videoAdIsShowing() override { return false; }
    void forceVideoAdCompletion() override {}
    void loadVideoAd() override {}
    bool isVideoAdAvailable() override { return false; }
    bool isVideoAdAvailable(std::string_view) override { return false; }
    void showVideoAd(std::string_view, RewardCompletion completion) override {
        if (completion) completion(0);
    }
};
