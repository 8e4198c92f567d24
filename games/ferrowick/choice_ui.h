#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "games/ferrowick/ferrowick_control.h"

namespace engine {
class GameObject;
}

namespace Ferrowick {

// Drives the sequence of choice panels: records the pick of the panel in front and shows
// the next panel, or the game-over panel after the last.
class ChoiceUI : public engine::Behaviour {
    ENGINE_COMPONENT(Ferrowick, ChoiceUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(BeginChoosing),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(MadeAChoice))

  public:
    // Scene data: the choice panels in order; entry 0 is the one BeginChoosing shows.
    std::vector<std::string> choicePanels;
    int currentPanelIndex = 0;

    void BeginChoosing();
    void panelWillMoveIn() {}
    // Records the pick of the button currently selected and moves on. A panel takes one
    // pick: a press on another button of a panel already answered (it may still be moving
    // out) or outside the sequence records nothing.
    void MadeAChoice();

    // The record of a pick from the button that made it.
    static PossibleChoice choiceFrom(engine::GameObject* source);

  private:
    bool choosing_ = false;
};

// On each choice button: one press per enabling reaches the sequence.
class ChoiceTemplate : public engine::Behaviour {
    ENGINE_COMPONENT(Ferrowick, ChoiceTemplate)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(MadeAChoice))

  public:
    engine::Ref<ChoiceUI> actualUI;
    bool buttonWasPressed = false;

    void MadeAChoice();

  protected:
    void onEnable() override;
};

}  // namespace Ferrowick
