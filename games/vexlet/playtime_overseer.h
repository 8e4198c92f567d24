#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/platform/analytics_service.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/vexlet/spline_colour_set.h"

namespace engine {
class Camera;
}
class GameSpecificStorage;

namespace Vexlet {

class Puzzle;

// The round driver of the spline puzzle: the playable puzzles, the session and its score
// (levels completed), the hits of the current level and how many each level needs, the
// one continue and the one coin doubler of a scene load, the challenge flow and the
// first-time tutorial, with the notifications, analytics events, stored keys and sounds
// of the game.
class PlaytimeOverseer : public SingletonBehaviour<PlaytimeOverseer> {
    ENGINE_COMPONENT(Vexlet, PlaytimeOverseer)
    ENGINE_MESSAGES(SingletonBehaviour<PlaytimeOverseer>, ENGINE_MESSAGE(forceSessionEnd),
                    ENGINE_MESSAGE(ForceWinChallenge), ENGINE_MESSAGE(ChallengePostResetBoard),
                    ENGINE_MESSAGE(stopFTUE), ENGINE_MESSAGE(resetFromTutorial),
                    ENGINE_MESSAGE(tapOMatic))

  public:
    // Stored key endings (after the game prefix) and sound keys.
    static constexpr std::string_view kFTUEKey = "_FTUEComplete";
    static constexpr std::string_view kCollectibleKey = "_previouscollectible";
    static constexpr std::string_view kLevelPassSound = "Vexlet_LevelPass";
    static constexpr std::string_view kLevelFailSound = "Vexlet_LevelFail";
    // The ad network named in the advertising events (the controller's one wrapper).
    static constexpr std::string_view kAdNetwork = "NativeEngineAds";

    // Scene data.
    engine::Ref<engine::Camera> gameCamera;

    // Filled by configuration and boot.
    std::vector<SplineColourSet> colourSets;
    std::vector<engine::Ref<Puzzle>> puzzles;
    std::vector<engine::Ref<Puzzle>> puzzlesAllowedInTutorial;
    std::vector<int> levelSegments;

    int targetsRemainingInThisLevel = 0;
    bool ChallengeMode = false;
    bool ContinueAvailable = true;
    bool CoinDoublerAvailable = true;
    bool gameInProgress = false;
    bool hasBooted = false;
    engine::Ref<Puzzle> activePuzzle;
    int currentChallengeLevelIndex = 0;

    int Score() const { return score_; }
    // Posts "ScoreUpdated" with the new score.
    void setScore(int value);

    void bootstrap();
    void AddPuzzle(Puzzle* puzzle);
    void startNewSession();
    void startNewSession(std::string_view puzzleName);
    void continueSession();
    void forceSessionEnd();
    void LevelDidComplete();
    int getTargetCountForLevel(int givenLevel) const;
    bool increaseCoins(int coinCountToIncreaseBy);
    static bool playerHasCompletedFTUE();
    void startFTUE();
    void stopFTUE();
    void completeFTUE();
    void resetFromTutorial();
    bool shouldShowGamePlayTutorial() const { return false; }
    void ChallengeSucceed();
    void ForceFailChallenge();
    void ForceWinChallenge();
    void ChallengePostResetBoard();
    void pauseGamePlay(bool paused);
    const std::vector<engine::Ref<Puzzle>>& getPuzzles() const { return puzzles; }
    void tapOMatic();
    void SetPuzzleColours();
    void HideAllPuzzles();

    // The analytics extra data of a level: "level_name", the active puzzle's name.
    std::shared_ptr<engine::AnalyticsEventData> levelData() const;
    // The continue flag of the analytics events: "True" or "False".
    std::string continueFlag() const;

  protected:
    void onDestroy() override;

  private:
    // The pool a puzzle is chosen from: every enabled puzzle once the tutorial is done.
    const std::vector<engine::Ref<Puzzle>>& pool() const;
    Puzzle* chooseRandomPuzzle();
    Puzzle* choosePuzzleByName(std::string_view name);
    void makeActive(Puzzle* puzzle);
    // Steps 2 to 7 of a session start once `choose` has given its puzzle.
    void beginSession(Puzzle* chosen);
    // No puzzle to play: nothing starts, play returns to the main menu.
    void abandonSession();
    void levelStarted();
    void hit();
    void endSession();
    void EndChallenge();
    void clearDeadlines();
    void takeBackLevelCoins();
    void quitFromOptions();

    int score_ = 0;
};

}  // namespace Vexlet

// The spline puzzle's entry component, on the scene's game-start object.
class VexletControl : public engine::Behaviour {
    ENGINE_COMPONENT(, VexletControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "StartPanel";
    // The game's storage, taken from this object when play begins.
    static inline engine::Ref<GameSpecificStorage> gameSpecificStorage;

    void playtimeShouldBegin();
};
