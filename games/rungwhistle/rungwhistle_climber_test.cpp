// The climber's states in the game scene booted as a player meets it: falling from the
// start, the climb button's catch, the half second of recovery, climbing, and the fall
// after a failed grab, with the notifications and the climb button's comings and goings.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics3d/physics.h"
#include "framework/core/events/notification_server.h"
#include "games/rungwhistle/rungwhistle_test_support.h"

namespace Rungwhistle {
namespace {

using engine::InputEvent;

class ClimberTest : public RungwhistleBootFixture<> {
  protected:
    void SetUp() override {
        RungwhistleBootFixture<>::SetUp();
        if (HasFatalFailure()) return;
        recorder = scenes().activeScene()->createObject("Recorder");
        NotificationServer::instance().addObserver(recorder, "PlayerFalling", [this] { ++falls; });
    }
    LadderPlayerArm* left() const { return climber->leftArm.get(); }
    LadderPlayerArm* right() const { return climber->rightArm.get(); }
    float midpointY() const { return climber->midpoint->position().y; }
    // Whether a rung is within the catching hand's small sphere.
    bool higherHandOnARung() const {
        const LadderPlayerArm* higher = climber->HigherArm();
        return !engine::Physics::overlapSphere(higher->handPoint(), 0.03f, higher->contactMask)
                    .empty();
    }
    // Falls until the higher hand is just above a rung (it catches within a frame or two
    // of a climb press made now).
    void waitUntilJustAboveARung() {
        ASSERT_TRUE(runUntil(
            [this] {
                const float hand = climber->HigherArm()->handPoint().y;
                const LadderRung* rung = rungNear(*ladder, hand - 0.15f);
                return rung != nullptr && hand - rung->YPosition() > 0.12f &&
                       hand - rung->YPosition() < 0.16f && rung->rungCollider->enabled();
            },
            300));
    }
    // Climb pressed, then frames until the climber climbs.
    void catchARung() {
        ASSERT_NO_FATAL_FAILURE(clickClimb());
        ASSERT_TRUE(
            runUntil([this] { return climber->playerState == PlayerState::Climbing; }, 300));
    }

