/*
 * Checks the animator and its companions by stepping frames of a fixed length and comparing the
 * times logged by a recording member with clocks worked out by hand. The first fixture steps 0.4 s
 * against the default duration of 1 s, so a forward play passes its end in the third frame with a
 * clear overshoot; the companion fixture steps 0.1 s. Members that should be driven are added
 * before the first call that builds the animator's list, because it is built once. Random draws
 * are seeded and checked against their ranges, not against exact values.
 */
#include "framework/presentation/animation/simple_animator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/simple_animation.h"
#include "framework/presentation/animation/simple_animator_extended_ostrel.h"
#include "framework/presentation/animation/simple_animator_play_on_create.h"
#include "framework/presentation/animation/simple_animator_play_when_enabled.h"
#include "framework/presentation/animation/simple_animator_random_speed.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;

// A member that records the member times it is put at, through the base's moveToFront
// and moveToEnd too, and the directions and durations it is told.
class RecordingMember : public SimpleAnimation {
    ENGINE_COMPONENT(, RecordingMember)

  public:
    std::vector<float> times;
    std::vector<bool> directions;
    // Shows what the animator handed over through setDuration, which the recorded times alone
    // cannot tell.
    float handedDuration() const { return duration; }

    void setDirection(bool forward) override { directions.push_back(forward); }
    void moveToTime(float time) override { times.push_back(time); }
};

// The size check is fatal only for this helper: it keeps the loop from reading past the end, while
// the calling test goes on. The tolerance absorbs the rounding of a clock summed from float steps.
void expectTimes(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "call " << i;
    }
}

class SimpleAnimatorTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        harness().setStep(0.4);
        animated = createObject("Anim");
        animator = animated->addComponent<SimpleAnimator>();
        // Adding the member after the animator is fine, because the list is not built until the
        // first restart or pose.
        member = animated->addComponent<RecordingMember>();
    }

    // The completion holds a reference, so the counter has to outlive every play that may still
    // call it.
    SimpleAnimator::Completion counter(int& calls) {
        return [&calls] { ++calls; };
    }

    GameObject* animated = nullptr;
    SimpleAnimator* animator = nullptr;
    RecordingMember* member = nullptr;
};

TEST_F(SimpleAnimatorTest, ForwardPlayDrivesTheClockBeforeEachAdvanceThenRestsAtTheEndPose) {
    int done = 0;
    animator->restartAnimation(true, counter(done));
    EXPECT_TRUE(member->times.empty()) << "a restart moves no member";
    EXPECT_EQ(member->directions, std::vector<bool>{true});

    runFrames(2);
    // Each frame poses first and advances afterwards, so two frames show 0 and 0.4 and leave the
    // clock at 0.8.
    expectTimes(member->times, {0.0f, 0.4f});
    EXPECT_TRUE(animator->animationIsPlaying());
    EXPECT_EQ(done, 0);

    runFrames(1);  // the clock becomes 1.2: the end pose, rest, the completion
    // The third frame records twice: 0.8 from the regular drive, then 1.0 from moveToEnd, which
    // also brings the clock back from 1.2 to 1.0.
    expectTimes(member->times, {0.0f, 0.4f, 0.8f, 1.0f});
    EXPECT_FALSE(animator->animationIsPlaying());
    EXPECT_FLOAT_EQ(animator->theTime, 1.0f);
    EXPECT_EQ(done, 1);

    runFrames(3);
    EXPECT_EQ(member->times.size(), 4u);
    EXPECT_EQ(done, 1);
}

TEST_F(SimpleAnimatorTest, AClockLandingExactlyOnTheDurationPlaysOneMoreFrame) {
    // Steps of 0.5 are exact in binary, so two of them give exactly 1.0 and the strict comparison
    // with the duration is really tested.
    harness().setStep(0.5);
    int done = 0;
    animator->restartAnimation(true, counter(done));
    runFrames(2);
    EXPECT_FLOAT_EQ(animator->theTime, 1.0f);
    EXPECT_TRUE(animator->animationIsPlaying());
    EXPECT_EQ(done, 0);

    runFrames(1);
    // The extra frame poses at 1.0, moves the clock to 1.5 and then sets the end pose, hence 1.0
    // twice.
    expectTimes(member->times, {0.0f, 0.5f, 1.0f, 1.0f});
    EXPECT_EQ(done, 1);
}

