#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"

// The entry component of the tile game, on the scene's game-start object: when the scene
// boot sends "playtimeShouldBegin", its first panel becomes the main panel and is shown,
// then the board is built.
class QuaddleControl : public engine::Behaviour {
    ENGINE_COMPONENT(, QuaddleControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "StartPanel";

    void playtimeShouldBegin();
};
