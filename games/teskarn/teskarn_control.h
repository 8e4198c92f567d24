#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "games/teskarn/playfield.h"

namespace Teskarn {

// The entry component on the game-start object: shows the first panel when the scene boot
// sends "playtimeShouldBegin", then builds the board and turns input on.
class TeskarnControl : public engine::Behaviour {
    ENGINE_COMPONENT(, TeskarnControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "TeskarnPanel";
    engine::Ref<Playfield> thePlayfield;

    void playtimeShouldBegin();
};

}  // namespace Teskarn
