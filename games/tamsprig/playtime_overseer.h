#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/math/vector3.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/tamsprig/board_elements.h"

namespace Tamsprig {

class Puck;
class LevelInfo;

// The walls and background around one level screen, and where the puck starts in it.
struct BorderSetSettings {
    engine::Ref<engine::GameObject> BorderSetTemplate;
    engine::Vector3 PuckStartingPosition;
    engine::Ref<engine::VectorRenderer> BackgroundImage;
};

// One pickup taken during the current shot, kept so that a lost shot can put its stars
// back.
struct PickupInfo {
    engine::Vector3 position;
    PickupType type = PickupType::Coin;
    std::string pickupPoolKey;
    std::string pickupLevelParent;
};

// The scene's first-time hints.
class FirstTimeUserExperience : public engine::Behaviour {
    ENGINE_COMPONENT(Tamsprig, FirstTimeUserExperience)

  public:
    engine::Ref<engine::GameObject> FTUEContainer;
};

// The round driver: levels one after the other on a vertical strip, shots and moves,
// stars and coins, the scroll to the next level, the out-of-moves fail, the board reset
// and the challenges played through it.
class PlaytimeOverseer : public SingletonBehaviour<PlaytimeOverseer> {
    ENGINE_COMPONENT(Tamsprig, PlaytimeOverseer)
    ENGINE_MESSAGES(SingletonBehaviour<PlaytimeOverseer>, ENGINE_MESSAGE(StartGame),
                    ENGINE_MESSAGE(AddMoreShots))

  public:
    using Callback = std::function<void()>;

    static constexpr std::string_view kFTUELevelName = "FTUE Level";

    // Scene data.
    engine::Ref<engine::GameObject> Playfield;
    engine::Ref<Tamsprig::Puck> Puck;
    BorderSetSettings StartingBorderSet;
    BorderSetSettings MidBorderSet;
    float LevelOffsets = 20.64f;
    float DelayBeforeLevelElementAppear = 0.2f;
    float LevelElementAppearTime = 0.5f;
    float PlayfieldScrollTime = 1.0f;
    std::string NormalPlayBackground;
    std::string ChallengeModeBackground;

    // Round state.
    int StarsRequired = 5;
    int MovesLeft = 5;
    int CurrentLevelIndex = -1;
    int LevelsCompleted = 0;
    bool transitioningBetweenLevels = false;
    std::vector<engine::Ref<engine::GameObject>> borderSets;
    engine::Ref<engine::GameObject> currentLevel;
    engine::Ref<LevelInfo> lvInf;
    std::vector<PickupInfo> pickupsThisShot;
    int starCountThisLevel = 0;
    bool ChallengeMode = false;
    bool ContinueAvailable = true;
    bool CoinDoublerAvailable = true;
    int currentChallengeLevelIndex = 0;
    float defaultPuckDrag = 1.0f;
    int coinsThisLevel = 0;
    int totalShotsRemaining = -1;
    float puckFinalCountdown = 0.0f;
    int globalShotsChange = 0;
    engine::Ref<FirstTimeUserExperience> ftue;

    void Bootstrap();
    void StartGame();
    void StartGame(int levelIndex);
    void ShowHideLevelParts(bool show, float delay, Callback completionCallback);
    void resetMovesLeft();
    bool UpdateMovesLeft(int movesDecreaseAmount);
    bool UpdateStarsRequired(int starDecreaseAmount);
    void LevelFinished();
    void ResetBoard(Callback completionCallback, bool dontStopChallenge, bool instant);
    static bool isFTUE(std::string_view levelName);
    bool isFTUE() const;
    bool playerHasCompletedFTUE() const;
    void turnOffTutorial();
    void AddMoreShots() {}

    // Challenges and quitting.
    void StartChallengeMode();
    void StopChallengeMode();
    void EndChallenge();
    void ForceWinChallenge();
    void ForceFailChallenge();
    void ChallengePostResetBoard();
    void QuitLevel();
    void SendGameQuitAnalytics();
    void QuitHandler();

    // The current level's name without the "(Clone)" that copies carry.
    std::string levelName() const;
    // Whether the current level has been passed (from LevelFinished to the next start).
    bool levelPassed() const { return levelPassed_; }

  protected:
    void update() override;

  private:
    void PuckStoppedMoving();
    void BeginShot();
    void RecordPickup(const engine::Value& note);
    void RestorePickups();
    void putBackStars(const std::vector<PickupInfo>& pickups,
                      const engine::Ref<engine::GameObject>& level);
    void showGameFailed(int result);
    void transitionToNextLevel();
    std::string ftueKey() const;

    bool levelPassed_ = false;
    engine::RoutineHandle scrollRoutine_;
    engine::RoutineHandle gameFailedRoutine_;
};

}  // namespace Tamsprig
