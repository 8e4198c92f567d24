#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"

// The options and pause panel "OptionsMenu". From a main menu it is the options screen;
// opened during play (context true) it stops the game's clock (time scale 0 until its
// move-out completes) and offers resume and quit. Games take over quit and close through
// the two static handlers.
//
// The panel has no entrance animator: its in-game opening sets the time scale to 0 before
// the move-in, and an animator on the scaled clock would then never finish its entrance.
class OptionsPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, OptionsPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(panelDidMoveOut),
                    ENGINE_MESSAGE(resumeWasPressed), ENGINE_MESSAGE(quitWasPressed),
                    ENGINE_MESSAGE(closeWasPressed), ENGINE_MESSAGE(otherGamesWasPressed),
                    ENGINE_MESSAGE(achievementButtonWasPressed), ENGINE_MESSAGE(creditsWasPressed),
                    ENGINE_MESSAGE(mailingListWasPressed), ENGINE_MESSAGE(reportBugWasPressed),
                    ENGINE_MESSAGE(buttonWasPressed), ENGINE_MESSAGE(devOptionsWasPressed))

  public:
    static constexpr const char* kPanelName = "OptionsMenu";

    // Scene data: the buttons whose visibility the panel sets.
    engine::Ref<engine::GameObject> quitGameButton;
    engine::Ref<engine::GameObject> musicToggleButton;
    engine::Ref<engine::GameObject> soundToggleButton;
    engine::Ref<engine::GameObject> powerSaverButton;
    engine::Ref<engine::GameObject> mailingListButton;
    engine::Ref<engine::GameObject> screenShakeButton;
    engine::Ref<engine::GameObject> vibrateButton;
    engine::Ref<engine::GameObject> otherGamesButton;
    engine::Ref<engine::GameObject> reportBugButton;
    // Turned on by a true context, off only by quit.
    bool inGameMode = false;
    std::string urlConfigKey = "report a bug url";

    static inline std::function<void()> quitHandler;
    static inline std::function<void(bool inGame)> closeHandler;

    void setPanelContext(const engine::Value& context);
    void panelWillMoveIn();
    void panelDidMoveOut();
    void resumeWasPressed();
    void quitWasPressed();
    void closeWasPressed();
    void otherGamesWasPressed();
    void achievementButtonWasPressed();
    void creditsWasPressed();
    void mailingListWasPressed();
    // The bug-report address with "<1>" the bundle version and "<2>" to "<4>" the device's
    // system, model and the game prefix in Base64.
    void reportBugWasPressed();
    // The bug-report address as configured, placeholders unfilled.
    void buttonWasPressed();
    void devOptionsWasPressed() {}
    bool isTestbot() const { return false; }
};
