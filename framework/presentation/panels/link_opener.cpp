/*
 * Tries to open an address and sends both kinds of failure, nothing to open and a refused opening,
 * through one path that logs the reason and shows an error panel.
 */
#include "framework/presentation/panels/link_opener.h"

#include "engine/core/application.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/panels/utility_error_panel.h"

bool LinkOpener::open(const std::optional<std::string>& address, std::string_view source) {
    // The empty check also guards the dereference below.
    if (!address || address->empty()) {
        tellNotOpened(source, "no address is configured");
        return false;
    }
    // The application logs why it refused or could not start the opener.
    if (!engine::Application::openURL(*address)) {
        tellNotOpened(source, "the address could not be opened");
        return false;
    }
    return true;
}

void LinkOpener::tellNotOpened(std::string_view source, std::string_view reason) {
    ZDebug::LogWarning("[" + std::string(source) + "] " + std::string(reason) +
                       "; the player is told the page could not be opened");
    // The panel gets the same text key for every reason; only the log tells them apart.
    UtilityErrorPanel::showErrorPanel(kNotOpenedKey, nullptr);
}