TEST_F(SimpleAnimatorTest, ALoopingPlayWrapsToTheOvershootBelowZeroAndNeverCompletes) {
    animator->loops = true;
    // Identity over a wider range, so that the member time shows the play position.
    animator->timeCurve = engine::AnimationCurve::linear(-1.0f, -1.0f, 2.0f, 2.0f);
    int done = 0;
    animator->restartAnimation(true, counter(done));
    runFrames(3);
    // The clock runs 0.4, 0.8, 1.2 and wraps to 1 - 1.2 = -0.2.
    EXPECT_NEAR(animator->theTime, -0.2f, 1e-5f);
    EXPECT_TRUE(animator->animationIsPlaying());

    // This frame shows the wrapped position before advancing by 0.4, so the member sees -0.2 and
    // the clock ends at 0.2.
    runFrames(1);
    EXPECT_NEAR(member->times.back(), -0.2f, 1e-5f);
    EXPECT_NEAR(animator->theTime, 0.2f, 1e-5f);

    // Long enough to wrap several more times; a single completion call would show in the counter.
    runFrames(20);
    EXPECT_TRUE(animator->animationIsPlaying());
    EXPECT_EQ(done, 0);
}

TEST_F(SimpleAnimatorTest, AReversePlayStartsFromTheEndPoseAndEndsAtTheFrontWithTheClockAtZero) {
    int done = 0;
    animator->goReverse(counter(done));
    // The end pose is set by goReverse itself, before any frame has run.
    expectTimes(member->times, {1.0f});
    EXPECT_EQ(member->directions, std::vector<bool>{false});

    runFrames(3);
    // The first 1.0 comes from goReverse. The three frames then show 1 - 0, 1 - 0.4 and 1 - 0.8,
    // and the last frame adds the front pose, which also sets the clock to 0.
    expectTimes(member->times, {1.0f, 1.0f, 0.6f, 0.2f, 0.0f});
    EXPECT_FLOAT_EQ(animator->theTime, 0.0f);
    EXPECT_TRUE(animator->isAtFront());
    EXPECT_EQ(done, 1);
}

TEST_F(SimpleAnimatorTest, ACompletionThatRestartsTheAnimatorKeepsTheNewCompletion) {
    int first = 0;
    int second = 0;
    // The inner call stores a new completion while the old one is still running; it is lost if the
    // animator clears its stored completion after the call.
    animator->goForward([&] {
        ++first;
        animator->goForward(counter(second));
    });
    runFrames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(animator->animationIsPlaying());
    // The second play began at clock 0 inside the last update, so it needs three full frames of
    // its own.
    runFrames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(animator->animationIsPlaying());
}

TEST_F(SimpleAnimatorTest, AStoppedOrRestartedPlayDropsItsCompletionUncalled) {
    int dropped = 0;
    animator->restartAnimation(true, counter(dropped));
    runFrames(1);
    // The completion stays stored after a stop; it is the restart below, with none given, that
    // discards it.
    animator->stop();
    const float clock = animator->theTime;
    runFrames(2);
    EXPECT_FLOAT_EQ(animator->theTime, clock) << "a stopped animator stands still";
    EXPECT_EQ(member->times.size(), 1u);

    animator->restartAnimation(true, nullptr);
    // A play takes three frames at this step, so five are enough to finish it and to expose a
    // leftover completion.
    runFrames(5);
    EXPECT_EQ(dropped, 0);

    int replaced = 0;
    int kept = 0;
    animator->restartAnimation(true, counter(replaced));
    // Two frames leave the clock at 0.8, so the play is still unfinished when it is replaced.
    runFrames(2);
    member->times.clear();
    animator->restartAnimation(true, counter(kept));
    EXPECT_FLOAT_EQ(animator->theTime, 0.0f);
    runFrames(1);
    expectTimes(member->times, {0.0f});
    // With the frame above this makes three, which completes the new play and calls only its own
    // completion.
    runFrames(2);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(kept, 1);
}

