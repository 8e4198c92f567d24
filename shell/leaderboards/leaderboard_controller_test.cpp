/*
 * Drives the leaderboard controller through a fake game service whose flags decide whether
 * sign-ins and reports succeed, then checks what the fake recorded and which score lists were
 * posted. The fixture resets the process-wide controller around each test, since one left
 * bootstrapped would turn the next bootstrap into a no-op. A separate plain test covers the packed
 * score layout and the score ordering.
 */
#include "shell/leaderboards/leaderboard_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "testing/fake_game_services.h"
#include "testing/framework/framework_fixture.h"

namespace {

class LeaderboardTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LeaderboardController::resetClassState();
        services = std::make_shared<FakeGameServices>();
        // Installed before any test bootstraps, because bootstrap talks to the current service at
        // once. For the same reason a test sets the fake's sign-in flags before it boots.
        engine::GameServices::install(services);
        NotificationServer::instance().addObserver(
            createObject("listener"), "LeaderboardScoresDidLoadNotification",
            [this](const engine::Value& list) {
                // Copies the posted list, so each element is a snapshot of one notification and
                // the size counts the notifications.
                loadedLists.push_back(*list.as<std::shared_ptr<std::vector<FriendScore>>>());
            });
    }
    void TearDown() override {
        // The controller goes first, while the framework that the base fixture set up still
        // exists.
        LeaderboardController::resetClassState();
        FrameworkFixture::TearDown();
    }

    // Boots the Google Play variant on the game's board.
    LeaderboardPlatformGooglePlay* bootGooglePlay() {
        EnvironmentController::addEnvironmentValueForKey("yes", "enable leaderboard controller");
        EnvironmentController::addEnvironmentValueForKey("google", "marketplaceForLinking");
        // The storage object has to exist before bootstrap, which copies the board identifier from
        // it into the platform.
        createObject("storage")->addComponent<GameSpecificStorage>()->googlePlayLeaderboardID =
            "board1";
        LeaderboardController::instance().bootstrap();
        // Gives null if bootstrap chose another platform.
        return dynamic_cast<LeaderboardPlatformGooglePlay*>(
            LeaderboardController::instance().platform());
    }

    std::shared_ptr<FakeGameServices> services;
    std::vector<std::vector<FriendScore>> loadedLists;
};

TEST_F(LeaderboardTest, ScoresSetWhileSignedOutWaitAndTheLastIsSentOnceAfterSignIn) {
    // Bootstrap itself makes the refused sign-in attempt, so the scores below find the player
    // signed out.
    services->signInSucceeds = false;
    LeaderboardPlatformGooglePlay* platform = bootGooglePlay();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->leaderboardID, "board1");
    EXPECT_FALSE(LeaderboardController::instance().leaderboardsAreAvailable());
    // The three calls overwrite one slot, which ends up holding 400; hence the single report of
    // 400 after the retry.
    for (int score : {100, 250, 400}) LeaderboardController::instance().setHighScore(score);
    EXPECT_TRUE(services->scoreReports.empty());

    services->signInSucceeds = true;
    services->scores = {{"someone", 900}, {"me", 400}};
    LeaderboardController::instance().retryLogin();
    ASSERT_EQ(services->scoreReports.size(), 1u);
    EXPECT_EQ(services->scoreReports[0].score, 400);
    EXPECT_EQ(services->scoreReports[0].boardId, "board1");
    EXPECT_FALSE(platform->highScoreWaitingToBeSent);
    // One load, not two: the refused sign-in returned before it reached loadScores.
    EXPECT_EQ(services->scoreLoads, std::vector<std::string>{"board1"});
    ASSERT_EQ(loadedLists.size(), 1u);
    ASSERT_EQ(loadedLists[0].size(), 2u);
    EXPECT_EQ(loadedLists[0][0].name, "someone");
    EXPECT_EQ(loadedLists[0][0].score, 900);

    // A later sign-in sends nothing again.
    LeaderboardController::instance().retryLogin();
    EXPECT_EQ(services->scoreReports.size(), 1u);
}

TEST_F(LeaderboardTest, AReportThatFailsDuringTheSignInStaysQueuedForTheNextOne) {
    services->signInSucceeds = false;
    LeaderboardPlatformGooglePlay* platform = bootGooglePlay();
    LeaderboardController::instance().setHighScore(700);
    services->signInSucceeds = true;
    services->reportsSucceed = false;
    LeaderboardController::instance().retryLogin();
    // The flag was cleared before the report and set again by its failure callback. Clearing it
    // after the report instead would wipe out what that callback had just queued, and 700 would be
    // lost.
    EXPECT_TRUE(platform->highScoreWaitingToBeSent);
    EXPECT_EQ(platform->highScoreThatIsWaiting, 700);

    services->reportsSucceed = true;
    LeaderboardController::instance().retryLogin();
    // The fake records failed reports too, so the first entry is the failed 700 and the second is
    // the repeat.
    ASSERT_EQ(services->scoreReports.size(), 2u);
    EXPECT_EQ(services->scoreReports[1].score, 700);
    EXPECT_FALSE(platform->highScoreWaitingToBeSent);
}

