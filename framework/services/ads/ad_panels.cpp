#include "framework/services/ads/ad_panels.h"

#include <utility>

#include "framework/presentation/menu/menu_controller.h"

// Until the standard panels exist, the flow drives the menu by panel name.
namespace AdPanels {

bool waitPanelIsShowing() {
    return MenuController::panelIsShowing("PleaseWait");
}

void showWaitPanel() {
    MenuController::showUI("PleaseWait");
}

void hideWaitPanel() {
    MenuController::popUI();
}

void showAdUnavailableErrorPanel(std::function<void()> completion) {
    MenuController::showUI("UtilityErrorPanel");
    if (completion) completion();
}

void showAdSkippedErrorPanel(std::function<void()> completion) {
    MenuController::showUI("UtilityErrorPanel");
    if (completion) completion();
}

}  // namespace AdPanels