    engine::GameObject* recorder = nullptr;
    int falls = 0;
};

TEST_F(ClimberTest, AtTheStartTheClimberSlidesDownAndTheLadderGrowsBelowIt) {
    EXPECT_EQ(climber->playerState, PlayerState::Falling);
    ASSERT_NE(climbButton(), nullptr) << "the climb button is offered at once";
    EXPECT_EQ(label(), "0m");
    const float leftStart = left()->YPosition(), rightStart = right()->YPosition();
    for (int frame = 0; frame < 120; ++frame) {
        runFrames(1);
        const std::vector<float> heights = rungHeights(*ladder);
        ASSERT_TRUE(std::is_sorted(heights.begin(), heights.end())) << frame;
        ASSERT_LE(heights.front(), midpointY() - 5.0f + 1.0f) << frame;
        ASSERT_GE(heights.back(), midpointY()) << frame;
    }
    // Two units a second, both hands.
    EXPECT_NEAR(leftStart - left()->YPosition(), 4.0f, 0.05f);
    EXPECT_NEAR(rightStart - right()->YPosition(), 4.0f, 0.05f);
    EXPECT_EQ(falls, 0);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(ClimberTest, ClimbCatchesARungRecoversForHalfASecondThenClimbsWithTheLowerArm) {
    ASSERT_NO_FATAL_FAILURE(clickClimb());
    EXPECT_TRUE(climber->isWaitingForRung());
    ASSERT_TRUE(runUntil([this] { return climber->playerState == PlayerState::Recovering; }, 300));
    EXPECT_TRUE(higherHandOnARung()) << "the higher hand caught a rung";
    const float leftAt = left()->YPosition(), rightAt = right()->YPosition();
    for (LadderPlayerArm* arm : {left(), right()}) {
        EXPECT_EQ(arm->meshPositionTarget, engine::Vector3::forward * arm->resetOffset);
        EXPECT_FLOAT_EQ(arm->meshMoveSpeed, 0.75f);
    }
    // Half a second of recovery, in which nothing but the meshes moves.
    runFrames(27);
    EXPECT_EQ(climber->playerState, PlayerState::Recovering);
    EXPECT_FLOAT_EQ(left()->YPosition(), leftAt);
    EXPECT_FLOAT_EQ(right()->YPosition(), rightAt);
    ASSERT_TRUE(runUntil([this] { return climber->playerState == PlayerState::Climbing; }, 6));
    EXPECT_EQ(climber->isLeftArmSelected, leftAt < rightAt) << "the lower arm is selected";
    EXPECT_EQ(climber->climbStartY, static_cast<int>(std::floor(midpointY())));
    EXPECT_FALSE(climber->isWaitingForRung());
    EXPECT_EQ(climbButton(), nullptr) << "the climb button has gone";
    EXPECT_EQ(label(), "0m");
}

TEST_F(ClimberTest, AFailedGrabDropsTheClimberAndBringsTheClimbButtonBack) {
    ASSERT_NO_FATAL_FAILURE(catchARung());
    // A tap raises nothing: the lower, selected arm grabs below the other and fails.
    send(InputEvent::mouseDown(ladderPoint()));
    send(InputEvent::mouseUp(ladderPoint()));
    EXPECT_EQ(climber->playerState, PlayerState::Falling);
    EXPECT_EQ(falls, 1);
    for (const auto& rung : ladder->ladderRungs) EXPECT_TRUE(rung->rungCollider->enabled());
    engine::GameObject* button = climbButton();
    ASSERT_NE(button, nullptr);
    // The bar slides in from below.
    const float from = button->transform()->position().y;
    runFrames(30);
    EXPECT_GT(button->transform()->position().y, from + 50.0f);
    // Space catches the next rung as the button does.
    pressSpace();
    EXPECT_TRUE(climber->isWaitingForRung());
    ASSERT_TRUE(runUntil([this] { return climber->playerState == PlayerState::Climbing; }, 300));
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// Climb pressed again while the bar plays itself out: the climber takes only a press made
// while it falls and no catch is awaited. A second wait for a rung, started during the
// recovery or the climb, would catch again with the hand that holds a rung and throw the
// climbing climber back into recovery.
TEST_F(ClimberTest, ClimbPressedAgainWhileTheBarLeavesStartsNoSecondCatch) {
    // A bar that takes longer to leave than the catch's recovery: still there to press
    // while the climber climbs.
    panel->bottomBarMoveIn->duration = 1.5f;
    ASSERT_NO_FATAL_FAILURE(waitUntilJustAboveARung());
    ASSERT_NO_FATAL_FAILURE(clickClimb());
    ASSERT_TRUE(runUntil([this] { return climber->playerState == PlayerState::Recovering; }, 10));
    ASSERT_NO_FATAL_FAILURE(clickClimb());  // during the recovery
    ASSERT_TRUE(runUntil([this] { return climber->playerState == PlayerState::Climbing; }, 60));
    const int start = climber->climbStartY;
    LadderPlayerArm* selected = climber->CurrentArm();
    ASSERT_NE(climbButton(), nullptr) << "the bar is still leaving";
    // Space while climbing (a click would be a touch, and the touch a grab).
    pressSpace();
    EXPECT_FALSE(climber->isWaitingForRung());
    // The climber climbs on: the lower arm rises with the finger held.
    send(InputEvent::mouseDown(ladderPoint()));
    for (int frame = 0; frame < 45; ++frame) {
        runFrames(1);
        ASSERT_EQ(climber->playerState, PlayerState::Climbing) << frame;
        ASSERT_EQ(climber->CurrentArm(), selected) << frame;
    }
    EXPECT_EQ(climber->climbStartY, start);
    send(InputEvent::mouseUp(ladderPoint()));
    // The bar went once, at the first press, and is gone.
    runFrames(90);
    EXPECT_EQ(climbButton(), nullptr);
}

TEST_F(ClimberTest, ClimbIsRefusedWhileClimbing) {
    ASSERT_NO_FATAL_FAILURE(catchARung());
    EXPECT_FALSE(climber->ClimbRestart());
    EXPECT_FALSE(climber->isWaitingForRung());
    EXPECT_EQ(climber->playerState, PlayerState::Climbing);
}

}  // namespace
}  // namespace Rungwhistle
