/*
 * Checks the colour conversions, the blend and the text form against worked values. Two helpers
 * compare field by field within a tolerance and print a label, so a failure in a table loop names
 * its case. The round trip sends seeded random colours through both conversions, which ties the
 * two tables together.
 */
#include "framework/core/util/hsb_color.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"

namespace {

void expectHsb(const HSBColor& c, float h, float s, float b, float a, const char* label) {
    EXPECT_NEAR(c.h, h, 1e-6) << label;
    EXPECT_NEAR(c.s, s, 1e-6) << label;
    EXPECT_NEAR(c.b, b, 1e-6) << label;
    EXPECT_NEAR(c.a, a, 1e-6) << label;
}

// The channels get a wider tolerance than alpha, which ToColor passes through without arithmetic.
void expectColor(const engine::Color& c, float r, float g, float b, float a, const char* label) {
    EXPECT_NEAR(c.r, r, 1e-5) << label;
    EXPECT_NEAR(c.g, g, 1e-5) << label;
    EXPECT_NEAR(c.b, b, 1e-5) << label;
    EXPECT_NEAR(c.a, a, 1e-6) << label;
}

TEST(HSBColorTest, FromColor) {
    const struct {
        const char* label;
        engine::Color color;
        float h, s, b;
    } cases[] = {
        {"red", {1, 0, 0, 1}, 0, 1, 1},
        {"green", {0, 1, 0, 1}, 1.0f / 3, 1, 1},
        {"blue", {0, 0, 1, 1}, 2.0f / 3, 1, 1},
        {"grey", {0.4f, 0.4f, 0.4f, 1}, 0, 0, 0.4f},
        {"magenta-ish", {1, 0, 0.5f, 1}, 330.0f / 360, 1, 1},
        {"yellow", {1, 1, 0, 1}, 60.0f / 360, 1, 1},  // tie of red and green: green wins
        {"dim cyan", {0, 0.5f, 0.5f, 1}, 0.5f, 1, 0.5f},
        {"pastel", {1, 0.5f, 0.5f, 1}, 0, 0.5f, 1},
    };
    for (const auto& c : cases) {
        expectHsb(HSBColor::FromColor(c.color), c.h, c.s, c.b, 1, c.label);
        // GetHue answers in degrees, so the expected fraction is scaled by 360 and the tolerance
        // is widened with it.
        EXPECT_NEAR(HSBColor::GetHue(c.color.r, c.color.g, c.color.b), c.h * 360, 1e-3) << c.label;
    }
    // Goes through the explicit constructor, which hands over to FromColor.
    expectHsb(HSBColor(engine::Color(0, 0, 0, 0.3f)), 0, 0, 0, 0.3f, "black keeps alpha");
    // The largest channel is -1, so the early exit for a maximum of zero or less gives black.
    expectHsb(HSBColor::FromColor(engine::Color(-1, -2, -3, 1)), 0, 0, 0, 1, "below black");
}

TEST(HSBColorTest, ToColor) {
    const struct {
        const char* label;
        HSBColor hsb;
        engine::Color expected;
    } cases[] = {
        {"cyan", {0.5f, 1, 1}, {0, 1, 1, 1}},
        {"grey", {0.7f, 0, 0.25f}, {0.25f, 0.25f, 0.25f, 1}},
        {"red", {0.0f, 1, 1}, {1, 0, 0, 1}},
        {"red at 360", {1.0f, 1, 1}, {1, 0, 0, 1}},
        {"orange", {30.0f / 360, 1, 1}, {1, 0.5f, 0, 1}},
        {"sector 2", {90.0f / 360, 1, 1}, {0.5f, 1, 0, 1}},
        {"sector 4", {210.0f / 360, 1, 1}, {0, 0.5f, 1, 1}},
        {"sector 5", {270.0f / 360, 0.5f, 1, 0.2f}, {0.75f, 0.5f, 1, 0.2f}},
        {"beyond a turn", {1.5f, 1, 1}, {0, 0, 0, 1}},
        {"clamped", {0.0f, 1, 2}, {1, 0, 0, 1}},
    };
    // For sector 5 the hue is 270, d = 0.5 and min = 0.5, so red is 30 * 0.5 / 60 + 0.5 = 0.75 and
    // green stays at min.
    for (const auto& c : cases) {
        expectColor(c.hsb.ToColor(), c.expected.r, c.expected.g, c.expected.b, c.expected.a,
                    c.label);
    }
}

TEST(HSBColorTest, ConversionsRoundTrip) {
    engine::Random::seed(21);
    for (int i = 0; i < 500; ++i) {
        const engine::Color c(engine::Random::value(), engine::Random::value(),
                              engine::Random::value(), engine::Random::value());
        const engine::Color back = HSBColor::ToColor(HSBColor::FromColor(c));
        expectColor(back, c.r, c.g, c.b, c.a, "random colour");
    }
}

TEST(HSBColorTest, LerpTakesTheShorterWayRoundAndKeepsHueAtBlack) {
    const HSBColor black(0.3f, 0.2f, 0.0f);
    const HSBColor red(0.0f, 1.0f, 1.0f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const HSBColor c = HSBColor::Lerp(black, red, t);
        // Exact comparison works because hue and saturation are copied from red, not blended, even
        // at t = 0.
        EXPECT_EQ(c.h, 0.0f);
        EXPECT_EQ(c.s, 1.0f);
        EXPECT_FLOAT_EQ(c.b, t);
    }
    // From 324 to 36 degrees is 72 the short way, so halfway is 360, which stays 1 and does not
    // fold to 0.
    expectHsb(HSBColor::Lerp(HSBColor(0.9f, 1, 1), HSBColor(0.1f, 1, 1), 0.5f), 1, 1, 1, 1,
              "wraps to 1");
    expectHsb(HSBColor::Lerp(HSBColor(0.1f, 1, 1), HSBColor(0.3f, 0.5f, 0.5f, 0.0f), 0.5f), 0.2f,
              0.75f, 0.75f, 0.5f, "plain");
    expectHsb(HSBColor::Lerp(HSBColor(0.1f, 1, 1), HSBColor(0.3f, 1, 1), 2.0f), 0.3f, 1, 1, 1,
              "t clamped");
    // The saturation still blends: 0 to 1 at 0.1 gives 0.1.
    expectHsb(HSBColor::Lerp(HSBColor(0.6f, 0, 1), HSBColor(0.3f, 1, 1), 0.1f), 0.3f, 0.1f, 1, 1,
              "grey start takes the other hue");
    expectHsb(HSBColor::Lerp(HSBColor(0.6f, 1, 1), HSBColor(0.3f, 0, 1), 0.9f), 0.6f, 0.1f, 1, 1,
              "grey end keeps the first hue");
}

TEST(HSBColorTest, TextLeavesOutAlpha) {
    EXPECT_EQ(HSBColor(0.5f, 1.0f, 0.25f, 0.1f).ToString(), "H:0.5 S:1 B:0.25");
    // Plain literals pick the double constructor, which narrows to float and sets alpha to 1.
    EXPECT_EQ(HSBColor(0.1, 0.2, 0.3).ToString(), "H:0.1 S:0.2 B:0.3");
}

}  // namespace
