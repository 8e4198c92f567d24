/*
 * Checks the ladder's and the climber's rules one at a time in the bare world, where the ladder is
 * not built until a test asks for it. The ladder tests set the midpoint by hand and call the
 * refresh methods directly, without running frames in between. The grab tests put the climber
 * straight into climbing, place the hands and a single rung, and then feed mouse events through
 * the input queue, so the climber's own update makes the decision. The last test joins the climber
 * to a label through the notification server.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/math/animation_curve.h"
#include "engine/physics3d/physics.h"
#include "engine/ui/text.h"
#include "framework/core/events/notification_server.h"
#include "games/rungwhistle/rungwhistle_test_support.h"

namespace Rungwhistle {
namespace {

using engine::InputEvent;
using engine::Vector3;

class LadderRulesTest : public WorldFixture {
  protected:
    // The climber climbing with the right arm selected, the ladder built.
    void climbing() {
        // The ladder must be built first, because the climber's update returns early without it.
        // Setting the state by hand skips the catch and the half second of recovery.
        ladder->InitialSpawn();
        climber->playerState = PlayerState::Climbing;
        climber->isLeftArmSelected = false;
        climber->inputTime = 0.0f;
    }
    // A touch that begins in one frame and ends in the next: it raises nothing and grabs.
    void tap() {
        // The frame in which a touch begins counts neither as held nor as ended, and the frame in
        // which it ends is not held either. The hold time therefore stays at zero and the arm
        // keeps the height a test gave it.
        engine::Input::queueEvent(InputEvent::mouseDown({200, 200}));
        runFrames(1);
        engine::Input::queueEvent(InputEvent::mouseUp({200, 200}));
        runFrames(1);
    }
    // Only this rung near the climber: the others are put far above.
    LadderRung* onlyRungAt(float y) {
        // The rungs go to 501, 502 and so on, each at its own height. The first in the list is
        // then brought down to y, so the list stays sorted from low to high for any y below 502.
        float far = 500.0f;
        for (const auto& rung : ladder->ladderRungs) {
            engine::Vector3 p = rung->transform()->position();
            p.y = (far += 1.0f);
            rung->transform()->setPosition(p);
        }
        LadderRung* rung = ladder->ladderRungs.front().get();
        engine::Vector3 p = rung->transform()->position();
        p.y = y;
        rung->transform()->setPosition(p);
        return rung;
    }
    int falls = 0;
};

TEST_F(LadderRulesTest, GapsBlendTheTwoSpacingsByTheDistributionClampedToTheEnds) {
    struct Case {
        float curveValue;
        float gap;
    };
    // A constant curve takes chance out of the result. With spacings of 0.3 and 1, a curve value
    // of 0.5 gives 0.3 + 0.5 * 0.7 = 0.65, while 2 and -1 are held to the ends instead of giving
    // 1.7 and -0.4.
    for (const Case& k : {Case{0.5f, 0.65f}, Case{0.0f, 0.3f}, Case{1.0f, 1.0f}, Case{2.0f, 1.0f},
                          Case{-1.0f, 0.3f}}) {
        ladder->spacingDistribution = engine::AnimationCurve::constant(0.0f, 1.0f, k.curveValue);
        EXPECT_FLOAT_EQ(ladder->GetSpacingValue(), k.gap) << k.curveValue;
    }
    // The scene's distribution: every gap within [0.3, 1], both ends reached nearly.
    ladder->spacingDistribution = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    engine::Random::seed(9);
    // Both start at the opposite end of the range, so the first gap replaces them. On the straight
    // curve a gap under 0.32 needs a draw below about 0.029, which some 57 of 2000 even draws
    // should give; the same holds above 0.98.
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const float gap = ladder->GetSpacingValue();
        ASSERT_GE(gap, 0.3f);
        ASSERT_LE(gap, 1.0f);
        low = std::min(low, gap);
        high = std::max(high, gap);
    }
    EXPECT_LT(low, 0.32f);
    EXPECT_GT(high, 0.98f);
}

TEST_F(LadderRulesTest, TheLadderIsBuiltUpwardFromTwoGapsBelowTheMidpoint) {
    EXPECT_FALSE(ladder->isLadderBuilt);
    // These frames show that the climber does not slide before the ladder is built: the midpoint
    // must still be at its starting height afterwards.
    runFrames(5);
    const float m = midpointY();
    EXPECT_FLOAT_EQ(m, 0.225f) << "halfway between the hands' start heights";
    ladder->InitialSpawn();
    EXPECT_TRUE(ladder->isLadderBuilt);
    ASSERT_EQ(ladder->ladderRungs.size(), 20u);
    const std::vector<float> heights = rungHeights(*ladder);
    // Two of the largest gaps, 2 * 1, below the midpoint: 0.225 - 2 = -1.775.
    EXPECT_FLOAT_EQ(heights.front(), m - 2.0f);
    for (std::size_t i = 1; i < heights.size(); ++i) {
        // The gaps are recovered by subtracting heights, so the bounds allow for float rounding.
        EXPECT_GE(heights[i] - heights[i - 1], 0.3f - 1e-5f);
        EXPECT_LE(heights[i] - heights[i - 1], 1.0f + 1e-5f);
    }
    for (const auto& rung : ladder->ladderRungs) {
        EXPECT_EQ(rung->transform()->parent(), ladder->transform());
        EXPECT_FLOAT_EQ(rung->transform()->position().x, 0.0f);
        EXPECT_FLOAT_EQ(rung->transform()->position().z, 0.0f);
        EXPECT_TRUE(rung->rungCollider->enabled());
    }
}

// The window of rungs round the midpoint, moved up (climbing) and down (falling): rungs
// beyond the window go back to the pool, new ones fill the far side, the list stays sorted.
TEST_F(LadderRulesTest, TheWindowKeepsRungsWithinTheLimitOnBothSidesOfTheMidpoint) {
    struct Case {
        bool climbing;
        float midpoint;
    };
    // The lowest built rung stands at -1.775. At 10 the window is 5 to 15 and the low rungs must
    // go; at -10 it is -15 to -5 and no built rung lies inside; at 3 it is -2 to 8 and none drops
    // out at the bottom.
    for (const Case& k : {Case{true, 10.0f}, Case{false, -10.0f}, Case{true, 3.0f}}) {
        SCOPED_TRACE(std::to_string(k.midpoint));
        for (const auto& rung : ladder->ladderRungs) rung->returnSelfToPool();
        climber->midpoint->setPosition(Vector3(0.0f, 0.225f, 0.0f));
        ladder->InitialSpawn();
        const std::vector<engine::Ref<LadderRung>> before = ladder->ladderRungs;
        climber->midpoint->setPosition(Vector3(0.0f, k.midpoint, 0.0f));
        if (k.climbing)
            ladder->UpdateLadderRungsForClimbing();
        else
            ladder->UpdateLadderRungsForFalling();
        const std::vector<float> heights = rungHeights(*ladder);
        ASSERT_GE(heights.size(), 2u);
        EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
        auto wasThere = [&before](const engine::Ref<LadderRung>& rung) {
            return std::find(before.begin(), before.end(), rung) != before.end();
        };
        if (k.climbing) {
            EXPECT_GE(heights.front(), k.midpoint - 5.0f);
            EXPECT_GE(heights.back(), k.midpoint + 5.0f) << "filled up to the window's edge";
            // Only a rung added by this refresh shows where the filling stopped. Climbing does not
            // trim the top, so a ladder that already reached past the edge may have several rungs
            // beyond it.
            if (!wasThere(ladder->ladderRungs.back())) {
                EXPECT_LT(heights[heights.size() - 2], k.midpoint + 5.0f) << "and no further";
            }
        } else {
            EXPECT_LE(heights.back(), k.midpoint + 5.0f);
            EXPECT_LE(heights.front(), k.midpoint - 5.0f);
            if (!wasThere(ladder->ladderRungs.front())) {
                EXPECT_GT(heights[1], k.midpoint - 5.0f);
            }
        }
        // A rung sent to the pool may be taken out again in the same refresh. It then counts as
        // kept, and must be active and not waiting.
        for (const auto& rung : before) {
            const bool kept = std::find(ladder->ladderRungs.begin(), ladder->ladderRungs.end(),
                                        rung) != ladder->ladderRungs.end();
            EXPECT_EQ(rung->isWaitingInPool(), !kept);
            EXPECT_EQ(rung->gameObject()->activeSelf(), kept);
        }
    }
}

TEST_F(LadderRulesTest, ARefreshAddsAtMost51RungsAndStartsAnEmptyLadderTwoGapsAway) {
    // Equal spacings make every gap 0.1, so the heights follow from the number of rungs alone.
    ladder->minSpacing = 0.1f;
    ladder->maxSpacing = 0.1f;
    ladder->InitialSpawn();
    climber->midpoint->setPosition(Vector3(0.0f, 100.0f, 0.0f));
    ladder->UpdateLadderRungsForClimbing();
    std::vector<float> heights = rungHeights(*ladder);
    // Filling starts at 100 - 2 * 0.1 = 99.8, and 51 rungs reach 99.8 + 50 * 0.1 = 104.8. Two more
    // would be needed to get to 105, so the limit on additions ends the loop and not the window's
    // edge.
    ASSERT_EQ(heights.size(), 51u);
    EXPECT_NEAR(heights.front(), 99.8f, 1e-3f);
    EXPECT_NEAR(heights.back(), 104.8f, 1e-3f) << "short of the edge at 105: the cap stopped it";

    // All the rungs near 100 lie above the new window and leave, so the ladder starts empty again,
    // this time downwards from -99.8.
    climber->midpoint->setPosition(Vector3(0.0f, -100.0f, 0.0f));
    ladder->UpdateLadderRungsForFalling();
    heights = rungHeights(*ladder);
    ASSERT_EQ(heights.size(), 51u);
    EXPECT_NEAR(heights.back(), -99.8f, 1e-3f);
    EXPECT_NEAR(heights.front(), -104.8f, 1e-3f);
}

TEST_F(LadderRulesTest, RungsArePooledSoTheirNumberStaysNearTheWindowsWorth) {
    engine::Random::seed(4);
    ladder->InitialSpawn();
    for (int step = 0; step < 400; ++step) {
        // The midpoint goes up from 0 to 100 and back down in steps of half a unit. With gaps of
        // at most 1, making new rungs all the way would take about a hundred or more for the climb
        // alone, far over the limit checked at the end.
        const float m = step < 200 ? 0.5f * step : 100.0f - 0.5f * (step - 200);
        climber->midpoint->setPosition(Vector3(0.0f, m, 0.0f));
        if (step < 200)
            ladder->UpdateLadderRungsForClimbing();
        else
            ladder->UpdateLadderRungsForFalling();
        for (const auto& rung : ladder->ladderRungs) ASSERT_FALSE(rung->isWaitingInPool());
    }
    // The window is 10 units high and a gap at least 0.3: about 34 in use at the most.
    EXPECT_LE(engine::findObjectsOfType<LadderRung>(true).size(), 40u);
}

// A held touch raises the selected arm, faster and faster over the first second.
TEST_F(LadderRulesTest, AHeldTouchRaisesTheSelectedArmAtTheSpeedUpsPace) {
    climbing();
    const float start = right->YPosition();
    const float other = left->YPosition();
    engine::Input::queueEvent(InputEvent::mouseDown({200, 200}));
    runFrames(1);  // the touch begins: nothing moves yet
    EXPECT_FLOAT_EQ(right->YPosition(), start);
    runFrames(60);
    // One second of speed-up from 0.125 to 1.5 units a second, one frame at a time:
    // (0.125 + 1.375 * 61 / 120) units.
    EXPECT_NEAR(right->YPosition() - start, 0.82396f, 1e-3f);
    // The hold reaches 84 frames, or 1.4 seconds, which stays under the 1.5 second limit, so no
    // automatic grab swaps the arms. These 24 frames add 24 / 60 * 1.5 = 0.6 units.
    runFrames(24);  // at full speed
    EXPECT_NEAR(right->YPosition() - start, 1.42396f, 1e-3f);
    EXPECT_FLOAT_EQ(left->YPosition(), other) << "the other arm holds on";
    EXPECT_EQ(climber->playerState, PlayerState::Climbing);
}

TEST_F(LadderRulesTest, AGrabSucceedsOnlyOnAGrabbableRungAboveTheOtherHand) {
    NotificationServer::instance().addObserver(createObject("Recorder"), "PlayerFalling",
                                               [this] { ++falls; });
    struct Case {
        const char* name;
        float selected;  // the right hand's height above the rung
        float other;     // the left hand's
        bool grabs;
    };
    // The heights 0.15 and 0.2 bracket the hand's reach. The level case touches the rung and fails
    // only because the height comparison is strict.
    const std::vector<Case> cases = {
        {"over the rung, above the other hand", 0.02f, -0.5f, true},
        {"just within the hand's reach", 0.15f, -0.5f, true},
        {"level with the other hand", 0.0f, 0.0f, false},
        {"below the other hand", 0.0f, 0.3f, false},
        {"over no rung", 0.2f, -0.5f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts afresh, since the one before may have left the climber falling or the
        // left arm selected.
        climbing();
        LadderRung* rung = onlyRungAt(3.0f);
        place(right, 3.0f + k.selected);
        place(left, 3.0f + k.other);
        falls = 0;
        tap();
        if (k.grabs) {
            EXPECT_EQ(climber->playerState, PlayerState::Climbing);
            EXPECT_TRUE(climber->isLeftArmSelected) << "the other arm is selected now";
            EXPECT_FALSE(rung->rungCollider->enabled()) << "the taken rung cannot be taken again";
            EXPECT_EQ(falls, 0);
        } else {
            EXPECT_EQ(climber->playerState, PlayerState::Falling);
            EXPECT_EQ(falls, 1);
            // In the level and lower cases the grab had already turned this collider off before
            // the height test failed, so it must have been turned on again. Over no rung it was
            // never off.
            EXPECT_TRUE(rung->rungCollider->enabled()) << "the fall turns every rung on again";
        }
        EXPECT_FLOAT_EQ(climber->inputTime, 0.0f);
        for (const auto& r : ladder->ladderRungs) r->returnSelfToPool();
        ladder->ladderRungs.clear();
    }
}

TEST_F(LadderRulesTest, TheRungTheOtherHandTookCannotBeTakenAgain) {
    climbing();
    LadderRung* rung = onlyRungAt(3.0f);
    // The left hand starts below the right, so the first grab passes the height test and turns the
    // rung off. The second grab at 3.05 is above the right hand's 3.02 and within reach, so only
    // the disabled collider can make it fail.
    place(left, 2.5f);
    place(right, 3.02f);
    tap();
    ASSERT_TRUE(climber->isLeftArmSelected);
    ASSERT_FALSE(rung->rungCollider->enabled());
    // The left hand, now above the right, closes on the same rung: nothing there to grab.
    place(left, 3.05f);
    tap();
    EXPECT_EQ(climber->playerState, PlayerState::Falling);
    EXPECT_TRUE(rung->rungCollider->enabled());
}

// A hold longer than 1.5 seconds grabs by itself; the finger still down at once raises the
// arm selected next.
TEST_F(LadderRulesTest, AHoldLongerThanTheLimitGrabsWithoutARelease) {
    climbing();
    place(right, 0.0f);
    place(left, -0.3f);
    // Where 90 or 91 frames of holding take the right hand (1.574 or 1.599 above its start).
    LadderRung* rung = onlyRungAt(1.586f);
    // No release is queued, so only the time limit can cause the grab.
    engine::Input::queueEvent(InputEvent::mouseDown({200, 200}));
    runFrames(1);
    // The limit is strict and 90 steps of a sixtieth add up to 1.5 give or take rounding, so the
    // grab comes in the 90th or 91st held frame. The rung lies about 0.013 from either height,
    // well within reach.
    ASSERT_TRUE(runUntil([this] { return climber->isLeftArmSelected; }, 95));
    EXPECT_EQ(climber->playerState, PlayerState::Climbing);
    EXPECT_FALSE(rung->rungCollider->enabled());
    const float leftBefore = left->YPosition();
    runFrames(10);
    EXPECT_GT(left->YPosition(), leftBefore) << "the held finger raises the left arm";
    // Ten more frames make about 0.17 seconds, so the hold time must have restarted from zero at
    // the grab.
    EXPECT_LT(climber->inputTime, 0.2f);
}

TEST_F(LadderRulesTest, TheDistanceIsTheMidpointsWholeUnitsAboveTheCatchAndOnlyPositive) {
    engine::GameObject* object = createObject("Distance");
    auto* text = object->addComponent<engine::Text>();
    // The label is added while its object is inactive, so its text is set before onEnable runs and
    // writes "0m".
    object->setActive(false);
    auto* label = object->addComponent<DistanceClimbedLabel>();
    label->label = text;
    object->setActive(true);
    EXPECT_EQ(text->text(), "0m");
    label->UpdateDisplay(engine::Value(12));
    EXPECT_EQ(text->text(), "12m");

    struct Case {
        float midpoint;
        int start;
        const char* shown;  // the label after the update
    };
    // The order matters, because a distance of zero or less leaves the previous text: 1.99 over 1
    // gives 0 and 0.5 over 1 gives -1, so "2m" stays. The negative heights check the rounding
    // down: -2.5 over -3 gives -3 + 3 = 0, where truncation would show "1m".
    for (const Case& k : {Case{3.7f, 1, "2m"}, Case{1.99f, 1, "2m"}, Case{0.5f, 1, "2m"},
                          Case{-0.5f, -3, "2m"}, Case{-2.5f, -3, "2m"}, Case{8.0f, 1, "7m"}}) {
        SCOPED_TRACE(std::to_string(k.midpoint) + " over " + std::to_string(k.start));
        climber->midpoint->setPosition(Vector3(0.0f, k.midpoint, 0.0f));
        climber->climbStartY = k.start;
        climber->UpdateDistanceClimbed();
        EXPECT_EQ(text->text(), k.shown);
    }
    // A new activation starts again from 0m.
    object->setActive(false);
    object->setActive(true);
    EXPECT_EQ(text->text(), "0m");
}

}  // namespace
}  // namespace Rungwhistle
