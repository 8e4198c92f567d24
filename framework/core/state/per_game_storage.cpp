/*
 * Loads a game's running totals from the preferences when the component is enabled and writes each
 * total back as soon as it changes. The game prefix is fetched first because every key is built
 * from it. Most totals go through addToTotal, which refuses a negative result, while coins are set
 * to 0 and announced to observers. Coins of the level and the playthrough live only in memory.
 * Finished challenges arrive as notifications, which are heard only while the component is
 * enabled.
 */
#include "framework/core/state/per_game_storage.h"

#include "engine/core/preferences.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"

namespace {
// These endings follow the game prefix to form the preference keys, so changing one makes the
// totals already saved under it read as 0.
constexpr const char* kCoinCount = "_CoinCount";
constexpr const char* kTotalStarCount = "_TotalStarCount";
constexpr const char* kTotalLevels = "_TotalLevels";
constexpr const char* kHighLevel = "_HighLevel";
constexpr const char* kTotalCollisions = "_TotalCollisions";
constexpr const char* kTotalTargetsHit = "_TotalTargetsHit";
constexpr const char* kHighScore = "_HighScore";
constexpr const char* kChallengesCompleted = "_ChallengesCompleted";
}  // namespace

void GameSpecificStorage::onEnable() {
    // This has to precede the reads below, and store uses the same prefix for later writes.
    gamePrefix_ = EnvironmentController::gamePrefix();
    auto read = [&](const char* ending) {
        return engine::Preferences::getInt(gamePrefix_ + ending, 0);
    };
    coinCount_ = read(kCoinCount);
    totalStarCount_ = read(kTotalStarCount);
    totalLevels_ = read(kTotalLevels);
    highLevel_ = read(kHighLevel);
    totalCollisions_ = read(kTotalCollisions);
    totalTargetsHit_ = read(kTotalTargetsHit);
    highScore_ = read(kHighScore);
    challengesCompleted_ = read(kChallengesCompleted);
    // Posted after all totals are read, so an observer that looks at this object sees loaded
    // values. It goes out on each enabling, even if the count is 0.
    NotificationServer::instance().postNotification("CoinCountChanged", engine::Value(coinCount_));
    // The callback holds this object's address; onDisable removes it, which also keeps a second
    // enabling from counting each challenge twice.
    NotificationServer::instance().addObserver(gameObject(), "challengeCompleted",
                                               [this] { UpdateChallengesCompletedCount(); });
}

void GameSpecificStorage::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "challengeCompleted");
}

void GameSpecificStorage::store(const char* keyEnding, int value) const {
    engine::Preferences::setInt(gamePrefix_ + keyEnding, value);
}

// The total is passed by reference to the member itself, so keyEnding must be the one that belongs
// to it. A refused amount leaves both the member and the preference as they were: 3 with -8 gives
// -5, so 3 stays and the answer is false.
bool GameSpecificStorage::addToTotal(int& total, int amount, const char* keyEnding,
                                     const char* belowZeroLine) {
    const long long sum = static_cast<long long>(total) + amount;
    if (sum < 0) {
        ZDebug::LogError(belowZeroLine);
        return false;
    }
    total = static_cast<int>(sum);
    store(keyEnding, total);
    return true;
}

// Coins are not refused like the other totals: 3 with -5 gives -2, so the count becomes 0. That 0
// is stored and posted like any other change, and only the false answer tells the caller that the
// full amount was not taken.
bool GameSpecificStorage::UpdateCoinCount(int coinIncreaseAmount) {
    const long long sum = static_cast<long long>(coinCount_) + coinIncreaseAmount;
    bool added = true;
    if (sum < 0) {
        ZDebug::LogError(
            "[GameSpecificStorage] Tried to decrease coins below 0. Setting coin count to 0 now.");
        coinCount_ = 0;
        added = false;
    } else {
        coinCount_ = static_cast<int>(sum);
    }
    store(kCoinCount, coinCount_);
    NotificationServer::instance().postNotification("CoinCountChanged", engine::Value(coinCount_));
    return added;
}

bool GameSpecificStorage::UpdateTotalStarCount(int starIncreaseAmount) {
    return addToTotal(totalStarCount_, starIncreaseAmount, kTotalStarCount,
                      "[GameSpecificStorage] Tried to decrease stars below 0");
}

bool GameSpecificStorage::UpdateTotalCollisions(int collisions) {
    return addToTotal(totalCollisions_, collisions, kTotalCollisions,
                      "[GameSpecificStorage] Tried to decrease collisions below 0");
}

bool GameSpecificStorage::UpdateTotalTargetsHit(int hitsIncreaseAmount) {
    return addToTotal(totalTargetsHit_, hitsIncreaseAmount, kTotalTargetsHit,
                      "[GameSpecificStorage] Tried to decrease targets hit below 0");
}

bool GameSpecificStorage::UpdateTotalLevels(int levelIncreaseAmount) {
    return addToTotal(totalLevels_, levelIncreaseAmount, kTotalLevels,
                      "[GameSpecificStorage] Tried to decrease total levels below 0");
}

// The argument is a difference, not a level: going from level 5 to level 7 means passing 2.
bool GameSpecificStorage::UpdateHighLevel(int levelIncreaseAmount) {
    return addToTotal(highLevel_, levelIncreaseAmount, kHighLevel,
                      "[GameSpecificStorage] Tried to decrease high level below 0");
}

bool GameSpecificStorage::UpdateHighScore(int newHighScore) {
    // An equal score counts as not beaten, so nothing is written for it.
    if (newHighScore <= highScore_) return false;
    highScore_ = newHighScore;
    store(kHighScore, highScore_);
    return true;
}

// Clamps to 0 as UpdateCoinCount does, but neither stores nor posts, and it leaves the saved coin
// count alone.
bool GameSpecificStorage::UpdateCoinCountThisLevel(int coinIncreaseAmount) {
    const long long sum = static_cast<long long>(coinCountThisLevel_) + coinIncreaseAmount;
    if (sum < 0) {
        ZDebug::LogError(
            "[GameSpecificStorage] Tried to decrease coins from this level below 0. Setting coins "
            "this level to 0 now.");
        coinCountThisLevel_ = 0;
        return false;
    }
    coinCountThisLevel_ = static_cast<int>(sum);
    return true;
}

// Kept apart from the level count, so resetting one does not touch the other; a caller has to
// update each of them itself.
bool GameSpecificStorage::UpdateCoinCountThisPlaythrough(int coinIncreaseAmount) {
    const long long sum = static_cast<long long>(coinCountThisPlaythrough_) + coinIncreaseAmount;
    if (sum < 0) {
        ZDebug::LogError(
            "[GameSpecificStorage] Tried to decrease coins from this playthrough below 0. Setting "
            "coins "
            "this playthrough to 0 now.");
        coinCountThisPlaythrough_ = 0;
        return false;
    }
    coinCountThisPlaythrough_ = static_cast<int>(sum);
    return true;
}

void GameSpecificStorage::UpdateChallengesCompletedCount() {
    // The new count is in memory and stored before the post, so observers of the unlock
    // notification can read it.
    ++challengesCompleted_;
    store(kChallengesCompleted, challengesCompleted_);
    NotificationServer::instance().postNotification("UpdateChallengeUnlock");
}
