/*
 * Checks the noise against a known value and against its general properties: zeros on the lattice,
 * bounds, continuity and the 256-cell period, then the vector and angle forms.
 */
#include "framework/core/util/improved_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(ImprovedNoiseTest, MatchesTheReferenceValue) {
    // The value the reference implementation gives at this point.
    EXPECT_NEAR(ImprovedNoise::noise(3.14, 42, 7), 0.13691995878400012, 1e-15);
    // Looser, since 3.14f is not exactly 3.14 and the result is narrowed to float.
    EXPECT_NEAR(ImprovedNoise::noisef(3.14f, 42.0f, 7.0f), 0.1369f, 1e-3);
}

TEST(ImprovedNoiseTest, ZeroOnTheLatticeBoundedAndContinuous) {
    for (int i = -3; i <= 3; ++i) EXPECT_EQ(ImprovedNoise::noise(i, 2 * i, -i), 0.0);
    double lowest = 0, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = i * 0.0137 - 100, y = i * 0.0071, z = -i * 0.0093;
        const double n = ImprovedNoise::noise(x, y, z);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        // A step of 0.0001 may move the value by at most 0.001, so a jump at a cell border would
        // fail.
        EXPECT_NEAR(ImprovedNoise::noise(x + 1e-4, y, z), n, 1e-3);
    }
    EXPECT_GE(lowest, -1.0);
    EXPECT_LE(highest, 1.0);
    // Rules out a function that stays near zero and would pass the bounds above.
    EXPECT_LT(lowest, -0.4);
    EXPECT_GT(highest, 0.4);
    // Repeats every 256 cells, also for negative and huge coordinates.
    EXPECT_NEAR(ImprovedNoise::noise(-0.3, 0.2, 0.7), ImprovedNoise::noise(255.7, 0.2, 0.7), 1e-9);
    EXPECT_TRUE(std::isfinite(ImprovedNoise::noise(1e300, -1e300, 0.5)));
    EXPECT_EQ(ImprovedNoise::noise(NAN, 0, 0), 0.0);
}

TEST(ImprovedNoiseTest, VectorAndAngleForms) {
    const engine::Vector3 v = ImprovedNoise::noisev(0.3f, 0.6f, 0.9f);
    EXPECT_FLOAT_EQ(v.x, ImprovedNoise::noisef(0.3f, 0.6f, 0.9f));
    EXPECT_NE(v.x, v.y);
    EXPECT_NE(v.y, v.z);
    const engine::Vector2 d = ImprovedNoise::noiseAngle(0.3f, 0.6f, 0.9f);
    EXPECT_NEAR(d.x * d.x + d.y * d.y, 1.0f, 1e-5);
}

}  // namespace
