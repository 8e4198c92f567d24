#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "games/pellowin/drag_input.h"

namespace Pellowin {

// The entry component on the game-start object. Its class-wide counters are shared by the
// game panel and the level controller: once a solve has started, every flag and kill
// contact only counts.
class PellowinControl : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(PellowinControl, "PellowinControl")
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    std::string initialGamePanel = "StartPanel";
    // Scene data: the level templates.
    std::vector<engine::Ref<engine::GameObject>> levels;

    static inline bool isSolving = false;
    static inline int solveCount = 0;
    static inline int failCount = 0;

    void playtimeShouldBegin();
    // The level template at index; an index past the end gives the last one, a negative
    // one the first; none (with an error line) when there are no levels.
    engine::GameObject* levelTemplate(int index) const;
};

// The start panel's button leads to the game panel.
class StartPellowinPanel : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(StartPellowinPanel, "StartPellowinPanel")
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(startGameWasPressed))

  public:
    void startGameWasPressed();
};

// The game panel: shows the outcome of a shot and resets the level after it, or, while
// the solver runs, counts the solver's outcomes.
class GamePanel : public engine::Behaviour {
    ENGINE_COMPONENT_NAMED(GamePanel, "GamePanel")
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelDidMoveIn), ENGINE_MESSAGE(resetLevel))

  public:
    // Seconds of game time the win or fail marker shows before the level resets.
    static constexpr double kResetDelay = 0.75;

    engine::Ref<DragInput> dragInput;
    engine::Ref<engine::GameObject> winObject;
    engine::Ref<engine::GameObject> failObject;
    engine::Ref<engine::GameObject> solveStatus;
    engine::Ref<engine::Text> solves;
    engine::Ref<engine::Text> fails;

    void panelDidMoveIn();
    void objectiveDidComplete();
    void objectiveDidFail();
    void resetLevel();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void showOutcome(bool won);
};

}  // namespace Pellowin
