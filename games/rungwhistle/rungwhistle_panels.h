#pragma once

#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"
#include "framework/presentation/animation/simple_animator.h"

// The entry component of the ladder game, on the scene's game-start object: when the scene
// boot sends "playtimeShouldBegin", its first panel becomes the main panel and is shown,
// then the ladder is built and the climber starts falling.
class RungwhistleControl : public engine::Behaviour {
    ENGINE_COMPONENT(, RungwhistleControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "StartPanel";

    void playtimeShouldBegin();
};

namespace Rungwhistle {

// The in-game panel: its bottom bar holds the climb button, shown whenever the climber
// falls and taken away (played out backwards, then hidden) when it is pressed.
class GamePanel : public engine::Behaviour {
    ENGINE_COMPONENT(Rungwhistle, GamePanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(ClimbButtonWasPressed))

  public:
    // Scene data.
    engine::Ref<engine::GameObject> bottomBar;
    engine::Ref<SimpleAnimator> bottomBarMoveIn;

    // A press that the climber does not take (it is not falling, or a catch is already
    // awaited) changes nothing.
    void ClimbButtonWasPressed();
    void ShowButton();

  protected:
    void onEnable() override;
    void onDisable() override;
};

// Space does what the climb button does, while the button is there to press.
class ClimbKey : public engine::Behaviour {
    ENGINE_COMPONENT(Rungwhistle, ClimbKey)

  public:
    engine::Ref<GamePanel> panel;

  protected:
    void update() override;
};

// The distance climbed since the last catch, in whole units written as metres ("12m").
class DistanceClimbedLabel : public engine::Behaviour {
    ENGINE_COMPONENT(Rungwhistle, DistanceClimbedLabel)

  public:
    engine::Ref<engine::Text> label;

    void UpdateDisplay(const engine::Value& note);
    void ResetDisplay();

  protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace Rungwhistle
