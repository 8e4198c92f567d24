#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "shell/flow/scene_load_button.h"

// The panel "GamePickerPanel": one button per game scene of "gameSceneNameList"; a
// pressed button moves the panel out and loads its scene additively, then makes it the
// active scene, whose own scene boot starts the game.
class GamePickerPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, GamePickerPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(sceneButtonWasPressed))

  public:
    // Scene data: the button that stands in the panel, also the template of the others.
    engine::Ref<SceneLoadButton> firstButton;
    // The buttons made so far, in list order.
    std::vector<engine::Ref<SceneLoadButton>> buttons;

    // Pops the top panel and loads the scene in a routine on the AnimationHelper, so that
    // the load goes on while the picker is deactivated.
    static void pickScene(const std::string& sceneName);
    // Adds one button per entry of "gameSceneNameList" (split at commas, not trimmed).
    void panelWillMoveIn();
    void addButton(const std::string& sceneName);
    // Payload: the scene name text.
    void sceneButtonWasPressed(const engine::Value& sceneName);

    static engine::Routine loadAsyncScene(std::string sceneName);
};
