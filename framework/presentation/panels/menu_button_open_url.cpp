#include "framework/presentation/panels/menu_button_open_url.h"

#include <optional>

#include "engine/core/application.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/panels/bug_report_address.h"

void MenuButtonOpenURL::buttonWasPressed() {
    const std::optional<std::string> address = EnvironmentController::stringForKey(urlConfigKey);
    ZDebug::LogGreen("open url: " + address.value_or(std::string()));
    if (address && !address->empty()) engine::Application::openURL(*address);
}

void MenuButtonOpenURL::bugReportButtonWasPressed() {
    if (std::optional<std::string> address =
            BugReportAddress::fromConfiguration(urlConfigKey, "A", false)) {
        engine::Application::openURL(*address);
    }
}
