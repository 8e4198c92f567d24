#pragma once

#include <string>
#include <vector>

#include "framework/core/util/singleton_behaviour.h"

// The running totals of the game being played, kept as ints in the preference store
// under keys that begin with the game prefix ("<prefix>_CoinCount" ...), the unsaved
// coin counts of the current level and playthrough, and per-game settings from the
// scene. One per game scene.
class GameSpecificStorage : public SingletonBehaviour<GameSpecificStorage> {
    ENGINE_COMPONENT(, GameSpecificStorage)

  public:
    // Scene data.
    std::string googlePlayLeaderboardID;
    std::string gameSupportID;
    std::string shareImage;  // name of the picture the share action writes out
    std::vector<std::string> pregameShareMessageKeys;
    std::vector<std::string> postgameShareMessageKeys;
    std::vector<std::string>
        collectibleIcons;  // names of the collectibles' vector images, by index
    // Whether the options panel offers the screen-shake and vibration toggles.
    bool showScreenShake = false;
    bool showVibrate = false;

    // The saved totals; they change only through the operations below.
    int challengesCompleted() const { return challengesCompleted_; }
    int CoinCount() const { return coinCount_; }
    int TotalStarCount() const { return totalStarCount_; }
    int TotalCollisions() const { return totalCollisions_; }
    int TotalTargetsHit() const { return totalTargetsHit_; }
    int TotalLevels() const { return totalLevels_; }
    int HighLevel() const { return highLevel_; }
    int HighScore() const { return highScore_; }
    // Not saved.
    int CoinCountThisLevel() const { return coinCountThisLevel_; }
    int CoinCountThisPlaythrough() const { return coinCountThisPlaythrough_; }
    const std::string& gamePrefix() const { return gamePrefix_; }

    // Each adds the amount and stores the total at once; a total that would go below 0
    // is refused with an error line (the coin counts are set to 0 instead). True when the
    // amount was added as asked.
    bool UpdateCoinCount(int coinIncreaseAmount);
    bool UpdateTotalStarCount(int starIncreaseAmount);
    bool UpdateTotalCollisions(int collisions);
    bool UpdateTotalTargetsHit(int hitsIncreaseAmount);
    bool UpdateTotalLevels(int levelIncreaseAmount);
    // Callers pass the difference between the new and the old highest level.
    bool UpdateHighLevel(int levelIncreaseAmount);
    // Stores the score when it beats the high score.
    bool UpdateHighScore(int newHighScore);
    bool UpdateCoinCountThisLevel(int coinIncreaseAmount);
    bool UpdateCoinCountThisPlaythrough(int coinIncreaseAmount);
    void ResetCoinCountThisLevel() { coinCountThisLevel_ = 0; }
    void ResetCoinCountThisPlaythrough() { coinCountThisPlaythrough_ = 0; }
    void UpdateChallengesCompletedCount();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    bool addToTotal(int& total, int amount, const char* keyEnding, const char* belowZeroLine);
    void store(const char* keyEnding, int value) const;

    int challengesCompleted_ = 0;
    int coinCount_ = 0;
    int totalStarCount_ = 0;
    int totalCollisions_ = 0;
    int totalTargetsHit_ = 0;
    int totalLevels_ = 0;
    int highLevel_ = 0;
    int highScore_ = 0;
    int coinCountThisLevel_ = 0;
    int coinCountThisPlaythrough_ = 0;
    std::string gamePrefix_;
};
