#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "shell/panels/base_panels.h"

namespace Bollerin {

// The main menu: Play starts the round.
class MainMenuUI : public MainMenu {
    ENGINE_COMPONENT(Bollerin, MainMenuUI)

  public:
    void PlayButtonWasPressed() override;
};

// The in-game view: its options button opens the in-game options.
class GameViewUI : public GameView {
    ENGINE_COMPONENT(Bollerin, GameViewUI)
    ENGINE_MESSAGES(GameView, ENGINE_MESSAGE(OptionsButtonWasPressed))

  public:
    void OptionsButtonWasPressed();
};

// The panel shown when the shots have run out: back to the menu with a fresh board.
class GameFailedUI : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, GameFailedUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(PlayButtonWasPressed))

  public:
    bool buttonWasPressed = false;

    void panelWillMoveIn() { buttonWasPressed = false; }
    void PlayButtonWasPressed();
};

}  // namespace Bollerin
