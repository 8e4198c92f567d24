#pragma once

#include <string>

#include "engine/core/behaviour.h"

// The framework's minimal receiver of "playtimeShouldBegin": makes its first panel the
// main group, shows it and posts "PlaytimeDidBegin" (play has begun).
class PlaytimeController : public engine::Behaviour {
    ENGINE_COMPONENT(, PlaytimeController)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "AdTestPanel";

    void playtimeShouldBegin();
};
