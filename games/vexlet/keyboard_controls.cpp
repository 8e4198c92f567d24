/*
 * Turns two key presses into calls on the game view and the session driver, read each frame and
 * dropped unless the game view shows without the options panel.
 */
#include "games/vexlet/keyboard_controls.h"

#include "engine/input/input.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/vexlet_panels.h"

namespace Vexlet {

void KeyboardControls::update() {
    using engine::Input;
    using engine::KeyCode;
    const bool space = Input::getKeyDown(KeyCode::Space);
    const bool escape = Input::getKeyDown(KeyCode::Escape);
    if (!space && !escape) return;
    if (!MenuController::panelIsShowing("GameView") ||
        MenuController::panelIsShowing(OptionsPanel::kPanelName)) {
        return;
    }
    // Escape is tested first and returns, so both keys in one frame open the options without a
    // tap.
    if (escape) {
        if (GameViewUI* view = gameView.get()) view->OptionsButtonWasPressed();
        return;
    }
    if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) driver->tapOMatic();
}

void PanelLink::open() {
    MenuController::showUI(panelName);
}

}  // namespace Vexlet
