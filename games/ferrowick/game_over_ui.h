#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace Ferrowick {

// The game-over panel: lists the picks of the run, newest first, and restarts.
class GameOverUI : public engine::Behaviour {
    ENGINE_COMPONENT(Ferrowick, GameOverUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(RestartGame))

  public:
    // Scene data: where the entries stand and the entry copied for each pick (a rectangle
    // with a text and, optionally, a picture among its children).
    engine::Ref<engine::GameObject> choicesHolder;
    engine::Ref<engine::GameObject> choicesTemplate;
    std::vector<engine::Ref<engine::GameObject>> previousChoices;

    // Builds the list afresh: the entries of an earlier showing go first, and the record of
    // picks keeps its order (the list reads a reversed copy).
    void panelWillMoveIn();
    void RestartGame();

  private:
    void clearEntries();
};

}  // namespace Ferrowick
