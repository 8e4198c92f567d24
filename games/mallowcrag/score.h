#pragma once

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/animation/simple_animator.h"

namespace Mallowcrag {

// The start screen's panel: Play starts a round.
class StartPanel : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, StartPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(PlayGameButtonPressed))

  public:
    void PlayGameButtonPressed();
};

// The game-over panel: the round's score, a marker for a new best (or a tie with it), and
// Home and Replay.
class GameOverPanel : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, GameOverPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(HomeButtonPressed),
                    ENGINE_MESSAGE(ReplayButtonPressed))

  public:
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Image> highScoreIndicator;

    void HomeButtonPressed();
    void ReplayButtonPressed();
    // The score line in the current language ("Score: 12").
    static std::string scoreLine(int score);

  protected:
    void onEnable() override;
};

// The in-round score: each hit within the combo window raises the multiplier (up to 5) and
// scores the hit's points times it.
class ScorePanel : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, ScorePanel)

  public:
    static constexpr float ComboDuration = 2.5f;
    static constexpr int kMaxMultiplier = 5;

    engine::Ref<SimpleAnimator> scaleAnimator;
    engine::Ref<engine::Text> scoreDisplay;
    engine::Ref<engine::Image> highScoreIndicator;
    engine::Ref<engine::Text> scorePop;
    engine::Ref<engine::Image> comboFill;
    int score = 0;
    int multiplier = 0;

    void IncrementScore(const engine::Value& note);
    void UpdateTotalScore(bool doAnimate);
    void PopPoints(int points);
    void HandleGameOver();

  protected:
    void onEnable() override;
    void onDisable() override;
};

// The best score, an integer preference.
class HighScoreTracker : public SingletonBehaviour<HighScoreTracker> {
    ENGINE_COMPONENT(Mallowcrag, HighScoreTracker)

  public:
    static constexpr const char* HighScoreSaveKey = "HSKey";
    int lastRegisteredScore = -1;

    void RegisterRoundScore(int score);
    int GetMostRecentScore() const;
    static bool IsHighScore(int score);
    static bool IsAboveHighScore(int score);
    static int storedBest();
};

// The floor glows with the combo: each combo from `comboAmountMin` on flashes the floor's
// fill colour towards a colour between `baseColor` and `maxColor`.
class FloorComboHighlight : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, FloorComboHighlight)

  public:
    engine::Ref<engine::MeshRenderer> floorRenderer;
    engine::Color baseColor = engine::Color::white;
    engine::Color maxColor = engine::Color::white;
    float highlightDuration = 0.5f;
    engine::AnimationCurve highlightCurve;
    int comboAmountMin = 2;
    int comboAmountMax = 5;
    int comboAmountHigh = 3;
    // The renderer's own material, taken on activation (not shared with other renderers).
    engine::Material* material = nullptr;

    void Highlight(const engine::Value& note);
    // The colour a combo flashes towards.
    engine::Color targetColor(int combo) const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    engine::RoutineHandle glow_;
};

}  // namespace Mallowcrag
