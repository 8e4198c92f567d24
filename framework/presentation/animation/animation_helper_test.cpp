/*
 * Checks on which frame, and with which values, delayed callbacks and interpolations run. The
 * fixture fixes the frame step at 0.25, so expected frames can be counted by hand from the frame
 * in which a call is made. A probe component serves as host and lets a test act from a chosen
 * phase of the frame, and a trace object records the values sent and the completion. Other tests
 * take away the host or the helper and check what still runs. Two groups at the end need no scene:
 * unclamped interpolation and the colour tags of console text.
 */
#include "framework/presentation/animation/animation_helper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/console_text.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Time;

// A host whose per-frame and late-frame callbacks run whatever the test sets.
class Probe : public engine::Behaviour {
    ENGINE_COMPONENT(, Probe)

  public:
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;

  protected:
    void update() override {
        if (onUpdate) onUpdate();
    }
    void lateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

// Gives code outside the fixture, such as LerpTrace, the current frame number.
std::int64_t currentFrame() {
    return Time::frameCount();
}

class AnimationHelperTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        harness().setStep(0.25);  // exact in binary, so clock comparisons are exact
        helper = createObject("Helper")->addComponent<AnimationHelper>();
        // The parent lets a test make the host inactive through the hierarchy while the host's own
        // flag stays set.
        GameObject* parent = createObject("Parent");
        host = createObject("Host", parent)->addComponent<Probe>();
        runFrames(1);
    }

    // A completion that records the frame it ran in.
    AnimationHelper::Callback record(std::vector<std::int64_t>& frames) {
        // The list is held by reference, so it must outlive any routine that still has this
        // callback.
        return [&frames] { frames.push_back(currentFrame()); };
    }

    AnimationHelper* helper = nullptr;
    Probe* host = nullptr;
};

