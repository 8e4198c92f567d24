#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/lifecycle/bootable_behaviour.h"
#include "shell/support/code_redeem_controller.h"

// Boot item that picks up a link the application was opened with: the platform's side
// stores the link in the preference store ("url", or "zandrelurl", which wins), and at
// every start of play ("PlaytimeDidBegin") this component reads it, takes the support
// code out of it and hands the code to the CodeRedeemController of the loaded scenes.
// A link is accepted only as "<bundleID>://...=<code>"; the code runs from the first "="
// to the next "=", "&", "#" or the end.
class DeepLinkController : public BootableBehaviour {
    ENGINE_COMPONENT(, DeepLinkController)

  public:
    static constexpr const char* kURLKey = "url";
    static constexpr const char* kPlatformURLKey = "zandrelurl";
    // Seconds between the pick-up and the start of the redemption.
    static constexpr float kRedeemDelay = 0.125f;

    // The configuration value of "bundleID", read at boot; none when it is not set.
    std::optional<std::string> urlScheme;
    // Scene data: a link the application was started with on the desktop (its command
    // line), stored under "url" at boot as the platform's side does on a phone. Boot
    // items run after the saved state has loaded, which may reset the preference store.
    std::string launchLink;

    void bootstrap(Completion completion) override;
    // The link pick-up, at every start of play.
    void getURI();
    // The redemption's outcome: the message panel with the outcome's text.
    void supportCodeDidReturn(SupportCodeStatus status);

    // The code of a link whose scheme was accepted; none when it has no "=".
    static std::optional<std::string> codeOfLink(std::string_view link);
    // The localisation key of the message shown for an outcome.
    static const char* messageKey(SupportCodeStatus status);

  protected:
    void onDestroy() override;
};