TEST_F(LeaderboardTest, AnAlreadySignedInPlayerSkipsTheSignInAndAnEmptyLoadPostsNothing) {
    services->signedIn = true;
    bootGooglePlay();
    // The signed-in shortcut runs the sign-in callback without a request, which explains zero
    // sign-in calls next to one score load.
    EXPECT_EQ(services->signInCalls, 0);
    EXPECT_TRUE(LeaderboardController::instance().leaderboardsAreAvailable());
    EXPECT_EQ(services->scoreLoads.size(), 1u);
    EXPECT_TRUE(loadedLists.empty());
    EXPECT_TRUE(services->scoreReports.empty());
    LeaderboardController::instance().showLeaderboards();
    EXPECT_EQ(services->leaderboardScreens, 1);
}

TEST_F(LeaderboardTest, OtherChoicesAreNoOpsAndOnlyTheFirstBootstrapCounts) {
    struct Case {
        const char* enabled;
        const char* marketplace;
    };
    // Covers the switch missing, the switch off, and two marketplaces without a working
    // leaderboard. A null first value means the key is not added at all.
    for (const Case& c : {Case{nullptr, "google"}, Case{"no", "google"}, Case{"yes", "amazon"},
                          Case{"yes", "ios"}}) {
        SCOPED_TRACE(std::string(c.marketplace));
        // Both resets are needed for each case: a kept controller would ignore its bootstrap, and
        // kept settings would mix with the new ones.
        LeaderboardController::resetClassState();
        EnvironmentController::reset();
        if (c.enabled)
            EnvironmentController::addEnvironmentValueForKey(c.enabled,
                                                             "enable leaderboard controller");
        EnvironmentController::addEnvironmentValueForKey(c.marketplace, "marketplaceForLinking");
        LeaderboardController& controller = LeaderboardController::instance();
        controller.setHighScore(10);  // before bootstrap: nothing
        controller.bootstrap();
        ASSERT_NE(controller.platform(), nullptr);
        EXPECT_EQ(dynamic_cast<LeaderboardPlatformGooglePlay*>(controller.platform()), nullptr);
        EXPECT_EQ(controller.platform()->leaderboardID, "");
        controller.setHighScore(20);
        controller.retryLogin();
        controller.showLeaderboards();
        EXPECT_FALSE(controller.leaderboardsAreAvailable());
        LeaderboardPlatformBase* first = controller.platform();
        // Offers Google Play settings after the choice was made. The second bootstrap returns on
        // its flag before it reads any configuration, so the pointer stays the same.
        EnvironmentController::addEnvironmentValueForKey("yes", "enable leaderboard controller");
        EnvironmentController::addEnvironmentValueForKey("google", "marketplaceForLinking");
        controller.bootstrap();
        EXPECT_EQ(controller.platform(), first);
    }
    // The same fake serves all four cases, so these zeros cover every one of them.
    EXPECT_EQ(services->signInCalls, 0);
    EXPECT_TRUE(services->scoreReports.empty());
}

TEST(ScoreContextPackerTest, FieldsAndCheck) {
    const ScoreContextPacker zero(0, 0, 0);
    EXPECT_EQ(zero.checksum, ScoreContextPacker::LEETKEY & 0x7FFu);
    // With all three inputs at zero the check field is the key alone, and nothing is set below bit
    // 53.
    EXPECT_EQ(zero.GetPackedInt(), std::uint64_t{ScoreContextPacker::LEETKEY} << 53);
    const ScoreContextPacker packed(1000, 3, 2);
    const std::uint64_t value = packed.GetPackedInt();
    // Each mask matches the width of its field: 30 bits for the score, 13 for the blocks, 10 for
    // the balls. The check sits on top, so shifting it down needs no mask.
    EXPECT_EQ(value & ((1u << 30) - 1), 1000u);
    EXPECT_EQ((value >> 30) & 0x1FFF, 3u);
    EXPECT_EQ((value >> 43) & 0x3FF, 2u);
    // Here 3 ^ 2 is 1, and 1000 ^ 1 is 1001 or 0x3E9, which fits in 11 bits; combined with 0x539
    // the check is 0x6D0.
    EXPECT_EQ(value >> 53, ((1000u ^ 3u ^ 2u) & 0x7FFu) ^ ScoreContextPacker::LEETKEY);
    FriendScore_SortByScore order;
    EXPECT_EQ(order.Compare({"a", 1}, {"b", 2}), -1);
    EXPECT_EQ(order.Compare({"a", 2}, {"b", 2}), 0);
    EXPECT_EQ(order.Compare({"a", 3}, {"b", 2}), 1);
}

}  // namespace