TEST_F(AnimationHelperTest, BuiltInCurvesMatchTheirTablesAndCurveWithTypeMapsEveryValue) {
    struct Case {
        // Kept as an int so that the table can include numbers that name no enumerator.
        int type;
        float at25, at50, at75;
    };
    // With end slopes m0 and m1 the curve at 0.5 is 0.5 + (m0 - m1) / 8, which gives 0.5, 0.4018
    // or 0.5982. With both slopes 0 it is 3t^2 - 2t^3, so at 0.25 it is 0.1875 - 0.03125 =
    // 0.15625.
    const Case cases[] = {
        {0, 0.2299f, 0.5f, 0.7701f},     // linear: an S with end slopes pi/4, not a line
        {1, 0.15625f, 0.5f, 0.84375f},   // easeInEaseOut
        {2, 0.1194f, 0.4018f, 0.7333f},  // easeIn
        {3, 0.2667f, 0.5982f, 0.8806f},  // easeOut
        {7, 0.15625f, 0.5f, 0.84375f},   // any other value: easeInEaseOut
        {-1, 0.15625f, 0.5f, 0.84375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::AnimationCurve& curve =
            helper->curveWithType(static_cast<AnimationCurveType>(c.type));
        EXPECT_NEAR(curve.evaluate(0.25f), c.at25, 1e-4);
        EXPECT_NEAR(curve.evaluate(0.5f), c.at50, 1e-4);
        EXPECT_NEAR(curve.evaluate(0.75f), c.at75, 1e-4);
        EXPECT_FLOAT_EQ(curve.evaluate(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(curve.evaluate(1.0f), 1.0f);
        EXPECT_FLOAT_EQ(curve.evaluate(1.7f), 1.0f);  // holds the end value past the last key
        EXPECT_FLOAT_EQ(curve.evaluate(-0.5f), 0.0f);
    }
    // The closed forms of the curves, off the table's sample points.
    const float t = 0.3f;
    // The general form is m0 * t + (3 - 2 * m0 - m1) * t^2 + (m0 + m1 - 2) * t^3. Both slopes at
    // 0.7853982 give 0.6438054 and -0.4292036; a slope of 0 at one end gives the coefficients of
    // the two curves below.
    EXPECT_NEAR(helper->linear.evaluate(t),
                0.7853982f * t + 0.6438054f * t * t - 0.4292036f * t * t * t, 1e-6);
    EXPECT_NEAR(helper->easeIn.evaluate(t), 2.2146018f * t * t - 1.2146018f * t * t * t, 1e-6);
    EXPECT_NEAR(helper->easeOut.evaluate(t),
                0.7853982f * t + 1.4292036f * t * t - 1.2146018f * t * t * t, 1e-6);
}

TEST_F(AnimationHelperTest, PlayAfterDelayWaitsForTheScaledClock) {
    struct Case {
        float delay;
        int framesLater;  // 0: inside the call
    };
    // The limit of 0.001 belongs to the immediate cases, and 0.0011 already costs a whole frame. A
    // delay of 0.6 is not reached at 0.5 after two frames, so it ends at 0.75 after three.
    const Case cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.001f, 0}, {0.0011f, 1},
                          {0.25f, 1}, {0.5f, 2}, {0.6f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        std::vector<std::int64_t> ran;
        const std::int64_t n = frame();
        engine::RoutineHandle handle = AnimationHelper::playAfterDelay(host, c.delay, record(ran));
        if (c.framesLater == 0) {
            EXPECT_EQ(ran, std::vector<std::int64_t>{n});
            // No routine was started, so there is nothing to hold on to.
            EXPECT_TRUE(handle.isNone());
            continue;
        }
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(handle.isRunning());
        // Four frames outlast the longest case, so a completion that ran twice would show up and
        // no work leaks into the next case.
        runFrames(4);
        EXPECT_EQ(ran, std::vector<std::int64_t>{n + c.framesLater});
    }
}

TEST_F(AnimationHelperTest, AtTimeScaleZeroDelaysAndInterpolationsStandStillButFrameCountsGoOn) {
    std::vector<std::int64_t> delayed, counted;
    std::vector<float> values;
    bool lerpDone = false;
    // The scale is changed a frame before the calls, so the work starts with the clock already
    // standing still.
    Time::setTimeScale(0.0f);
    runFrames(1);
    const std::int64_t n = frame();
    AnimationHelper::playAfterDelay(host, 0.5f, record(delayed));
    AnimationHelper::playAfterFrames(host, 2, record(counted));
    AnimationHelper::lerpMe(
        host, 1.0f, [&](float v) { values.push_back(v); }, [&] { lerpDone = true; });
    runFrames(5);
    EXPECT_TRUE(delayed.empty());
    EXPECT_EQ(counted, std::vector<std::int64_t>{n + 2});
    // One value is sent inside the call and five in the frames after it, all at fraction 0 because
    // no time passes.
    EXPECT_EQ(values, std::vector<float>(6, 0.0f));
    EXPECT_FALSE(lerpDone);

    Time::setTimeScale(1.0f);
    runFrames(2);
    // Five frozen frames add nothing to the delay; the next two add 0.25 each and reach 0.5 in
    // frame n + 7.
    EXPECT_EQ(delayed, std::vector<std::int64_t>{n + 7});
}

TEST_F(AnimationHelperTest, PlayOnNextFrameRunsInTheNextFrameFromEveryPhase) {
    std::vector<std::int64_t> fromUpdate, fromRoutine, fromLate;
    std::int64_t called = 0;
    host->onUpdate = [&] {
        // Update runs each frame, so this guard keeps the scheduling to the first one.
        if (called != 0) return;
        called = frame();
        AnimationHelper::playOnNextFrame(host, record(fromUpdate));
        host->startRoutine(engine::makeRoutine([&]() -> engine::Routine {
            co_await engine::nextFrame();
            AnimationHelper::playOnNextFrame(host, record(fromRoutine));
        }));
    };
    host->onLateUpdate = [&] {
        // Limits the late call to the frame in which update made its own, so both start from the
        // same frame number.
        if (frame() != called) return;
        AnimationHelper::playOnNextFrame(host, record(fromLate));
    };
    runFrames(4);
    // Scheduling before or after the routine step of a frame makes no difference: neither callback
    // may run in the calling frame.
    EXPECT_EQ(fromUpdate, std::vector<std::int64_t>{called + 1});
    EXPECT_EQ(fromLate, std::vector<std::int64_t>{called + 1});
    // The routine resumed in called + 1 and scheduled from that routine step.
    EXPECT_EQ(fromRoutine, std::vector<std::int64_t>{called + 2});
}

TEST_F(AnimationHelperTest, AChainOfNextFrameCallsAdvancesOneLinkPerFrame) {
    std::vector<std::int64_t> links;
    // Each link schedules its successor from inside a routine step. If a new routine could finish
    // in that same step, several links would share a frame number.
    std::function<void()> link = [&] {
        links.push_back(currentFrame());
        if (links.size() < 5) AnimationHelper::playOnNextFrame(host, link);
    };
    const std::int64_t n = frame();
    AnimationHelper::playOnNextFrame(host, link);
    // Eight frames for five links leave room to notice a sixth.
    runFrames(8);
    EXPECT_EQ(links, (std::vector<std::int64_t>{n + 1, n + 2, n + 3, n + 4, n + 5}));
}

TEST_F(AnimationHelperTest, PlayAfterFramesCountsFrames) {
    struct Case {
        int count;
        int framesLater;  // 0: inside the call
    };
    // Counts of 0 and below run inside the call, but unlike short delays they pass through
    // startRoutine and so return a handle.
    const Case cases[] = {{-3, 0}, {0, 0}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::int64_t> ran;
        const std::int64_t n = frame();
        engine::RoutineHandle handle = AnimationHelper::playAfterFrames(host, c.count, record(ran));
        if (c.framesLater == 0) {
            EXPECT_EQ(ran, std::vector<std::int64_t>{n});
            EXPECT_FALSE(handle.isNone());  // the handle of a routine that already ended
            EXPECT_FALSE(handle.isRunning());
            continue;
        }
        EXPECT_TRUE(ran.empty());
        runFrames(5);
        EXPECT_EQ(ran, std::vector<std::int64_t>{n + c.framesLater});
    }
}

TEST_F(AnimationHelperTest, FrameCallbacksOnAHostUnderAnInactiveParentDoNothing) {
    // The host's own flag stays on; the check has to look at the whole hierarchy.
    host->transform()->parent()->gameObject()->setActive(false);
    std::vector<std::int64_t> ran;
    engine::ConsoleCapture capture;
    EXPECT_TRUE(AnimationHelper::playOnNextFrame(host, record(ran)).isNone());
    // Even a count of 0, which would otherwise run at once, is dropped, because activity is tested
    // first.
    EXPECT_TRUE(AnimationHelper::playAfterFrames(host, 0, record(ran)).isNone());
    EXPECT_TRUE(AnimationHelper::playAfterFrames(host, 2, record(ran)).isNone());
    // Waking the parent must not revive requests that were refused while it was inactive.
    host->transform()->parent()->gameObject()->setActive(true);
    runFrames(3);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AnimationHelperTest, PendingWorkEndsWithItsHostObjectButNotWithTheDisabledComponent) {
    std::vector<std::int64_t> keptDelay, keptFrame, lostDelay, lostFrame;
    bool keptLerp = false, lostLerp = false;
    // A second host with the same three kinds of work, so that disabling a component and
    // deactivating an object are compared over the same frames.
    Probe* other = createObject("Other")->addComponent<Probe>();

    AnimationHelper::playAfterDelay(host, 0.5f, record(keptDelay));
    AnimationHelper::playOnNextFrame(host, record(keptFrame));
    AnimationHelper::lerpMe(
        host, 0.25f, [](float) {}, [&] { keptLerp = true; });
    AnimationHelper::playAfterDelay(other, 0.5f, record(lostDelay));
    AnimationHelper::playOnNextFrame(other, record(lostFrame));
    AnimationHelper::lerpMe(
        other, 0.25f, [](float) {}, [&] { lostLerp = true; });

    // All work is already pending here. Disabling the component leaves its routines running, while
    // deactivating the object ends them.
    host->setEnabled(false);
    other->gameObject()->setActive(false);
    runFrames(4);
    // Switching the object on again shows that its work was ended and not merely paused.
    other->gameObject()->setActive(true);
    runFrames(4);
    EXPECT_EQ(keptDelay.size(), 1u);
    EXPECT_EQ(keptFrame.size(), 1u);
    EXPECT_TRUE(keptLerp);
    EXPECT_TRUE(lostDelay.empty());
    EXPECT_TRUE(lostFrame.empty());
    EXPECT_FALSE(lostLerp);

    // A destroyed host drops its work too.
    std::vector<std::int64_t> afterDestroy;
    // The object is active again by now, so this work does start, and its loss comes from the
    // destruction alone.
    AnimationHelper::playAfterFrames(other, 2, record(afterDestroy));
    // This destroys the component and not its object, which is enough to end the routine.
    engine::destroy(other);
    runFrames(3);
    EXPECT_TRUE(afterDestroy.empty());
}

// The values an interpolation sends, with the frame of each, and its completion frame.
struct LerpTrace {
    std::vector<std::pair<std::int64_t, float>> values;
    // Stays empty until the completion runs, so a test can tell an unfinished interpolation from a
    // finished one.
    std::optional<std::int64_t> completed;
    AnimationHelper::LerpAction action() {
        // Captures this trace by address, so the trace must stay in place for as long as the
        // routine can send values.
        return [this](float v) { values.emplace_back(currentFrame(), v); };
    }
    AnimationHelper::Callback completion() {
        return [this] { completed = currentFrame(); };
    }
};

TEST_F(AnimationHelperTest, LerpOfZeroTimeSendsTheEndValueAndCompletesInsideTheCall) {
    LerpTrace trace;
    const std::int64_t n = frame();
    AnimationHelper::lerpMe(host, 0.0f, trace.action(), trace.completion());
    // Exactly one value: the usual start value at fraction 0 is not sent first.
    ASSERT_EQ(trace.values.size(), 1u);
    EXPECT_EQ(trace.values[0].first, n);
    EXPECT_FLOAT_EQ(trace.values[0].second, 1.0f);
    EXPECT_EQ(trace.completed, n);
}

TEST_F(AnimationHelperTest, LerpSendsOneValuePerFramePastFractionOneThenCompletes) {
    // Steps of 0.4 never land on fraction 1: they give 0, 0.4, 0.8 and 1.2, and the curve holds
    // its end value for the last one.
    harness().setStep(0.4);
    runFrames(1);
    LerpTrace trace;
    const std::int64_t n = frame();
    AnimationHelper::lerpMe(host, 1.0f, trace.action());  // this form uses the linear curve
    // Both interpolations write to the same trace and have to agree in every frame, which shows
    // that the short form is linear too.
    AnimationHelper::lerpMe(host, 1.0f, trace.action(), trace.completion(), helper->linear);
    runFrames(6);
    const engine::AnimationCurve& curve = helper->linear;
    const std::vector<std::pair<std::int64_t, float>> once = {{n, curve.evaluate(0.0f)},
                                                              {n + 1, curve.evaluate(0.4f)},
                                                              {n + 2, curve.evaluate(0.8f)},
                                                              {n + 3, 1.0f}};
    // Four values from each of the two interpolations.
    ASSERT_EQ(trace.values.size(), 8u);
    for (std::size_t i = 0; i < once.size(); ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            // The two take turns within a frame, so entries 2 * i and 2 * i + 1 belong to the same
            // step.
            EXPECT_EQ(trace.values[2 * i + k].first, once[i].first);
            EXPECT_NEAR(trace.values[2 * i + k].second, once[i].second, 1e-5);
        }
    }
    // Comes from the second call alone, one frame after the value at 1.2.
    EXPECT_EQ(trace.completed, n + 4);
}

// Steps of 0.25 reach fraction 1 exactly in frame n + 4. That does not end the loop, which runs
// until a fraction above 1 has been sent.
TEST_F(AnimationHelperTest, AFractionOfExactlyOneIsFollowedByOneMoreValue) {
    LerpTrace trace;
    const std::int64_t n = frame();
    AnimationHelper::lerpMe(host, 1.0f, trace.action(), trace.completion());
    runFrames(8);
    ASSERT_EQ(trace.values.size(), 6u);  // fractions 0, 0.25, 0.5, 0.75, 1, 1.25
    EXPECT_EQ(trace.values.back().first, n + 5);
    EXPECT_EQ(trace.completed, n + 6);
}

// Elapsed time divided by -1 is 0 or less, so the fraction cannot pass 1 and the curve stays at
// its first key. Ten frames add ten values to the one sent in the call.
TEST_F(AnimationHelperTest, NegativeTimeSendsTheStartValueForeverAndNeverCompletes) {
    LerpTrace trace;
    AnimationHelper::lerpMe(host, -1.0f, trace.action(), trace.completion());
    runFrames(10);
    EXPECT_EQ(trace.values.size(), 11u);
    for (const auto& v : trace.values) EXPECT_FLOAT_EQ(v.second, 0.0f);
    EXPECT_FALSE(trace.completed);
}

TEST_F(AnimationHelperTest, EachLerpFormUsesItsCurve) {
    const engine::AnimationCurve& eio = helper->easeInEaseOut;
    const engine::AnimationCurve& lin = helper->linear;
    struct Case {
        const char* form;
        std::function<void(LerpTrace&)> start;
        // Points into the helper's own curves, so the helper must live as long as the table is
        // used.
        const engine::AnimationCurve* curve;
    };
    const std::vector<Case> cases = {
        {"time, action", [](LerpTrace& t) { AnimationHelper::lerpMe(1.0f, t.action()); }, &eio},
        {"time, action, completion",
         [](LerpTrace& t) { AnimationHelper::lerpMe(1.0f, t.action(), t.completion()); }, &eio},
        {"script, time, action",
         [this](LerpTrace& t) { AnimationHelper::lerpMe(host, 1.0f, t.action()); }, &lin},
        {"script, time, action, completion",
         [this](LerpTrace& t) { AnimationHelper::lerpMe(host, 1.0f, t.action(), t.completion()); },
         &eio},
        {"script, time, shape, action, completion",
         [this](LerpTrace& t) {
             AnimationHelper::lerpMe(host, 1.0f, helper->easeIn, t.action(), t.completion());
         },
         &helper->easeIn},
        {"script, time, action, completion, shape",
         [this](LerpTrace& t) {
             // The null pointer becomes an empty completion, which the routine skips.
             AnimationHelper::lerpMe(host, 1.0f, t.action(), nullptr, helper->easeOut);
         },
         &helper->easeOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        LerpTrace trace;
        c.start(trace);
        runFrames(1);
        ASSERT_EQ(trace.values.size(), 2u);
        // The second value is taken at fraction 0.25, where the four built-in curves all differ
        // (0.2299, 0.1563, 0.1194 and 0.2667), so this one sample identifies the curve.
        EXPECT_FLOAT_EQ(trace.values[1].second, c.curve->evaluate(0.25f));
        // Seven frames in all let an interpolation of one second send its value at 1.25 and
        // complete before the trace it writes to goes out of scope.
        runFrames(6);
    }
}

TEST_F(AnimationHelperTest, LerpFallsBackToTheHelperWhenItsHostCannotRunIt) {
    struct Case {
        const char* why;
        // Empty for the case in which no script is passed at all.
        std::function<void(Probe*)> spoil;  // before the call
    };
    const std::vector<Case> cases = {
        {"missing", nullptr},
        {"disabled", [](Probe* p) { p->setEnabled(false); }},
        {"inactive", [](Probe* p) { p->transform()->parent()->gameObject()->setActive(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GameObject* parent = createObject("P");
        Probe* script = createObject("S", parent)->addComponent<Probe>();
        if (c.spoil) c.spoil(script);
        LerpTrace trace;
        AnimationHelper::lerpMe(c.spoil ? script : nullptr, 0.5f, trace.action(),
                                trace.completion());
        // The script's object going away does not matter: the helper hosts the routine.
        parent->setActive(false);
        // Fractions 0, 0.5, 1 and 1.5 fall in the call and the next three frames, so the
        // completion comes in the fourth.
        runFrames(4);
        EXPECT_TRUE(trace.completed.has_value());
    }
    // ...and the helper's own object going inactive ends it.
    LerpTrace trace;
    AnimationHelper::lerpMe(nullptr, 0.5f, trace.action(), trace.completion());
    // The interpolation is already running on the helper, so its first value has been sent; what
    // must not arrive is the completion.
    helper->gameObject()->setActive(false);
    runFrames(4);
    EXPECT_FALSE(trace.completed.has_value());
}

TEST_F(AnimationHelperTest, WithoutAHelperOnlyFormsThatNeedNoneStart) {
    // The immediate form removes the helper before the next call, without waiting for a frame to
    // end.
    engine::destroyImmediate(helper->gameObject());
    // The message about the absent helper is looked for below, so logging has to be on first.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    LerpTrace needsHelper, given;
    EXPECT_TRUE(AnimationHelper::lerpMe(0.5f, needsHelper.action()).isNone());
    // The host could run this one, but the form takes its curve from the helper and so returns no
    // handle.
    EXPECT_TRUE(AnimationHelper::lerpMe(host, 0.5f, needsHelper.action()).isNone());
    EXPECT_TRUE(capture.contains("Could not locate a AnimationHelper. Add one to the scene."));

    // A curve made by the test removes the last need for the helper, provided that the host itself
    // can run the routine.
    const engine::AnimationCurve straight = engine::AnimationCurve::linear(0, 0, 1, 1);
    EXPECT_FALSE(
        AnimationHelper::lerpMe(host, 0.5f, straight, given.action(), given.completion()).isNone());
    runFrames(4);
    EXPECT_TRUE(needsHelper.values.empty());
    EXPECT_TRUE(given.completed.has_value());
    // Undoes the change to the shared level for the tests that follow.
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

TEST(AnimationHelperMath, LerpNoClampExtrapolates) {
    // A factor beyond 1 overshoots the end, (3 - 1) * 1.5 + 1 = 4, and a negative one falls short
    // of the start, 2 * -0.5 + 1 = 0.
    EXPECT_FLOAT_EQ(AnimationHelper::lerpNoClamp(1.0f, 3.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(AnimationHelper::lerpNoClamp(1.0f, 3.0f, -0.5f), 0.0f);
    const engine::Vector3 v =
        AnimationHelper::lerpNoClamp(engine::Vector3(0, 1, 2), engine::Vector3(2, 1, 0), 2.0f);
    // Each component moves on its own line: x doubles its way to 4, y has equal ends and stays at
    // 1, and z runs through 0 to -2.
    EXPECT_FLOAT_EQ(v.x, 4.0f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(v.z, -2.0f);
}

TEST(ConsoleTextTest, WrapsTextInEachColourTag) {
    struct Case {
        // A plain function pointer lets one loop cover all the wrappers in the table.
        std::string (*wrap)(std::string_view);
        const char* open;
    };
    const Case cases[] = {
        {&ConsoleText::grey, "<color=grey>"},       {&ConsoleText::pink, "<color=#FF66FF>"},
        {&ConsoleText::magenta, "<color=magenta>"}, {&ConsoleText::white, "<color=white>"},
        {&ConsoleText::blue, "<color=#66CCFF>"},    {&ConsoleText::green, "<color=green>"},
        {&ConsoleText::yellow, "<color=yellow>"},   {&ConsoleText::red, "<color=red>"},
    };
    // The closing tag is the same for all colours, so the table lists just the opening ones.
    for (const auto& c : cases) EXPECT_EQ(c.wrap("hi"), std::string(c.open) + "hi</color>");
}

}  // namespace
