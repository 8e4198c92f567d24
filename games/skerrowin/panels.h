#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Skerrowin {

// The game's main menu.
class MainMenu : public engine::Behaviour {
    ENGINE_COMPONENT(Skerrowin, MainMenu)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(StartGame))

  public:
    bool buttonWasPressed = false;

    void panelWillMoveIn();
    void StartGame();
};

// The in-round display: score, level, the challenge counter and the pause button. P and
// Escape press the pause button.
class HUD : public SingletonBehaviour<HUD> {
    ENGINE_COMPONENT(Skerrowin, HUD)
    ENGINE_MESSAGES(SingletonBehaviour<HUD>, ENGINE_MESSAGE(Pause))

  public:
    engine::Ref<engine::Text> playerScoreText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> challengeScoreText;
    engine::Ref<engine::GameObject> challengeCounter;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> godModeIndicator;

    // Toggles the round's pause.
    void Pause();

  protected:
    void awake() override;
    void update() override;
};

// The pause panel over the round: resume, or the options in their in-game form.
class PausePanel : public SingletonBehaviour<PausePanel> {
    ENGINE_COMPONENT(Skerrowin, PausePanel)
    ENGINE_MESSAGES(SingletonBehaviour<PausePanel>, ENGINE_MESSAGE(Unpause),
                    ENGINE_MESSAGE(ShowSettings))

  public:
    void Unpause();
    void ShowSettings();
};

// The first-time hint over the first round; its play button marks it seen and starts.
class FTUEOverlay : public engine::Behaviour {
    ENGINE_COMPONENT(Skerrowin, FTUEOverlay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(PlayButtonWasPressed))

  public:
    bool buttonWasPressed = false;

    void panelWillMoveIn() { buttonWasPressed = false; }
    void PlayButtonWasPressed();
};

}  // namespace Skerrowin
