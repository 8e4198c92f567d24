/*
 * Turns presses on the game's panels into round changes: Play on the main menu starts a round, and
 * Play on the failed panel clears the board before the menu returns.
 */
#include "games/bollerin/bollerin_panels.h"

#include "framework/presentation/menu/menu_controller.h"
#include "games/bollerin/playtime_overseer.h"

namespace Bollerin {

void MainMenuUI::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    MainMenu::PlayButtonWasPressed();
    MenuController::hideUI("MainMenu");
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance()) overseer->StartGame();
}

void GameViewUI::OptionsButtonWasPressed() {
    GameView::OptionsButtonWasPressed();
}

void GameFailedUI::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    // Stays set until panelWillMoveIn clears it, so a second tap cannot reset the board twice.
    buttonWasPressed = true;
    MenuController::hideUI("GameFailed");
    MenuController::hideUI("GameView");
    // The menu is shown from the callback because the reset may finish on a later frame.
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
        overseer->ResetBoard([] { MenuController::showUI("MainMenu"); }, false, false);
}

}  // namespace Bollerin