TEST_F(SimpleAnimatorTest, TheMemberListIsBuiltOnceFromTheEnabledMembers) {
    auto* disabledAtBuild = animated->addComponent<RecordingMember>();
    disabledAtBuild->setEnabled(false);
    animator->moveToFront();  // builds the list

    // From here on the object's components no longer match the list: one was added, one enabled
    // and one disabled, and none of that may change who is driven.
    auto* addedLater = animated->addComponent<RecordingMember>();
    disabledAtBuild->setEnabled(true);
    member->setEnabled(false);
    animator->moveToEnd();

    // The member disabled after the build still receives the end pose.
    expectTimes(member->times, {0.0f, 1.0f});
    EXPECT_TRUE(disabledAtBuild->times.empty());
    EXPECT_TRUE(addedLater->times.empty());
    EXPECT_EQ(animator->animations.size(), 1u);
}

TEST_F(SimpleAnimatorTest, CollectingChildrenListsTheOwnMembersTwiceAndSkipsInactiveOnes) {
    GameObject* root = createObject("Root");
    // The parent is there for the error message, which names it after the animated object.
    animated->transform()->setParent(root->transform());
    auto* child = createObject("Child", animated)->addComponent<RecordingMember>();
    GameObject* hidden = createObject("Hidden", animated);
    auto* hiddenMember = hidden->addComponent<RecordingMember>();
    hidden->setActive(false);
    auto* elsewhere = createObject("Elsewhere")->addComponent<RecordingMember>();
    GameObject* gone = createObject("Gone");

    animator->CollectAllChildrenAnimations = true;
    // The missing object stands first, so finding the second one's member also shows that a
    // missing entry does not end the search.
    animator->childAnimations = {engine::Ref<GameObject>(gone),
                                 engine::Ref<GameObject>(elsewhere->gameObject())};
    // Destroyed at once, after the Ref was taken, so that the entry yields null when the list is
    // built.
    engine::destroyImmediate(gone);

    // The capture has to exist before moveToTime, because that call builds the list and the error
    // is logged during this one build.
    engine::ConsoleCapture capture;
    animator->moveToTime(0.5f);
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "[SimpleAnimator] Missing child animation: Anim parent:Root"));

    // One call records two times here, since the member is in the list twice.
    expectTimes(member->times, {0.5f, 0.5f});
    expectTimes(child->times, {0.5f});
    expectTimes(elsewhere->times, {0.5f});
    EXPECT_TRUE(hiddenMember->times.empty());
    // One own member, one from the remaining entry, then the own member again and the child's from
    // the descendant walk; the missing and the inactive object add nothing.
    ASSERT_EQ(animator->animations.size(), 4u);
    EXPECT_EQ(animator->animations[0].get(), member);
    EXPECT_EQ(animator->animations[1].get(), elsewhere);
    EXPECT_EQ(animator->animations[2].get(), member);
    EXPECT_EQ(animator->animations[3].get(), child);
}

TEST_F(SimpleAnimatorTest, TheTimeCurveShapesPlayedTimesButNotTheFrontAndEndPoses) {
    animator->duration = 2.0f;
    animator->timeCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 0.5f);
    // Position 2 / 2 = 1 gives 0.5 on the curve, and times the duration that is member time 1.0.
    // The end pose below goes to 2.0 without the curve.
    animator->moveToTime(2.0f);
    // The duration was changed before the list existed, so building the list is what hands it to
    // the member.
    EXPECT_FLOAT_EQ(member->handedDuration(), 2.0f);
    animator->moveToEnd();
    EXPECT_FLOAT_EQ(animator->theTime, 2.0f);
    EXPECT_FALSE(animator->isAtFront());
    animator->moveToFront();
    EXPECT_TRUE(animator->isAtFront());
    expectTimes(member->times, {1.0f, 2.0f, 0.0f});

    animator->restartAnimation(true, nullptr);
    runFrames(4);  // clock 0, 0.4, 0.8, 1.2 -> member times half of that
    expectTimes(member->times, {1.0f, 2.0f, 0.0f, 0.0f, 0.2f, 0.4f, 0.6f});
}

