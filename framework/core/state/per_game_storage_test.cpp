/*
 * Checks the stored totals through both the getters and the preferences, so that a value changed
 * in memory but not written is noticed. The fixture sets the prefix "tst" and starts recording
 * notifications before a test creates the component, since enabling it already reads the prefix
 * and posts the coin count. Tests that need earlier totals put them in the preferences before
 * calling make. Error lines are checked through a console capture.
 */
#include "framework/core/state/per_game_storage.h"

#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "testing/framework/state_test_support.h"

namespace {

// Records what the component posts: the coin counts in order, and how often the unlock
// notification came.
class GameSpecificStorageTest : public GameStateTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, before this fixture adds its own environment value and
        // observers.
        GameStateTest::SetUp();
        // Must be set before make, because the component takes its prefix when it is enabled.
        EnvironmentController::addEnvironmentValueForKey("tst", "gamePrefix");
        // A separate object owns the observers, so disabling the storage component does not stop
        // the recording.
        auto* owner = createObject("coins");
        NotificationServer::instance().addObserver(owner, "CoinCountChanged",
                                                   [this](const engine::Value& v) {
                                                       // The payload must be an int; the check comes before
                                                       // it is read as one.
                                                       EXPECT_TRUE(v.is<int>());
                                                       coinPosts.push_back(v.as<int>());
                                                   });
        NotificationServer::instance().addObserver(owner, "UpdateChallengeUnlock",
                                                   [this] { ++unlockPosts; });
    }

    // Called by each test rather than in SetUp, so that a test can fill the preferences first. The
    // tests look at the totals straight after this call and so rely on onEnable having run.
    GameSpecificStorage* make() {
        return createObject("storage")->addComponent<GameSpecificStorage>();
    }

    std::vector<std::int64_t> coinPosts;
    int unlockPosts = 0;
};

}  // namespace

// With nothing stored, each total falls back to 0.
TEST_F(GameSpecificStorageTest, FirstStartHasZeroTotalsAndPostsTheCoinCount) {
    auto* storage = make();
    EXPECT_EQ(storage->gamePrefix(), "tst");
    for (int total : {storage->CoinCount(), storage->TotalStarCount(), storage->TotalCollisions(),
                      storage->TotalTargetsHit(), storage->TotalLevels(), storage->HighLevel(),
                      storage->HighScore(), storage->challengesCompleted()})
        EXPECT_EQ(total, 0);
    // Exactly one post is expected, although the count did not change from its initial 0.
    EXPECT_EQ(coinPosts, std::vector<std::int64_t>{0});
}

TEST_F(GameSpecificStorageTest, TotalsLoadFromAndStoreToPreferencesUnderThePrefix) {
    // The values differ from one another, so a total read from the wrong key would show up.
    const std::pair<const char*, int> stored[] = {
        {"tst_CoinCount", 30},   {"tst_TotalStarCount", 4},      {"tst_TotalLevels", 9},
        {"tst_HighLevel", 5},    {"tst_TotalCollisions", 2},     {"tst_TotalTargetsHit", 11},
        {"tst_HighScore", 1200}, {"tst_ChallengesCompleted", 1},
    };
    for (auto [key, value] : stored) engine::Preferences::setInt(key, value);
    // The same ending under another prefix; it must be neither read now nor changed by the updates
    // below.
    engine::Preferences::setInt("other_CoinCount", 999);
    auto* storage = make();
    EXPECT_EQ(coinPosts, std::vector<std::int64_t>{30});
    EXPECT_EQ(storage->TotalStarCount(), 4);
    EXPECT_EQ(storage->TotalLevels(), 9);
    EXPECT_EQ(storage->HighLevel(), 5);
    EXPECT_EQ(storage->TotalTargetsHit(), 11);
    EXPECT_EQ(storage->HighScore(), 1200);
    EXPECT_EQ(storage->challengesCompleted(), 1);

    EXPECT_TRUE(storage->UpdateCoinCount(5));
    EXPECT_TRUE(storage->UpdateTotalStarCount(1));
    EXPECT_TRUE(storage->UpdateTotalLevels(1));
    EXPECT_TRUE(storage->UpdateHighLevel(2));
    EXPECT_TRUE(storage->UpdateTotalCollisions(2));
    EXPECT_TRUE(storage->UpdateTotalTargetsHit(3));
    EXPECT_TRUE(storage->UpdateHighScore(1500));
    // Each entry is the stored value plus the amount passed, such as 30 + 5 = 35 coins, except the
    // high score, which is replaced by 1500. Collisions, not checked after loading, are covered
    // here by 2 + 2 = 4.
    const std::pair<const char*, int> after[] = {
        {"tst_CoinCount", 35},   {"tst_TotalStarCount", 5},  {"tst_TotalLevels", 10},
        {"tst_HighLevel", 7},    {"tst_TotalCollisions", 4}, {"tst_TotalTargetsHit", 14},
        {"tst_HighScore", 1500},
    };
    // The default of -1 tells a missing key apart from a stored total.
    for (auto [key, value] : after) EXPECT_EQ(engine::Preferences::getInt(key, -1), value) << key;
    EXPECT_EQ(engine::Preferences::getInt("other_CoinCount", -1), 999);
    // 30 comes from enabling and 35 from the update; the other totals post no coin count.
    EXPECT_EQ(coinPosts, (std::vector<std::int64_t>{30, 35}));
}

