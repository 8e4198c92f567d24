/*
 * Pins down conversion, HSV and arithmetic behaviour of Color and Color32 through tables of inputs
 * and expected results. Byte conversions are checked in both directions, HSV values are fed back
 * into the inverse conversion, and the remaining checks cover operators and interpolation. Each
 * test builds its own values, so the tests can run in any order.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(Color, FloatsToBytesClampAndRoundToNearest) {
    struct Case {
        float in;
        std::uint8_t expected;
    };
    // Scaling by 255 decides the edge cases: 0.5 gives 127.5 and becomes 128, 0.0019 gives 0.48
    // and becomes 0, 0.002 gives 0.51 and becomes 1. Not-a-number must land on 0.
    const Case cases[] = {{0.0f, 0},  {1.0f, 255},   {0.5f, 128},  {0.2f, 51},  {1.2f, 255},
                          {-0.1f, 0}, {0.999f, 255}, {0.0019f, 0}, {0.002f, 1}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        Color32 b = Color(c.in, c.in, c.in, c.in);
        EXPECT_EQ(b.r, c.expected) << c.in;
        EXPECT_EQ(b.a, c.expected) << c.in;
    }
    Color32 mixed = Color(1.0f, 0.0f, 0.25f, 0.75f);
    EXPECT_EQ(mixed, Color32(255, 0, 64, 191));
}

TEST(Color, BytesToFloatsAndBackAreLossless) {
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<std::uint8_t>(i);
        // The second channel runs backwards, so swapped channels would show up as a mismatch.
        Color32 original(v, static_cast<std::uint8_t>(255 - i), v, 255);
        Color c = original;
        EXPECT_FLOAT_EQ(c.r, i / 255.0f);
        EXPECT_EQ(Color32(c), original);
    }
}

TEST(Color, HSVConversions) {
    struct Case {
        Color rgb;
        float h, s, v;
    };
    // For (0.2, 0.4, 0.3) the largest channel is green and the spread is 0.2, so hue is (2 + 0.1 /
    // 0.2) / 6 = 0.41666667 and saturation 0.2 / 0.4 = 0.5. Greys have no hue and expect 0.
    const Case cases[] = {
        {Color::red, 0.0f, 1.0f, 1.0f},
        {Color::green, 1.0f / 3.0f, 1.0f, 1.0f},
        {Color::blue, 2.0f / 3.0f, 1.0f, 1.0f},
        {Color::magenta, 5.0f / 6.0f, 1.0f, 1.0f},
        {Color(0.5f, 0.25f, 0.25f), 0.0f, 0.5f, 0.5f},
        {Color(0.2f, 0.4f, 0.3f), 0.41666667f, 0.5f, 0.4f},
        {Color::gray, 0.0f, 0.0f, 0.5f},
        {Color::black, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the expected range, exposes an output that was never written.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        Color back = Color::HSVToRGB(h, s, v);
        EXPECT_EQ(back, Color(c.rgb.r, c.rgb.g, c.rgb.b, 1.0f));
    }
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1.0f, 1.0f), Color::red);  // hue wraps
    // A value above 1 passes through by default; the false argument on the next check limits the
    // result to 1.
    EXPECT_EQ(Color::HSVToRGB(0.5f, 1.0f, 2.0f), Color(0, 2, 2));
    EXPECT_EQ(Color::HSVToRGB(0.5f, 1.0f, 2.0f, false), Color::cyan);
}

TEST(Color, ArithmeticLerpAndGrayscale) {
    EXPECT_EQ(Color::lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::lerp(Color::black, Color::white, 4.0f), Color::white);
    EXPECT_EQ(Color::lerpUnclamped(Color::clear, Color(0.5f, 0.5f, 0.5f, 0.5f), 2.0f),
              Color::white);
    EXPECT_EQ(Color::red * Color(0.5f, 1, 1, 0.5f), Color(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Sums are not clamped: the two opaque alphas add up to 2.
    EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::green.grayscale(), 0.587f);
    // Equality has a tolerance: a difference of about 5e-6 passes, 1e-4 does not.
    EXPECT_TRUE(Color(1, 1, 1, 1) == Color(1, 1, 1, 1.000005f));
    EXPECT_FALSE(Color(1, 1, 1, 1) == Color(1, 1, 1, 1.0001f));
    // Byte interpolation drops the fraction, so 127.5 becomes 127, whereas the float conversion
    // above rounds it to 128.
    EXPECT_EQ(Color32::lerp(Color32(0, 0, 0, 0), Color32(200, 100, 255, 255), 0.5f),
              Color32(100, 50, 127, 127));
}

}  // namespace
}  // namespace engine