TEST_F(SimpleAnimatorTest, SpeedsScaleTheClockAndTimeScaleZeroHoldsIt) {
    animator->forwardSpeed = 0.5f;
    animator->reverseSpeed = 2.0f;
    animator->restartAnimation(true, nullptr);
    runFrames(2);
    // Two frames of 0.4 s at half speed advance the clock by 0.4.
    EXPECT_NEAR(animator->theTime, 0.4f, 1e-6f);

    animator->restartAnimation(false, nullptr);
    runFrames(1);
    // The restart puts the clock back to 0, and one frame at double speed makes it 0.8.
    EXPECT_NEAR(animator->theTime, 0.8f, 1e-6f);

    // Frames still run at time scale 0, but their scaled frame time is 0, so the play is held
    // without being stopped.
    engine::Time::setTimeScale(0.0f);
    runFrames(5);
    EXPECT_NEAR(animator->theTime, 0.8f, 1e-6f);
    EXPECT_TRUE(animator->animationIsPlaying());
}

TEST_F(SimpleAnimatorTest, RestartAfterDelayChangesNothingUntilTheDelayHasPassed) {
    harness().setStep(0.25);
    int done = 0;
    animator->restartAfterDelay(0.5f, false, counter(done));
    runFrames(1);
    EXPECT_FALSE(animator->animationIsPlaying());
    EXPECT_TRUE(member->times.empty());
    // The exact frame in which the delay ends is left open; only an upper bound of four more
    // frames is checked.
    ASSERT_TRUE(runUntil([&] { return animator->animationIsPlaying(); }, 4));
    // The direction is forward by default, so false proves that the delayed call passed its
    // argument on.
    EXPECT_FALSE(animator->forward);
    ASSERT_TRUE(runUntil([&] { return done == 1; }, 10));
}

TEST_F(SimpleAnimatorTest, ADisabledAnimatorOrOneOnAnInactiveObjectDoesNotAdvance) {
    animator->restartAnimation(true, nullptr);
    // The playing flag stays set; the clock stands still because update is not run.
    animator->setEnabled(false);
    runFrames(2);
    EXPECT_FLOAT_EQ(animator->theTime, 0.0f);
    animator->setEnabled(true);
    animated->setActive(false);
    runFrames(2);
    EXPECT_FLOAT_EQ(animator->theTime, 0.0f);
    animated->setActive(true);
    runFrames(1);
    // The play goes on from clock 0 with a single step of 0.4; the frames missed meanwhile are not
    // made up.
    EXPECT_NEAR(animator->theTime, 0.4f, 1e-6f);
}

// ---- companions -----------------------------------------------------------------------

class SimpleAnimatorCompanionTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        harness().setStep(0.1);
    }
};

TEST_F(SimpleAnimatorCompanionTest, AToggleDuringAPlayReversesItInPlaceAndKeepsItsCompletion) {
    GameObject* o = createObject("Ostrel");
    auto* ostrel = o->addComponent<SimpleAnimatorExtendedOstrel>();
    auto* member = o->addComponent<RecordingMember>();
    int done = 0;
    ostrel->restartAnimation(true, [&] { ++done; });
    // restartAnimation leaves this value alone, so it is set by hand to what go(true) would have
    // left: the next toggle asks for reverse.
    ostrel->toggleValue = false;
    runFrames(3);
    expectTimes(member->times, {0.0f, 0.1f, 0.2f});

    ostrel->Toggle();
    // Three frames bring the clock to 0.3, and mirrored it is 1 - 0.3 = 0.7.
    EXPECT_NEAR(ostrel->theTime, 0.7f, 1e-5f);
    EXPECT_FALSE(ostrel->forward);
    EXPECT_TRUE(ostrel->toggleValue);
    member->times.clear();
    runFrames(1);
    // The reverse play shows 1 - 0.7 = 0.3, the very position the forward play would have shown
    // next.
    expectTimes(member->times, {0.3f});

    ASSERT_TRUE(runUntil([&] { return !ostrel->animationIsPlaying(); }, 10));
    EXPECT_NEAR(member->times.back(), 0.0f, 1e-6f);
    // This is the completion given to the forward play, run at the end of the reversed one.
    EXPECT_EQ(done, 1);
}