TEST_F(GameSpecificStorageTest, TotalsNeverGoBelowZero) {
    // The log level and the capture are set up before the first update, because the error lines
    // are read back afterwards.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    engine::Preferences::setInt("tst_CoinCount", 3);
    engine::Preferences::setInt("tst_TotalStarCount", 3);
    auto* storage = make();

    // 3 - 5 is below 0, so the coins drop to 0, and that 0 is both stored and posted after the 3
    // from enabling.
    EXPECT_FALSE(storage->UpdateCoinCount(-5));
    EXPECT_EQ(storage->CoinCount(), 0);
    EXPECT_EQ(engine::Preferences::getInt("tst_CoinCount", -1), 0);
    EXPECT_EQ(coinPosts, (std::vector<std::int64_t>{3, 0}));
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[GameSpecificStorage] Tried to decrease coins below 0. Setting coin count to 0 now."));

    // Pairs each update with its getter and error line, so one loop can check all five totals that
    // refuse a negative result.
    struct Case {
        bool (GameSpecificStorage::*update)(int);
        int (GameSpecificStorage::*total)() const;
        const char* line;
    } cases[] = {
        {&GameSpecificStorage::UpdateTotalStarCount, &GameSpecificStorage::TotalStarCount,
         "[GameSpecificStorage] Tried to decrease stars below 0"},
        {&GameSpecificStorage::UpdateTotalCollisions, &GameSpecificStorage::TotalCollisions,
         "[GameSpecificStorage] Tried to decrease collisions below 0"},
        {&GameSpecificStorage::UpdateTotalTargetsHit, &GameSpecificStorage::TotalTargetsHit,
         "[GameSpecificStorage] Tried to decrease targets hit below 0"},
        {&GameSpecificStorage::UpdateTotalLevels, &GameSpecificStorage::TotalLevels,
         "[GameSpecificStorage] Tried to decrease total levels below 0"},
        {&GameSpecificStorage::UpdateHighLevel, &GameSpecificStorage::HighLevel,
         "[GameSpecificStorage] Tried to decrease high level below 0"},
    };
    for (const auto& c : cases) {
        const int before = (storage->*c.total)();
        // Five more than the total is taken away, so the sum is -5 whatever the start: stars go 3
        // - 8, the others 0 - 5.
        EXPECT_FALSE((storage->*c.update)(-(before + 5))) << c.line;
        EXPECT_EQ((storage->*c.total)(), before) << c.line;
        EXPECT_TRUE(capture.contains(engine::LogType::Error, c.line)) << c.line;
    }
    // The stars began at 3, not 0, so this tells a refusal from a reset to 0, both in memory and
    // in the preferences.
    EXPECT_EQ(storage->TotalStarCount(), 3);
    EXPECT_EQ(engine::Preferences::getInt("tst_TotalStarCount", -1), 3);
}

TEST_F(GameSpecificStorageTest, HighScoreIsStoredOnlyWhenBeaten) {
    auto* storage = make();
    EXPECT_TRUE(storage->UpdateHighScore(100));
    // An equal score is not a new record, and neither is the lower one that follows; 100 stays in
    // both places.
    EXPECT_FALSE(storage->UpdateHighScore(100));
    EXPECT_FALSE(storage->UpdateHighScore(40));
    EXPECT_EQ(storage->HighScore(), 100);
    EXPECT_EQ(engine::Preferences::getInt("tst_HighScore", -1), 100);
}

TEST_F(GameSpecificStorageTest, LevelAndPlaythroughCoinsAreUnsavedAndClamped) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    auto* storage = make();
    EXPECT_TRUE(storage->UpdateCoinCountThisLevel(4));
    EXPECT_TRUE(storage->UpdateCoinCountThisPlaythrough(6));
    // 4 - 5 and, for the playthrough, 6 - 7 both give -1, so each count is set to 0 and the call
    // answers false.
    EXPECT_FALSE(storage->UpdateCoinCountThisLevel(-5));
    EXPECT_EQ(storage->CoinCountThisLevel(), 0);
    EXPECT_FALSE(storage->UpdateCoinCountThisPlaythrough(-7));
    EXPECT_EQ(storage->CoinCountThisPlaythrough(), 0);
    EXPECT_TRUE(capture.contains("Setting coins this level to 0 now."));
    EXPECT_TRUE(capture.contains("Setting coins this playthrough to 0 now."));
    // The count is raised to 2 first, because resetting a count already at 0 would prove nothing.
    storage->UpdateCoinCountThisLevel(2);
    storage->ResetCoinCountThisLevel();
    EXPECT_EQ(storage->CoinCountThisLevel(), 0);
    // No preference may appear for the level coins, even after several updates.
    EXPECT_FALSE(engine::Preferences::hasKey("tst_CoinCountThisLevel"));
}

TEST_F(GameSpecificStorageTest, CompletedChallengesAreCountedWhileEnabled) {
    auto* storage = make();
    NotificationServer::instance().postNotification("challengeCompleted");
    // The same name with a capital first letter has to count too, so the test expects notification
    // names to match whatever their letter case.
    NotificationServer::instance().postNotification("ChallengeCompleted");
    EXPECT_EQ(storage->challengesCompleted(), 2);
    EXPECT_EQ(unlockPosts, 2);
    EXPECT_EQ(engine::Preferences::getInt("tst_ChallengesCompleted", -1), 2);
    // Disabling removes the observer, so the next post leaves the count at 2.
    storage->setEnabled(false);
    NotificationServer::instance().postNotification("challengeCompleted");
    EXPECT_EQ(storage->challengesCompleted(), 2);
    storage->setEnabled(true);  // enabling again registers again, once
    NotificationServer::instance().postNotification("challengeCompleted");
    // Enabling reads the stored 2 again and one post makes it 3; a doubled registration would give
    // 4.
    EXPECT_EQ(storage->challengesCompleted(), 3);
}
