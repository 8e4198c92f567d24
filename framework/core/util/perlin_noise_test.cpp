/*
 * Checks the noise class through its public calls alone. Equal seeds must give equal values,
 * results must stay in 0..1 and move little over a small step, and octave count and falloff must
 * change the sum. Values are compared exactly wherever two calls should run the same arithmetic.
 */
#include "framework/core/util/perlin_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(PerlinNoiseTest, SeedDecidesTheValues) {
    PerlinNoise a(1), b(1), c(2);
    bool anyDifferent = false;
    for (int i = 0; i < 100; ++i) {
        const float x = i * 0.37f, y = i * 0.11f, z = i * 0.05f;
        EXPECT_EQ(a.noise(x, y, z), b.noise(x, y, z));
        anyDifferent = anyDifferent || a.noise(x, y, z) != c.noise(x, y, z);
    }
    EXPECT_TRUE(anyDifferent);
    const float before = c.noise(1.5f, 2.5f);
    // c goes to seed 1 and back to 2. Getting the earlier value again shows that a sample depends
    // on the current seed alone, not on the seeds used before it.
    c.noiseSeed(1);
    EXPECT_EQ(c.noise(1.5f, 2.5f), a.noise(1.5f, 2.5f));
    c.noiseSeed(2);
    EXPECT_EQ(c.noise(1.5f, 2.5f), before);
}

TEST(PerlinNoiseTest, BoundedSmoothAndMirrored) {
    PerlinNoise noise(42);
    float lowest = 1, highest = 0;
    for (int i = 0; i < 5000; ++i) {
        const float x = i * 0.031f;
        const float n = noise.noise(x, 0.5f * x);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        // Only x moves here, by 0.001, and the result may shift by at most 0.05.
        EXPECT_NEAR(noise.noise(x + 0.001f, 0.5f * x), n, 0.05f) << x;
        EXPECT_EQ(noise.noise(-x, -0.5f * x), n);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GT(highest - lowest, 0.3f);
    // Coordinates left out count as 0.
    EXPECT_EQ(noise.noise(2.25f), noise.noise(2.25f, 0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(noise.noise(3e38f, -3e38f, NAN)));
}

TEST(PerlinNoiseTest, DetailChangesOctavesAndFalloff) {
    PerlinNoise four(9), one(9), steep(9);
    one.noiseDetail(1);
    steep.noiseDetail(4, 0.9f);
    // One octave at amplitude 0.5 stays below 0.5; four octaves sum up to just under 1.
    float maxOne = 0;
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = i * 0.173f;
        maxOne = std::max(maxOne, one.noise(x));
        // Both have four octaves, so any difference comes from the falloff, 0.5 against 0.9.
        differs = differs || four.noise(x) != steep.noise(x);
    }
    EXPECT_LE(maxOne, 0.5f);
    EXPECT_TRUE(differs);
    PerlinNoise zero(9);
    zero.noiseDetail(0);  // at least one octave
    EXPECT_EQ(zero.noise(1.3f), one.noise(1.3f));
}

}  // namespace