TEST_F(SimpleAnimatorCompanionTest, TogglesAtRestAlternateForwardAndReversePlays) {
    GameObject* o = createObject("Ostrel");
    auto* ostrel = o->addComponent<SimpleAnimatorExtendedOstrel>();
    auto* member = o->addComponent<RecordingMember>();
    // The value starts as true and go inverts it, so the first toggle at rest plays forward and
    // the directions then alternate.
    const bool expected[] = {true, false, true};
    for (bool direction : expected) {
        SCOPED_TRACE(direction);
        member->times.clear();
        ostrel->Toggle();
        EXPECT_EQ(ostrel->forward, direction);
        EXPECT_EQ(ostrel->toggleValue, !direction);
        expectTimes(std::vector<float>(member->times.begin(), member->times.begin() + 1),
                    {direction ? 0.0f : 1.0f});  // goForward / goReverse set the pose first
        // The play has to end before the next round, or the next toggle would take the branch that
        // turns a running play round.
        ASSERT_TRUE(runUntil([&] { return !ostrel->animationIsPlaying(); }, 20));
    }
}

TEST_F(SimpleAnimatorCompanionTest, RandomSpeedRedrawsOnlyTheSpeedOfEachStartingDirection) {
    harness().seedRandom(7);
    GameObject* o = createObject("Random");
    auto* animator = o->addComponent<SimpleAnimator>();
    auto* speed = o->addComponent<SimpleAnimatorRandomSpeed>();
    // A base of 3 keeps the reverse range, 2.8 to 3.2, apart from the forward one, 0.8 to 1.2, so
    // a mixed-up direction would be noticed.
    speed->baseReverseSpeed = 3.0f;

    std::vector<float> forwardSpeeds;
    for (int i = 0; i < 5; ++i) {
        // The draw happens inside the restart, when the direction is announced, so no frame has to
        // run.
        animator->restartAnimation(true, nullptr);
        forwardSpeeds.push_back(animator->forwardSpeed);
        EXPECT_GE(animator->forwardSpeed, 0.8f);
        EXPECT_LE(animator->forwardSpeed, 1.2f);
        // Still the animator's own default and not the base of 3, because no reverse play has
        // started yet.
        EXPECT_FLOAT_EQ(animator->reverseSpeed, 1.0f);
    }
    EXPECT_NE(forwardSpeeds.front(), forwardSpeeds.back());

    animator->restartAnimation(false, nullptr);
    EXPECT_GE(animator->reverseSpeed, 2.8f);
    EXPECT_LE(animator->reverseSpeed, 3.2f);
    EXPECT_FLOAT_EQ(animator->forwardSpeed, forwardSpeeds.back());
}

