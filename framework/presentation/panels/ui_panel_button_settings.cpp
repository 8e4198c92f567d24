/*
 * Hands the panel's two flags to the shared buttons as it moves in.
 */
#include "framework/presentation/panels/ui_panel_button_settings.h"

#include "framework/presentation/panels/close_button.h"

void UIPanelButtonSettings::panelWillMoveIn() {
    CloseButton::show(showClose);
    CloseButton::showOptions(showOptions);
}
