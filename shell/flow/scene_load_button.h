#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

// One button of the game picker: its label shows the scene name, and a press sends
// "sceneButtonWasPressed" with that name to its object and parents.
class SceneLoadButton : public engine::Behaviour {
    ENGINE_COMPONENT(, SceneLoadButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(buttonWasPressed))

  public:
    // Scene data: the label; its text is the scene name the button sends.
    engine::Ref<engine::Text> nameLabel;

    void setScene(const std::string& name);
    // Bound to the button's press in scene data.
    void buttonWasPressed();
};
