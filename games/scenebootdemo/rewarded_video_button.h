#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

// A button of the demo panel that asks for the continue video and writes how it ended.
class RewardedVideoButton : public engine::Behaviour {
    ENGINE_COMPONENT(SceneBootDemo, RewardedVideoButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(buttonWasPressed))

  public:
    // Scene data: where the result is written.
    engine::Ref<engine::Text> resultLabel;

    void buttonWasPressed();
};
