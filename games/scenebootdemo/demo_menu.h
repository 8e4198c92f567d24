#pragma once

#include "engine/core/behaviour.h"

// The buttons of the demo's first panel that open its collection and its challenges, each
// over the first panel, which the shared close button brings back.
class DemoMenu : public engine::Behaviour {
    ENGINE_COMPONENT(SceneBootDemo, DemoMenu)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(collectionButtonWasPressed),
                    ENGINE_MESSAGE(challengesButtonWasPressed))

  public:
    void collectionButtonWasPressed();
    void challengesButtonWasPressed();
};
