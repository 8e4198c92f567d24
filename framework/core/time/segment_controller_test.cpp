/*
 * Drives the controller through its static entry points and compares its fields and the exact
 * saved string after each step. The tests call bootController before bootSegments, because loading
 * reads the player state. Session counters are checked through the fields, since they never reach
 * the string.
 */
#include "framework/core/time/segment_controller.h"

#include <gtest/gtest.h>

#include "engine/core/preferences.h"
#include "framework/core/time/application_pause_controller.h"
#include "testing/framework/state_test_support.h"

namespace {

class SegmentControllerTest : public GameStateTest {
  protected:
    // The completion runs inside bootstrap, so the local flag it captures by reference is still
    // alive. A stored form has to be written before this call, which loads it.
    SegmentController* bootSegments() {
        auto* segments = createObject("Segments")->addComponent<SegmentController>();
        bool completed = false;
        segments->bootstrap([&completed] { completed = true; });
        EXPECT_TRUE(completed);
        return segments;
    }
};

TEST_F(SegmentControllerTest, AFirstBootIsCountedInTheStateAndOnTheDevice) {
    bootController();
    bootSegments();
    SegmentController::appDidBoot();
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "0,1,0,0,0");
    EXPECT_EQ(engine::Preferences::getInt("bootCountOnDevice"), 1);
    SegmentController::appDidBoot();
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "0,2,0,0,0");
    EXPECT_EQ(engine::Preferences::getInt("bootCountOnDevice"), 2);
}

TEST_F(SegmentControllerTest, UnreadableItemsReadAsZero) {
    bootController();
    // The second item is no number and the last two are missing. Reading goes on past the bad
    // item, so the 3 still lands in gamesStarted.
    GameStateController::setPlayerStringForKey("segc", "4,x,3");
    auto* segments = bootSegments();
    EXPECT_EQ(segments->stateFlags->intValue(), 4);
    EXPECT_EQ(segments->bootCount, 0);
    EXPECT_EQ(segments->gamesStarted, 3);
    EXPECT_EQ(segments->gamesEnded, 0);
    EXPECT_EQ(segments->freeGiftsAwarded, 0);
    SegmentController::appDidBoot();
    // A save writes five items again, whatever the loaded string looked like.
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "4,1,3,0,0");
}

TEST_F(SegmentControllerTest, ListensForPausesAndSessionResets) {
    bootController();
    auto* pause = createObject("Pause")->addComponent<ApplicationPauseController>();
    auto* segments = bootSegments();
    segments->gamesStartedThisSession = 2;
    segments->gamesEndedThisSession = 1;
    NotificationServer::instance().postNotification("ResetSessionStats");
    EXPECT_EQ(segments->gamesStartedThisSession, 0);
    EXPECT_EQ(segments->gamesEndedThisSession, 0);

    // Leaving for the background saves the form.
    segments->bootCount = 7;
    pause->appDidCompleteBooting();
    // bootCount was set directly, without a save, so the 7 expected below can only reach the
    // string through prepareForPause.
    engine().queuePause(true);
    engine().deliverEvents();
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "0,7,0,0,0");
    EXPECT_FALSE(segments->shouldCallBootstrapDidComplete());
}

TEST_F(SegmentControllerTest, GameCountersAndSegmentsAreSavedSessionCountersAreNot) {
    bootController();
    auto* segments = bootSegments();
    SegmentController::gameDidStart(3, "level3");
    SegmentController::gameDidStart(4, "level4");
    SegmentController::gameDidEnd();
    NotificationServer::instance().postNotification("ResetSessionStats");
    EXPECT_EQ(segments->gamesStarted, 2);
    EXPECT_EQ(segments->gamesStartedThisSession, 0);
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "0,0,2,1,0");

    // This segment is bit 1, so the flags become 2; bit 2 then adds 4 and makes 6, and the refused
    // segment leaves that unchanged.
    SegmentController::setPlayerInSegment(PlayerSegment::menuBarBonusAd);
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "2,0,2,1,0");
    SegmentController::setPlayerInSegment(PlayerSegment::hasEverLoggedIntoFacebook);
    SegmentController::setPlayerInSegment(PlayerSegment::unknown);  // no bit: refused
    SegmentController::freeGiftDidAward();
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "6,0,2,1,1");
    EXPECT_FALSE(SegmentController::isPlayerInSegment(PlayerSegment::unknown));

    // The next run reads it all back.
    engine::destroyImmediate(segments->gameObject());
    // With the first object destroyed, the static calls reach this one, and its values can only
    // come from the saved string.
    auto* next = bootSegments();
    EXPECT_TRUE(SegmentController::isPlayerInSegment(PlayerSegment::menuBarBonusAd));
    EXPECT_TRUE(SegmentController::isPlayerInSegment(PlayerSegment::hasEverLoggedIntoFacebook));
    EXPECT_EQ(next->gamesEnded, 1);
    EXPECT_EQ(next->freeGiftsAwarded, 1);
    EXPECT_EQ(next->gamesEndedThisSession, 0);
}

}  // namespace
