/*
 * Turns a link stored in the preferences into a redemption and shows its result. Booting reads the
 * accepted scheme and registers for the start of play; each such notification runs getURI, which
 * checks the link, cuts the code out and schedules the call to the redemption client. The status
 * comes back through a callback and is shown as a message panel. A link that is turned down stays
 * stored and is looked at again at the next start of play, while one that yields a code is deleted
 * straight away.
 */
#include "shell/support/deep_link_controller.h"

#include <fmt/format.h>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/ref.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/panels/utility_error_panel.h"

namespace {
constexpr const char* kTag = "[DeepLinkController] ";
constexpr const char* kPlaytimeDidBegin = "PlaytimeDidBegin";
}  // namespace

void DeepLinkController::bootstrap(Completion completion) {
    urlScheme = EnvironmentController::stringForKey("bundleID");
    // The launch link takes the same route through the preferences as a platform link, so getURI
    // has one source to read. An empty one leaves a previously stored link alone.
    if (!launchLink.empty()) {
        engine::Preferences::setString(kURLKey, launchLink);
        engine::Preferences::save();
    }
    NotificationServer::instance().addObserver(gameObject(), kPlaytimeDidBegin,
                                               [this] { getURI(); });
    if (completion) completion();
}

void DeepLinkController::onDestroy() {
    // The observer holds a bare pointer to this component, so it has to be removed before the
    // component goes.
    NotificationServer::instance().removeObserver(gameObject(), kPlaytimeDidBegin);
}

std::optional<std::string> DeepLinkController::codeOfLink(std::string_view link) {
    const std::size_t equals = link.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view rest = link.substr(equals + 1);
    return std::string(rest.substr(0, rest.find_first_of("=&#")));
}

const char* DeepLinkController::messageKey(SupportCodeStatus status) {
    switch (status) {
        case SupportCodeStatus::success:
            return "support_success";
        case SupportCodeStatus::alreadyClaimed:
            return "support_fail_claimed";
        case SupportCodeStatus::noCode:
            return "support_fail_not_found";
        // Covers failed and unknown, and would cover a status added later.
        default:
            return "support_fail_generic";
    }
}

void DeepLinkController::getURI() {
    engine::Console::info(std::string(kTag) + "Expecting URL scheme " + urlScheme.value_or(""));
    const bool hasURL = engine::Preferences::hasKey(kURLKey);
    const bool hasPlatformURL = engine::Preferences::hasKey(kPlatformURLKey);
    if (!hasURL && !hasPlatformURL) return;
    const std::string link = hasPlatformURL ? engine::Preferences::getString(kPlatformURLKey)
                                            : engine::Preferences::getString(kURLKey);
    if (link.empty()) {
        engine::Console::info(std::string(kTag) + "zandrelurl is NULL");
        return;
    }
    ZDebug::Log(std::string(kTag) + "Passed data: " + link);
    // The scheme is the whole bundle id followed by "://": "arcade" does not accept
    // "arcadeevil://" or "arcade:x". Without a configured id no link is accepted.
    const bool knownScheme =
        urlScheme && !urlScheme->empty() && link.starts_with(*urlScheme + "://");
    // Returns before the keys are deleted, as the other early exits do.
    if (!knownScheme) {
        engine::Console::info(std::string(kTag) + "I do not know this urlscheme: " + link);
        return;
    }
    const std::optional<std::string> code = codeOfLink(link);
    if (!code) {
        engine::Console::info(std::string(kTag) +
                              "Failed to string split, you should have an = in your url before "
                              "your guid.");
        return;
    }
    engine::Console::info(std::string(kTag) + "GUID extracted: " + *code);

    if (auto* redeemer = engine::findObjectOfType<CodeRedeemController>()) {
        // The delay and the request can both outlast either component, so the callbacks hold
        // references that are checked when they fire, not raw pointers. The code is captured by
        // value because the local one is gone by then.
        engine::Ref<CodeRedeemController> target(redeemer);
        engine::Ref<DeepLinkController> self(this);
        AnimationHelper::playAfterDelay(this, kRedeemDelay, [self, target, code = *code] {
            if (CodeRedeemController* client = target.get())
                client->redeemCustomerSupportCode(code, [self](SupportCodeStatus status) {
                    if (DeepLinkController* links = self.get()) links->supportCodeDidReturn(status);
                });
        });
    } else {
        engine::Console::error(std::string(kTag) + "ERROR: Cannot find CodeRedeemController");
    }
    // Deleted as soon as the code is out, without waiting for the outcome and even when no client
    // was found. Left in place, the same link would be redeemed again at the next start of play.
    engine::Preferences::deleteKey(kURLKey);
    engine::Preferences::deleteKey(kPlatformURLKey);
    engine::Preferences::save();
}

// Also reached for codes the client refuses without a request: a link ending in "=" hands over an
// empty code, comes back as noCode and shows "support_fail_not_found".
void DeepLinkController::supportCodeDidReturn(SupportCodeStatus status) {
    // The redemption client has taken its wait panel down already.
    UtilityErrorPanel::showErrorPanel(messageKey(status), nullptr);
}
