#pragma once

#include <string_view>

// The process-wide advertising controller: a plain object made on first use and kept
// for the life of the process. Interstitials are never shown in this system: a request
// completes at once, so the only end of one is the editor substitute's report.
class AdNetworkController {
  public:
    static constexpr std::string_view adPlacement_doubleCollectable = "doubleCollectableRv";
    static constexpr std::string_view adPlacement_pregameinterstitial = "preGameInterstitial";
    static constexpr std::string_view adPlacement_continue = "continueRv";
    static constexpr std::string_view adPlacement_interstitial = "interstitial";

    static AdNetworkController& instance();

    AdNetworkController(const AdNetworkController&) = delete;
    AdNetworkController& operator=(const AdNetworkController&) = delete;

    // End of a full-screen advertisement; success: it was shown. Posts
    // "SoundEvent_AdDidComplete" without payload.
    void interstitialDidComplete(bool success);

  private:
    AdNetworkController() = default;
};
