#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "games/scurreth/scurreth_factory.h"

namespace Scurreth {

// The entry component on the game-start object: fills the boulder pool at its start and
// shows the first panel when the scene boot sends "playtimeShouldBegin".
class ScurrethControl : public engine::Behaviour {
    ENGINE_COMPONENT(, ScurrethControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data.
    std::string initialGamePanel = "StartPanel";
    engine::Ref<ScurrethFactory> scurrethFactory;

    void playtimeShouldBegin();

  protected:
    void start() override;
};

}  // namespace Scurreth
