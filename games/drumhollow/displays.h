#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"

// The counters and indicators of the game's panels: each reads the round driver, the
// stored totals or the active challenge and follows a named notification.
namespace Drumhollow {

// Shows a boxed integer payload; other payloads are ignored.
void showNumber(engine::Text* label, const engine::Value& note);

class CoinCount : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, CoinCount)

  public:
    engine::Ref<engine::Text> CoinCountText;

  protected:
    void start() override;
    void onDestroy() override;
};

// The run's points before the multiplier.
class ScoreDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, ScoreDisplay)

  public:
    engine::Ref<engine::Text> ScoreText;

    void ScoreChanged(const engine::Value& note);

  protected:
    void start() override;
    void onDestroy() override;
};

// "x" and the multiplier; hidden until the first multiplier news while it is on screen.
class MultiplierDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, MultiplierDisplay)

  public:
    engine::Ref<engine::Text> MultiplierText;

    void MultiplierUpdated(const engine::Value& note);

  protected:
    void onEnable() override;
    void onDisable() override;
};

// A challenge counter with its caption, set up each time its panel moves in and hidden
// when the challenge sets no such limit.
class ChallengeCounter : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> LabelText;

    void DisableIndicators();
    void EnableIndicators();

  protected:
    ChallengeCounter(const char* condition, const char* notification)
        : condition_(condition), notification_(notification) {}
    void moveIn(engine::Text* number);
    void moveOut();
    void show(engine::Text* number, bool visible);
    virtual engine::Text* number() const = 0;

  private:
    const char* condition_;
    const char* notification_;
    bool registered_ = false;
};

// The bounces left of a challenge's bounce budget.
class BouncesRemainingDisplay : public ChallengeCounter {
    ENGINE_COMPONENT(Drumhollow, BouncesRemainingDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelDidMoveOut))

  public:
    BouncesRemainingDisplay() : ChallengeCounter("maximum bounces", "BounceRegistered") {}
    engine::Ref<engine::Text> BouncesRemainingText;

    void panelWillMoveIn() { moveIn(BouncesRemainingText.get()); }
    void panelDidMoveOut() { moveOut(); }

  protected:
    engine::Text* number() const override { return BouncesRemainingText.get(); }
};

// The flipper presses left of a challenge's tap budget.
class FlipperUsesDisplay : public ChallengeCounter {
    ENGINE_COMPONENT(Drumhollow, FlipperUsesDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelDidMoveOut))

  public:
    FlipperUsesDisplay() : ChallengeCounter("taps allowed", "TapsAllowedChanged") {}
    engine::Ref<engine::Text> UsesRemainingText;

    void panelWillMoveIn() { moveIn(UsesRemainingText.get()); }
    void panelDidMoveOut() { moveOut(); }

  protected:
    engine::Text* number() const override { return UsesRemainingText.get(); }
};

// The countdown of a challenge's survival time, "0.00" seconds, started by the first tap.
class CountdownDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, CountdownDisplay)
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
    bool active() const;
};

// The time left of a challenge's time limit, "mm:ss".
class TimeLimitDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, TimeLimitDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelDidMoveOut))

  public:
    engine::Ref<engine::Text> timeLimitText;

    // Whole seconds as minutes and seconds, at least two digits each: 90 is "01:30".
    static std::string format(int seconds);
    void panelWillMoveIn();
    void panelDidMoveOut();

  protected:
    void update() override;
};

// The picture of the chosen puck skin.
class DisplayPuck : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, DisplayPuck)

  public:
    void ChangePuck(const std::string& icon);
    void CollectibleWasSelected(const engine::Value& note);

  protected:
    void onEnable() override;
    void onDisable() override;
};

// The table's name; hidden from the start.
class LevelNameDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, LevelNameDisplay)

  public:
    engine::Ref<engine::Text> LevelNameText;

    void LevelNameChanged(const engine::Value& note);

  protected:
    void start() override;
};

}  // namespace Drumhollow