TEST_F(SimpleAnimatorCompanionTest, PlayOnCreateStartsOnceWhenTheComponentStarts) {
    struct Case {
        float delay;
        int framesUntilPlaying;  // frames stepped before the animator is seen playing
    };
    // 0 plays in the start phase of the first frame; -1 waits for the next frame; 0.25 s
    // from the first frame's clock (0.1) at 0.1 s per frame is over in the fourth frame.
    const Case cases[] = {{0.0f, 1}, {-1.0f, 2}, {0.25f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        GameObject* o = createObject("OnCreate");
        auto* animator = o->addComponent<SimpleAnimator>();
        auto* member = o->addComponent<RecordingMember>();
        auto* starter = o->addComponent<SimpleAnimatorPlayOnCreate>();
        // Set before the first frame, since start reads the delay when that frame runs.
        starter->delayTime = c.delay;
        // One frame fewer than needed must not start the play, which pins the start to an exact
        // frame.
        runFrames(c.framesUntilPlaying - 1);
        EXPECT_FALSE(animator->animationIsPlaying());
        runFrames(1);
        EXPECT_TRUE(animator->animationIsPlaying());
        EXPECT_FALSE(member->times.empty()) << "the front pose comes first";
        EXPECT_FLOAT_EQ(member->times.front(), 0.0f);
        ASSERT_TRUE(runUntil([&] { return !animator->animationIsPlaying(); }, 30));
        // The play has ended by now, so a second start would show up within these frames.
        runFrames(20);
        EXPECT_FALSE(animator->animationIsPlaying()) << "it plays once";
        engine::destroyImmediate(o);
    }
}

TEST_F(SimpleAnimatorCompanionTest, PlayOnCreateJittersItsDelayOnce) {
    harness().seedRandom(3);
    GameObject* o = createObject("OnCreate");
    o->addComponent<SimpleAnimator>();
    auto* starter = o->addComponent<SimpleAnimatorPlayOnCreate>();
    starter->delayTime = 1.0f;
    starter->delayTimeTweakageRange = 0.5f;
    runFrames(1);
    EXPECT_NE(starter->delayTime, 1.0f);
    // A delay of 1 with a range of 0.5 is scaled by a factor between 0.5 and 1.5.
    EXPECT_GE(starter->delayTime, 0.5f);
    EXPECT_LE(starter->delayTime, 1.5f);
    const float jittered = starter->delayTime;
    // Three seconds cover the longest delay of 1.5 s and the play of 1 s, so nothing after the
    // start changes the delay again.
    runFrames(30);
    EXPECT_FLOAT_EQ(starter->delayTime, jittered);
}

TEST_F(SimpleAnimatorCompanionTest, PlayWhenEnabledRewindsAtOnceAndJittersAtEveryEnabling) {
    harness().seedRandom(11);
    GameObject* o = createObject("WhenEnabled");
    // Inactive while it is put together, so that the first enabling comes after the delay and
    // range are set.
    o->setActive(false);
    auto* animator = o->addComponent<SimpleAnimator>();
    auto* member = o->addComponent<RecordingMember>();
    auto* starter = o->addComponent<SimpleAnimatorPlayWhenEnabled>();
    starter->delayTime = 1.0f;
    starter->delayTimeTweakageRange = 0.2f;

    for (int enabling = 0; enabling < 3; ++enabling) {
        SCOPED_TRACE(enabling);
        // Jitter builds on the previous result, so each ratio is taken against the delay just
        // before this enabling and not against 1.
        const float before = starter->delayTime;
        member->times.clear();
        o->setActive(true);
        // Only the rewind at enabling has run; the second one waits for the end of the delay.
        expectTimes(member->times, {0.0f});
        EXPECT_FALSE(animator->animationIsPlaying());
        const float ratio = starter->delayTime / before;
        EXPECT_GE(ratio, 0.8f);
        EXPECT_LE(ratio, 1.2f);
        EXPECT_NE(ratio, 1.0f);
        // After three jitters the delay is at most 1.2 × 1.2 × 1.2 = 1.728 s, well within 30
        // frames of 0.1 s.
        ASSERT_TRUE(runUntil([&] { return animator->animationIsPlaying(); }, 30));
        // Deactivating the object does not clear the playing flag, and the next round expects it
        // to be false.
        animator->stop();
        o->setActive(false);
    }
}

TEST_F(SimpleAnimatorCompanionTest, PlayWhenEnabledWithoutAPositiveDelayPlaysInsideTheEnabling) {
    GameObject* o = createObject("WhenEnabled");
    o->setActive(false);
    auto* animator = o->addComponent<SimpleAnimator>();
    auto* starter = o->addComponent<SimpleAnimatorPlayWhenEnabled>();
    // A negative delay is not above 0, so play runs directly inside onEnable; no frame is stepped
    // before the checks.
    starter->delayTime = -1.0f;
    o->setActive(true);
    EXPECT_TRUE(animator->animationIsPlaying());
    EXPECT_TRUE(animator->forward);
}

TEST_F(SimpleAnimatorCompanionTest, PlayWhenEnabledWaitsItsDelayInGameTime) {
    GameObject* o = createObject("WhenEnabled");
    o->setActive(false);
    auto* animator = o->addComponent<SimpleAnimator>();
    auto* starter = o->addComponent<SimpleAnimatorPlayWhenEnabled>();
    starter->delayTime = 0.35f;
    o->setActive(true);
    // Three frames make 0.3 s, short of the 0.35 s delay; the fourth reaches 0.4 s and starts the
    // play.
    runFrames(3);
    EXPECT_FALSE(animator->animationIsPlaying());
    runFrames(1);
    EXPECT_TRUE(animator->animationIsPlaying());
}

}  // namespace
