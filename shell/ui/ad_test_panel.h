#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

// A developer panel that asks the advertising service for an interstitial or a rewarded
// video and shows how the rewarded one ended.
class AdTestPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, AdTestPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(showBannerWasPressed),
                    ENGINE_MESSAGE(showInterstitialWasPressed),
                    ENGINE_MESSAGE(showRewardedWasPressed), ENGINE_MESSAGE(validatedWasPressed))

  public:
    engine::Ref<engine::Text> status;

    // Banners are never shown here; the button does nothing.
    void showBannerWasPressed() {}
    void showInterstitialWasPressed();
    // "TRY REWARDED", then the first of the failed, completed and skipped events names the
    // outcome with its placement, and the panel stops listening.
    void showRewardedWasPressed();
    void validatedWasPressed() {}

  private:
    void setStatus(const std::string& text);
    void stopListening();
};
