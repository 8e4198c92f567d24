#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Ferrowick {

// One pick: the button's label and, when the button shows a picture, that picture (a
// vector image's name), its tint and its local scale.
struct PossibleChoice {
    std::string choiceText;
    std::string choiceImage;
    engine::Color choiceTint{0.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 choiceScale;
};

// Holds the picks of the current run, in the order they were made.
class FerrowickGameplay : public SingletonBehaviour<FerrowickGameplay> {
    ENGINE_COMPONENT(Ferrowick, FerrowickGameplay)

  public:
    static inline std::vector<PossibleChoice> choicesMade;

    // A new run: no picks yet.
    static void SetupGame();
};

// The entry component on the game-start object: shows the first panel when the scene boot
// sends "playtimeShouldBegin", then sets the game up.
class FerrowickControl : public engine::Behaviour {
    ENGINE_COMPONENT(Ferrowick, FerrowickControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "StartPanel";

    void playtimeShouldBegin();
};

}  // namespace Ferrowick
