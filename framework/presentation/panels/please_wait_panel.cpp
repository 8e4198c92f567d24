/*
 * Drives the wait panel through static calls to CloseButton and MenuController and keeps no state
 * itself.
 */
#include "framework/presentation/panels/please_wait_panel.h"

#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/close_button.h"

void PleaseWaitPanel::show() {
    CloseButton::shiftPositionInHierarchy();
    MenuController::showUI(kPanelName);
}

void PleaseWaitPanel::hide() {
    MenuController::popUI();
}
