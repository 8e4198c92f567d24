#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/vector3.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/drumhollow/board_elements.h"

namespace Drumhollow {

class Puck;
class LevelInfo;

// The walls and background around the table, and where the puck starts in it.
struct BorderSetSettings {
    engine::Ref<engine::GameObject> BorderSetTemplate;
    engine::Vector3 PuckStartingPosition;
    engine::Ref<engine::VectorRenderer> BackgroundImage;
};

// One coin taken since the table started.
struct PickupInfo {
    engine::Vector3 position;
    PickupType type = PickupType::Coin;
    std::string pickupPoolKey;
    std::string pickupLevelParent;
};

// The round driver: one table per run, the puck waiting for the first tap, points and a
// multiplier up to the table's cap, timed coins on the table's coin spots, the drain with
// its result (score × multiplier) and continue, the board reset and the challenges played
// through it.
class PlaytimeOverseer : public SingletonBehaviour<PlaytimeOverseer> {
    ENGINE_COMPONENT(Drumhollow, PlaytimeOverseer)
    ENGINE_MESSAGES(SingletonBehaviour<PlaytimeOverseer>, ENGINE_MESSAGE(StartGame))

  public:
    using Callback = std::function<void()>;

    static constexpr std::string_view kFirstTable = "Table 3";
    static constexpr float kTutorialCloseSeconds = 2.0f;
    // The scale of a table's part, against its own, while the part is hidden.
    static constexpr float kHiddenPartScale = 0.05f;

    // Scene data.
    engine::Ref<engine::GameObject> Playfield;
    // The puck of the current table, out of the pool; none before the first table.
    engine::Ref<Drumhollow::Puck> Puck;
    BorderSetSettings StartingBorderSet;
    float DelayBeforeLevelElementAppear = 0.0f;
    float LevelElementAppearTime = 0.5f;

    // Run state.
    int CurrentLevelIndex = -1;
    int Score = 0;
    int Multiplier = 1;
    bool transitioningBetweenLevels = false;
    std::vector<engine::Ref<engine::GameObject>> borderSets;
    engine::Ref<engine::GameObject> currentLevel;
    engine::Ref<LevelInfo> lvInf;
    std::vector<PickupInfo> pickupsThisShot;
    bool ChallengeMode = false;
    bool ContinueAvailable = true;
    bool CoinDoublerAvailable = true;
    std::vector<engine::Ref<engine::GameObject>> coinLocations;
    float minimumSecondsBetweenCoins = 3.0f;
    float maximumSecondsBetweenCoins = 6.0f;
    float timeSinceLastCoinAppeared = 0.0f;
    float timeNextCoinWillAppear = 0.0f;
    int currentChallengeLevelIndex = 0;
    float defaultPuckDrag = 1.0f;
    int coinsThisLevel = 0;
    int totalShotsRemaining = -1;
    bool gameInProgress = false;
    std::string defaultMusicKey = "music_Drumhollow_adventure";

    void Bootstrap();
    void StartGame();
    void StartGame(int levelIndex);
    void ShowHideLevelParts(bool show, float delay, Callback completionCallback);
    void LetTheGameBegin();
    void IncreaseScore(int points);
    void IncrementMultiplier();
    void displayCoin();
    void LevelFinished();
    void ContinuePlay();
    void ResetBoard(Callback completionCallback, bool dontStopChallenge, bool instant);
    bool playerHasCompletedFTUE() const;
    void finishAndHideTutorial();

    // Challenges and quitting.
    void StartChallengeMode();
    void StopChallengeMode();
    void ChallengeSucceed();
    void EndChallenge();
    void ForceWinChallenge();
    void ForceFailChallenge();
    void ChallengePostResetBoard();
    void QuitLevel();
    void SendGameQuitAnalytics();
    void QuitHandler();

    // The run's result: the score times the multiplier.
    int result() const { return Score * Multiplier; }
    // The current table's name without the "(Clone)" that copies carry.
    std::string levelName() const;
    // Whether the driver's puck is out of the pool (a table is being played with it).
    bool puckInPlay() const;

  protected:
    void update() override;

  private:
    void RecordPickup(const engine::Value& note);
    void returnPuck();
    int coinsTaken() const;
    std::string ftueKey() const;

    // Read once, from the first puck: a "puck drag" challenge multiplies the drag of the
    // pooled puck, which must not carry into later tables.
    bool dragRead_ = false;
};

}  // namespace Drumhollow
