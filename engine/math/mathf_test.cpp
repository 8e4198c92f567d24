/*
 * Checks the scalar helpers against hand-worked tables and, for the damping and noise functions,
 * against properties such as monotonic approach, bounded speed and limited range. Damping tests
 * simulate many frames, passing the same velocity variable back in on each step because that is
 * where the function keeps its state. Exact comparison is used where the result should be exact,
 * and a tolerance where rounding builds up.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

TEST(Mathf, DeltaAngleIsShortestAndInHalfOpenRange) {
    struct Case {
        float current, target, expected;
    };
    // Half a turn comes out as +180 in both directions, since only deltas above 180 have 360 taken
    // off: 181 becomes -179. From -720 to 30 the difference of 750 wraps to 30.
    const Case cases[] = {
        {0, 180, 180},   {0, -180, 180}, {180, 0, 180},  {0, 540, 180},
        {0, 181, -179},  {0, 179, 179},  {10, 350, -20}, {350, 10, 20},
        {170, -170, 20}, {-720, 30, 30}, {0, 360, 0},    {45, 45, 0},
    };
    for (const Case& c : cases) {
        float d = Mathf::deltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " -> " << c.target;
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(Mathf, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Mathf::repeat(7.5f, 3.0f), 1.5f);
    // floor(-0.5 / 3) is -1, so one length is added and the result is 2.5; a plain remainder would
    // stay negative.
    EXPECT_FLOAT_EQ(Mathf::repeat(-0.5f, 3.0f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::repeat(6.0f, 3.0f), 0.0f);
    // A tiny negative value must not come back as the length itself.
    float tiny = Mathf::repeat(-1e-8f, 360.0f);
    // In float, -1e-8 + 360 rounds to exactly 360, which repeat then turns into 0.
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 360.0f);
    EXPECT_EQ(Mathf::repeat(5.0f, 0.0f), 0.0f);
    // Infinity minus infinity yields not-a-number, which repeat maps to 0.
    EXPECT_EQ(Mathf::repeat(Mathf::Infinity, 2.0f), 0.0f);

    struct Case {
        float t, length, expected;
    };
    // For t = 4 and length 3, wrapping at 6 leaves 4, and 3 - |4 - 3| = 2. For t = -1 it wraps to
    // 5, giving 3 - 2 = 1.
    const Case cases[] = {{0, 3, 0},  {1.5f, 3, 1.5f},    {3, 3, 3},
                          {4, 3, 2},  {6, 3, 0},          {7, 3, 1},
                          {-1, 3, 1}, {0.6f, 1.2f, 0.6f}, {2.0f, 1.2f, 0.4f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::pingPong(c.t, c.length), c.expected, 1e-5f) << c.t << " / " << c.length;
    }
}

TEST(Mathf, RoundHalvesGoToEvenNeighbour) {
    struct Case {
        float in;
        int expected;
    };
    // A half is redone as twice the rounded half: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
    // round(1.75) = 4. The last entry is a whole number that float still holds exactly, so it must
    // come back unchanged.
    const Case cases[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},           {3.5f, 4},
                          {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},         {2.4f, 2},
                          {2.6f, 3},  {-2.6f, -3}, {1e7f + 1, 10000001}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::roundToInt(c.in), c.expected) << c.in;
        EXPECT_EQ(Mathf::round(c.in), static_cast<float>(c.expected)) << c.in;
    }
}

TEST(Mathf, ToIntConversionsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Mathf::roundToInt(std::nanf("")), 0);
    // Casting a float beyond the int range is undefined behaviour in C++, so the limits are tested
    // before the cast.
    EXPECT_EQ(Mathf::roundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::floorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::ceilToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::floorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::ceilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::ceilToInt(1.01f), 2);
}

TEST(Mathf, SignOfZeroIsOne) {
    EXPECT_EQ(Mathf::sign(0.0f), 1.0f);
    // Negative zero compares equal to zero and so counts as positive.
    EXPECT_EQ(Mathf::sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::sign(-1e-30f), -1.0f);
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::approximately(1.0f, 1.00001f));
    // The tolerance here is 1e-6 * 1e6 = 1, wider than the gap of 0.5.
    EXPECT_TRUE(Mathf::approximately(1e6f, 1e6f + 0.5f));  // relative tolerance
    // The comparison is a strict less-than, so two zeros pass only thanks to the absolute floor.
    EXPECT_TRUE(Mathf::approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Mathf::approximately(360.0f, 360.0f - 1e-4f));
}

TEST(Mathf, InterpolationClampsAndInverseLerpHandlesEqualEnds) {
    EXPECT_EQ(Mathf::clamp(1.5f, 0, 1), 1.0f);
    // Converted to int, this value would collapse to 0.
    EXPECT_EQ(Mathf::clamp(0.25f, 0, 1), 0.25f);
    EXPECT_EQ(Mathf::clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::clamp(-7, 0, 5), 0);
    EXPECT_EQ(Mathf::clamp01(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::lerp(2, 4, 3.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::lerp(2, 4, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::lerpUnclamped(2, 4, 3.0f), 8.0f);
    EXPECT_FLOAT_EQ(Mathf::inverseLerp(2, 4, 3.5f), 0.75f);
    // Reversed ends work too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::inverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::inverseLerp(2, 4, 9.0f), 1.0f);
    EXPECT_EQ(Mathf::inverseLerp(3, 3, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::smoothStep(0, 10, 0.5f), 5.0f);
    // The eased factor is 3 * 0.0625 - 2 * 0.015625 = 0.15625, scaled by 10.
    EXPECT_FLOAT_EQ(Mathf::smoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::smoothStep(0, 10, 2.0f), 10.0f);
}

TEST(Mathf, AnglesInterpolateAcrossTheWrap) {
    // The result is not wrapped back: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(Mathf::lerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::lerpAngle(10, 350, 0.25f), 5.0f, 1e-4f);
    EXPECT_NEAR(Mathf::moveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // The remaining 15 degrees fit in the step, so the target itself is returned, 10 and not 370.
    EXPECT_NEAR(Mathf::moveTowardsAngle(355, 10, 30), 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::moveTowards(1, 10, 4), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::moveTowards(1, 2, 4), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::moveTowards(1, -10, 4), -3.0f);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndKeepsItsSpeedLimit) {
    struct Case {
        float start, target, maxSpeed;
    };
    // The third case limits the speed: at 20 units a second, 100 units need at least 5 of the 10
    // simulated seconds.
    const Case cases[] = {{0, 10, Mathf::Infinity}, {10, -5, Mathf::Infinity}, {0, 100, 20}};
    for (const Case& c : cases) {
        float value = c.start;
        float velocity = 0;
        float previous = value;
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < 600; ++i) {
            value = Mathf::smoothDamp(value, c.target, velocity, 0.3f, c.maxSpeed, dt);
            // Moves monotonically towards the target and never past it.
            EXPECT_LE(std::fabs(c.target - value), std::fabs(c.target - previous) + 1e-5f);
            // With an infinite limit this bound is infinite as well, so only the third case puts
            // it to work.
            EXPECT_LE(std::fabs(value - previous), c.maxSpeed * dt * 1.0001f + 1e-5f);
            // Multiplying by the direction of travel makes the remaining distance positive for
            // rising and falling cases alike.
            EXPECT_GE(Mathf::sign(c.target - c.start) * (c.target - value), -1e-5f);
            previous = value;
        }
        EXPECT_NEAR(value, c.target, 1e-3f);
    }
}

TEST(Mathf, SmoothDampWithNoTimePassingChangesNothing) {
    // At rest on the target with a zero step (a paused game): no NaN velocity.
    float velocity = 0;
    EXPECT_EQ(Mathf::smoothDamp(5, 5, velocity, 0.2f, 0.0f), 5.0f);
    EXPECT_EQ(velocity, 0.0f);
    // A pause must keep the stored velocity, so that motion resumes at the same speed.
    velocity = 3;
    EXPECT_EQ(Mathf::smoothDamp(1, 5, velocity, 0.2f, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);
    float next = Mathf::smoothDamp(1, 5, velocity, 0.2f, 0.1f);
    EXPECT_TRUE(std::isfinite(next));
    EXPECT_GT(next, 1.0f);
}

TEST(Mathf, SmoothDampAngleTakesTheShortWayRound) {
    float angle = 350;
    float velocity = 0;
    // The result is kept apart from angle, so the loop below starts at 350 again, but with the
    // velocity this call left behind.
    float first = Mathf::smoothDampAngle(angle, 10, velocity, 0.2f, Mathf::Infinity, 0.02f);
    EXPECT_GT(first, 350.0f);  // heads up through 360, not down through 180
    for (int i = 0; i < 300; ++i) {
        angle = Mathf::smoothDampAngle(angle, 10, velocity, 0.2f, Mathf::Infinity, 0.02f);
    }
    // The angle settles near 370, so it is compared as a wrapped difference and not directly with
    // 10.
    EXPECT_NEAR(Mathf::deltaAngle(angle, 10), 0.0f, 1e-3f);
}

TEST(Mathf, PerlinNoiseIsDeterministicSmoothAndVaried) {
    float minimum = 1;
    float maximum = 0;
    for (int i = 0; i < 2000; ++i) {
        // x runs from -50 to about 296, covering negative cells and the wrap of the cell index at
        // 256.
        float x = i * 0.173f - 50.0f;
        float y = i * 0.091f + 3.0f;
        float n = Mathf::perlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        EXPECT_EQ(n, Mathf::perlinNoise(x, y));
        // A small step in x may change the value only slightly, also across cell borders.
        EXPECT_LT(std::fabs(Mathf::perlinNoise(x + 1e-3f, y) - n), 0.01f);
        minimum = std::fmin(minimum, n);
        maximum = std::fmax(maximum, n);
    }
    // Noise stuck in a narrow band around 0.5 would pass the range checks but fail these two.
    EXPECT_LT(minimum, 0.25f);
    EXPECT_GT(maximum, 0.75f);
    // At whole coordinates the one corner with any weight has a zero offset, so its dot product is
    // 0 and the midpoint remains.
    EXPECT_FLOAT_EQ(Mathf::perlinNoise(3, 7), 0.5f);
    // Large and non-finite coordinates stay in range.
    EXPECT_GE(Mathf::perlinNoise(-1e7f + 0.5f, 999.25f), 0.0f);
    EXPECT_EQ(Mathf::perlinNoise(std::nanf(""), 1), 0.5f);
    // Varies along one axis at a whole-number other coordinate (a noise track at y = 0).
    EXPECT_NE(Mathf::perlinNoise(12.3f, 0), Mathf::perlinNoise(12.7f, 0));
}

}  // namespace
}  // namespace engine
