#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"

class GameSpecificStorage;

namespace Drumhollow {

// The entry component on the scene's game-start object: when the scene boot sends
// "playtimeShouldBegin" it boots the round driver and shows the first panel.
class DrumhollowControl : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, DrumhollowControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    std::string initialGamePanel = "StartPanel";
    static inline engine::Ref<GameSpecificStorage> gameSpecificStorage;

    void playtimeShouldBegin();
};

}  // namespace Drumhollow
