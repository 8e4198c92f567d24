/*
 * Handles two kinds of press on a link button, both reading the address from the same
 * configuration key and leaving failures to the link opener.
 */
#include "framework/presentation/panels/menu_button_open_url.h"

#include <optional>

#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/panels/bug_report_address.h"
#include "framework/presentation/panels/link_opener.h"

void MenuButtonOpenURL::buttonWasPressed() {
    const std::optional<std::string> address = EnvironmentController::stringForKey(urlConfigKey);
    ZDebug::LogGreen("open url: " + address.value_or(std::string()));
    LinkOpener::open(address, "MenuButtonOpenURL");
}

void MenuButtonOpenURL::bugReportButtonWasPressed() {
    // A key without an address yields none here, which the opener reports to the player.
    LinkOpener::open(BugReportAddress::fromConfiguration(urlConfigKey, "A", false),
                     "MenuButtonOpenURL");
}
