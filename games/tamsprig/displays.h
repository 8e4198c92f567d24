#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"

// The counters and indicators of the game's panels: each reads the round driver, the
// stored totals or the active challenge and follows a named notification.
namespace Tamsprig {

// Shows a boxed integer payload; other payloads are ignored.
void showNumber(engine::Text* label, const engine::Value& note);

class CoinCount : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, CoinCount)

  public:
    engine::Ref<engine::Text> CoinCountText;

  protected:
    void start() override;
    void onDestroy() override;
};

class LevelsCompletedDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, LevelsCompletedDisplay)

  public:
    engine::Ref<engine::Text> LevelsCompletedText;

  protected:
    void start() override;
    void onDestroy() override;
};

// The moves left, or in a challenge with a shot budget the shots left of the budget.
class MovesLeftDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, MovesLeftDisplay)

  public:
    engine::Ref<engine::Text> MovesLeftText;

    void MovesLeftChanged(const engine::Value& note);

  protected:
    void start() override;
    void onDestroy() override;
};

// The stars still required; hidden while none are.
class StarsRequiredDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, StarsRequiredDisplay)

  public:
    engine::Ref<engine::Text> StarsRequiredText;

    void StarsRequiredChanged(int starsRequired);

  protected:
    void start() override;
    void onDestroy() override;
};

class BouncesRemainingDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, BouncesRemainingDisplay)

  public:
    engine::Ref<engine::Text> BouncesRemainingText;

    void BounceRegistered(const engine::Value& note);

  protected:
    void onEnable() override;
    void onDisable() override;
};

// The levels count, or in a challenge with a bounce budget the bounces left.
class LevelsBouncesIndicatorToggle : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, LevelsBouncesIndicatorToggle)

  public:
    engine::Ref<engine::Text> levelIndicator;
    engine::Ref<engine::Text> levelsCompletedDisplay;
    engine::Ref<engine::Text> bouncesIndicator;
    engine::Ref<BouncesRemainingDisplay> bouncesRemainingDisplay;

    void ToggleIndicators();
    void ToggleLevelIndicators();

  protected:
    void start() override;
    void onDestroy() override;
};

// The countdown of a challenge's automatic release, "0.00" seconds.
class CountdownDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, CountdownDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelWillMoveOut))

  public:
    engine::Ref<engine::Text> countdownText;
    float countdownTime = -1.0f;
    bool countingDown = false;

    void panelWillMoveIn();
    void panelWillMoveOut();
    void BeginCountingDown();
    void ResetCountdownTimer();
    void StopCountingDown();
    void EnableCountdownTimer();

  protected:
    void update() override;

  private:
    void show();
    bool registered_ = false;
};

// The time left of a challenge's time limit, "mm:ss".
class TimeLimitDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, TimeLimitDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn))

  public:
    engine::Ref<engine::Text> timeLimitText;

    void panelWillMoveIn();

  protected:
    void update() override;
};

// The picture of the chosen puck skin.
class DisplayPuck : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, DisplayPuck)

  public:
    void ChangePuck(const std::string& icon);
    void CollectibleWasSelected(const engine::Value& note);

  protected:
    void onEnable() override;
    void onDisable() override;
};

// The level's name; hidden from the start.
class LevelNameDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, LevelNameDisplay)

  public:
    engine::Ref<engine::Text> LevelNameText;

    void LevelNameChanged(const engine::Value& note);

  protected:
    void start() override;
};

}  // namespace Tamsprig
