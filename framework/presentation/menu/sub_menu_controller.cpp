/*
 * Registers the proxies and then the panels on or below this object with MenuController, all
 * within the bootstrap call, and runs the completion, if there is one, after the last is added.
 */
#include "framework/presentation/menu/sub_menu_controller.h"

#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/panel_proxy.h"

void SubMenuController::bootstrap(Completion completion) {
    ZDebug::LogGreen("BOOT THE SUB MENU!", this);
    for (PanelProxy* proxy : getComponentsInChildren<PanelProxy>(true))
        MenuController::addProxy(proxy);
    for (PanelMover* panel : getComponentsInChildren<PanelMover>(true))
        MenuController::addPanel(panel);
    if (completion) completion();
}

// Has no work of its own, but a caller that does come here still gets its completion.
void SubMenuController::bootstrapDidComplete(Completion completion) {
    if (completion) completion();
}
