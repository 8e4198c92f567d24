#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_log.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

constexpr float k = 0.7853982f;  // pi / 4 in single precision

TEST(AnimationCurve, TwoKeyCurvesMatchHandComputedHermiteValues) {
    // Keys at (0, 0) and (1, 1) with the given slopes; the values at 0.25, 0.5 and 0.75
    // come from the cubic each pair of slopes gives.
    struct Case {
        const char* name;
        float out0, in1;
        float at25, at50, at75;
    };
    const Case cases[] = {
        {"gentle S", k, k, 0.2299f, 0.5f, 0.7701f},   {"flat ends", 0, 0, 0.15625f, 0.5f, 0.84375f},
        {"ease in", 0, k, 0.1194f, 0.4018f, 0.7333f}, {"ease out", k, 0, 0.2667f, 0.5982f, 0.8806f},
        {"straight", 1, 1, 0.25f, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        AnimationCurve curve({Keyframe(0, 0, 0, c.out0), Keyframe(1, 1, c.in1, 0)});
        EXPECT_NEAR(curve.evaluate(0.25f), c.at25, 1e-4f) << c.name;
        EXPECT_NEAR(curve.evaluate(0.5f), c.at50, 1e-4f) << c.name;
        EXPECT_NEAR(curve.evaluate(0.75f), c.at75, 1e-4f) << c.name;
        EXPECT_EQ(curve.evaluate(0), 0.0f) << c.name;
        EXPECT_EQ(curve.evaluate(1), 1.0f) << c.name;
        // Outside the keys the end values hold.
        EXPECT_EQ(curve.evaluate(-3), 0.0f) << c.name;
        EXPECT_EQ(curve.evaluate(1.5f), 1.0f) << c.name;
    }
}

TEST(AnimationCurve, SegmentUsesLeftOutSlopeAndRightInSlopeOverItsSpan) {
    // Span 2: slopes are scaled by the span. The unused slopes (left in, right out) are
    // wild so that mixing them up shows.
    AnimationCurve curve({Keyframe(0, 0, 100, 2), Keyframe(2, 4, -1, -100)});
    // s = 0.5: 0.125 * (2 * 2) + 0.5 * 4 - 0.125 * (-1 * 2) = 2.75
    EXPECT_NEAR(curve.evaluate(1.0f), 2.75f, 1e-5f);
    // s = 0.25: h10 = 0.140625, h01 = 0.15625, h11 = -0.046875
    EXPECT_NEAR(curve.evaluate(0.5f), 0.140625f * 4 + 0.15625f * 4 + 0.046875f * 2, 1e-5f);
}

TEST(AnimationCurve, FindsTheRightSegmentAmongSeveralKeys) {
    AnimationCurve curve({Keyframe(2, 10), Keyframe(0, 0), Keyframe(1, 5), Keyframe(4, -2)});
    ASSERT_EQ(curve.keyCount(), 4);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
    EXPECT_EQ(curve.keys()[3].time, 4.0f);
    EXPECT_EQ(curve.evaluate(1), 5.0f);
    EXPECT_EQ(curve.evaluate(2), 10.0f);
    EXPECT_NEAR(curve.evaluate(1.5f), 7.5f, 1e-5f);  // flat keys: 3s^2 - 2s^3 = 0.5
    EXPECT_NEAR(curve.evaluate(3), 4.0f, 1e-5f);     // halfway from 10 to -2
    EXPECT_EQ(curve.evaluate(100), -2.0f);
}

TEST(AnimationCurve, InfiniteSlopeMakesAStep) {
    AnimationCurve curve({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 3)});
    EXPECT_EQ(curve.evaluate(0.5f), 1.0f);
    EXPECT_EQ(curve.evaluate(0.999f), 1.0f);
    EXPECT_EQ(curve.evaluate(1.0f), 3.0f);
    AnimationCurve inStep({Keyframe(0, 1), Keyframe(1, 3, Mathf::NegativeInfinity, 0)});
    EXPECT_EQ(inStep.evaluate(0.7f), 1.0f);
}

