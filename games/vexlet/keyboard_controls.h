#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"

namespace Vexlet {

class GameViewUI;
class PlaytimeOverseer;

// The desktop keys of the game view: Space taps (the driver's tapOMatic), Escape opens the
// options panel in its in-game form. Both only while the game view is up and the options
// panel is not.
class KeyboardControls : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, KeyboardControls)

  public:
    // Scene data.
    engine::Ref<GameViewUI> gameView;

  protected:
    void update() override;
};

// A button's way to a panel of the game that no base panel opens: shows `panelName`.
class PanelLink : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, PanelLink)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(open))

  public:
    std::string panelName;

    void open();
};

}  // namespace Vexlet
