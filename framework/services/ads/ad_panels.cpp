/*
 * Thin forwarding from the advertising flow to the menu's panels, which keeps the panel classes
 * out of the header; it holds no state, and whether the wait panel is up is asked of the menu
 * controller by panel name.
 */
#include "framework/services/ads/ad_panels.h"

#include <utility>

#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/panels/utility_error_panel.h"

namespace AdPanels {

bool waitPanelIsShowing() {
    return MenuController::panelIsShowing(PleaseWaitPanel::kPanelName);
}

void showWaitPanel() {
    PleaseWaitPanel::show();
}

void hideWaitPanel() {
    PleaseWaitPanel::hide();
}

void showAdUnavailableErrorPanel(std::function<void()> completion) {
    UtilityErrorPanel::showAdUnavailableErrorPanel(std::move(completion));
}

void showAdSkippedErrorPanel(std::function<void()> completion) {
    UtilityErrorPanel::showAdSkippedErrorPanel(std::move(completion));
}

}  // namespace AdPanels