TEST(AnimationCurve, WrapModes) {
    // A straight line from (1, 2) to (3, 6): value = 2 t.
    struct Case {
        WrapMode mode;
        float time, expected;
    };
    const Case cases[] = {
        {WrapMode::Clamp, 0, 2},         {WrapMode::Clamp, 5, 6},
        {WrapMode::ClampForever, -9, 2}, {WrapMode::ClampForever, 9, 6},
        {WrapMode::Loop, 3.5f, 3},       {WrapMode::Loop, 5, 2},
        {WrapMode::Loop, 0.5f, 5},       {WrapMode::Loop, -1, 2},
        {WrapMode::PingPong, 3.5f, 5},   {WrapMode::PingPong, 5, 2},
        {WrapMode::PingPong, 0.5f, 3},   {WrapMode::PingPong, 6, 4},
    };
    for (const Case& c : cases) {
        AnimationCurve curve = AnimationCurve::linear(1, 2, 3, 6);
        curve.preWrapMode = c.mode;
        curve.postWrapMode = c.mode;
        EXPECT_NEAR(curve.evaluate(c.time), c.expected, 1e-4f)
            << "mode " << static_cast<int>(c.mode) << " at " << c.time;
    }
    // Pre and post modes are separate.
    AnimationCurve mixed = AnimationCurve::linear(0, 0, 1, 1);
    mixed.postWrapMode = WrapMode::Loop;
    EXPECT_EQ(mixed.evaluate(-0.5f), 0.0f);
    EXPECT_NEAR(mixed.evaluate(1.25f), 0.25f, 1e-5f);
    // Non-finite times give an end value, never a read past the keys.
    EXPECT_EQ(mixed.evaluate(std::nanf("")), 0.0f);
    float far = mixed.evaluate(Mathf::Infinity);
    EXPECT_TRUE(far >= 0.0f && far <= 1.0f);
}

TEST(AnimationCurve, FactoriesAndSmallCurves) {
    EXPECT_EQ(AnimationCurve().evaluate(3), 0.0f);
    AnimationCurve single({Keyframe(2, 7)});
    EXPECT_EQ(single.evaluate(-5), 7.0f);
    EXPECT_EQ(single.evaluate(50), 7.0f);

    AnimationCurve line = AnimationCurve::linear(0, 1, 2, 5);
    EXPECT_NEAR(line.evaluate(0.5f), 2.0f, 1e-5f);
    EXPECT_EQ(line.keys()[0].outTangent, 2.0f);
    EXPECT_EQ(line.keys()[1].inTangent, 2.0f);
    AnimationCurve ease = AnimationCurve::easeInOut(0, 0, 2, 10);
    EXPECT_NEAR(ease.evaluate(0.5f), 1.5625f, 1e-5f);
    AnimationCurve flat = AnimationCurve::constant(0, 3, 4);
    EXPECT_EQ(flat.evaluate(1.7f), 4.0f);
    AnimationCurve degenerate = AnimationCurve::linear(1, 2, 1, 9);
    EXPECT_EQ(degenerate.keyCount(), 1);
    EXPECT_EQ(degenerate.evaluate(1), 2.0f);
}

TEST(AnimationCurve, KeyEditing) {
    AnimationCurve curve;
    EXPECT_EQ(curve.addKey(1, 10), 0);
    EXPECT_EQ(curve.addKey(Keyframe(0, 0)), 0);
    EXPECT_EQ(curve.addKey(Keyframe(2, 20)), 2);
    EXPECT_EQ(curve.addKey(Keyframe(1, 99)), -1);  // a key already sits at 1
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[1].value, 10.0f);

    // Moving re-sorts and answers the new place.
    EXPECT_EQ(curve.moveKey(0, Keyframe(3, 30)), 2);
    EXPECT_EQ(curve.keys()[0].time, 1.0f);
    EXPECT_EQ(curve.keys()[2].time, 3.0f);
    // Onto an occupied time: the key keeps its old time but takes the new value.
    EXPECT_EQ(curve.moveKey(2, Keyframe(1, 31)), 2);
    EXPECT_EQ(curve.keys()[2].time, 3.0f);
    EXPECT_EQ(curve.keys()[2].value, 31.0f);
    EXPECT_EQ(curve.keys()[0].value, 10.0f);

    curve.removeKey(1);
    EXPECT_EQ(curve.keyCount(), 2);
    EXPECT_EQ(curve.keys()[1].time, 3.0f);
}

TEST(AnimationCurve, BadKeyEditsAreReportedAndChangeNothing) {
    AnimationCurve curve({Keyframe(0, 0), Keyframe(1, 1)});
    MathLogCapture log;
    curve.removeKey(5);
    curve.removeKey(-1);
    EXPECT_EQ(curve.moveKey(2, Keyframe(0.5f, 3)), -1);
    EXPECT_EQ(curve.addKey(Keyframe(std::nanf(""), 3)), -1);
    EXPECT_EQ(curve.keyCount(), 2);
    EXPECT_TRUE(log.contains("removeKey: no key at index 5"));
    EXPECT_TRUE(log.contains("moveKey: no key at index 2"));
    EXPECT_EQ(log.lines().size(), 4u);
    // A move to a time that is not finite keeps the key (at its old time).
    EXPECT_EQ(curve.moveKey(1, Keyframe(Mathf::Infinity, 8)), 1);
    EXPECT_EQ(curve.keys()[1].time, 1.0f);
    EXPECT_EQ(curve.keys()[1].value, 8.0f);
}

}  // namespace
}  // namespace engine
