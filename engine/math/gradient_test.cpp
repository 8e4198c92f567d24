/*
 * Exercises gradients through their public interface: keys go in, and colours are compared at
 * chosen times. The cases cover the default state, both modes, times outside the keys, and the
 * clean-up of unsorted, out-of-range, surplus or absent keys. Surplus keys also produce a warning,
 * which a log capture picks up.
 */
#include "engine/math/gradient.h"

#include <gtest/gtest.h>

#include "engine/math/math_log.h"

namespace engine {
namespace {

TEST(Gradient, NewGradientIsOpaqueWhite) {
    Gradient g;
    EXPECT_EQ(g.evaluate(0), Color::white);
    EXPECT_EQ(g.evaluate(0.5f), Color::white);
    EXPECT_EQ(g.colorKeys().size(), 2u);
    EXPECT_EQ(g.alphaKeys().size(), 2u);
}

TEST(Gradient, BlendInterpolatesColourAndAlphaKeysSeparately) {
    Gradient g;
    g.setKeys({{Color::red, 0}, {Color::green, 0.5f}, {Color::blue, 1}}, {{1, 0}, {0, 1}});
    struct Case {
        float t;
        Color expected;
    };
    // At 0.25 the colour is halfway from red to green, while alpha has only fallen from 1 to 0.75
    // because its keys span the whole range. Times 2 and -1 give the end values.
    const Case cases[] = {
        {0, Color(1, 0, 0, 1)},       {0.25f, Color(0.5f, 0.5f, 0, 0.75f)},
        {0.5f, Color(0, 1, 0, 0.5f)}, {0.75f, Color(0, 0.5f, 0.5f, 0.25f)},
        {1, Color(0, 0, 1, 0)},       {2, Color(0, 0, 1, 0)},
        {-1, Color(1, 0, 0, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(g.evaluate(c.t), c.expected) << c.t;
}

TEST(Gradient, KeysInsideTheRangeHoldTheirEndColoursOutside) {
    Gradient g;
    // The lone alpha key at 0.5 applies on both sides of its time, so every result is opaque.
    g.setKeys({{Color::black, 0.2f}, {Color::white, 0.6f}}, {{1, 0.5f}});
    EXPECT_EQ(g.evaluate(0.1f), Color::black);
    EXPECT_EQ(g.evaluate(0.4f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(g.evaluate(0.9f), Color::white);
}

TEST(Gradient, FixedModeHoldsEachKeyUpToItsTime) {
    Gradient g;
    g.mode = GradientMode::Fixed;
    g.setKeys({{Color::red, 0.3f}, {Color::green, 0.6f}, {Color::blue, 0.8f}},
              {{1, 0.5f}, {0.25f, 1}});
    struct Case {
        float t;
        Color expected;
    };
    // The tracks switch at different times: colour turns green just past 0.3, but alpha stays 1
    // until 0.5 and then takes 0.25 from the key at 1. Past 0.8 the last colour holds.
    const Case cases[] = {
        {0.0f, Color(1, 0, 0, 1)},     {0.3f, Color(1, 0, 0, 1)},
        {0.31f, Color(0, 1, 0, 1)},    {0.6f, Color(0, 1, 0, 0.25f)},
        {0.7f, Color(0, 0, 1, 0.25f)}, {0.95f, Color(0, 0, 1, 0.25f)},
    };
    for (const Case& c : cases) EXPECT_EQ(g.evaluate(c.t), c.expected) << c.t;
}

TEST(Gradient, KeysAreSortedClampedAndLimitedToEight) {
    Gradient g;
    // Times 1.5 and -2 clamp to 1 and 0, and sorting then puts red first.
    g.setKeys({{Color::blue, 1.5f}, {Color::red, -2}}, {});
    EXPECT_EQ(g.colorKeys()[0].time, 0.0f);
    EXPECT_EQ(g.colorKeys()[1].time, 1.0f);
    EXPECT_EQ(g.evaluate(0), Color::red);
    EXPECT_EQ(g.evaluate(0.5f).a, 1.0f);  // no alpha keys: opaque

    std::vector<GradientColorKey> many;
    // Ten keys at i / 9; those with i from 0 to 7 survive, which makes 7 / 9 the last time.
    for (int i = 0; i < 10; ++i) many.emplace_back(Color(i / 10.0f, 0, 0), i / 9.0f);
    // The capture has to exist before the call, or the warning goes to the previous sink.
    MathLogCapture log;
    g.setKeys(many, {{1, 0}});
    EXPECT_EQ(g.colorKeys().size(), 8u);
    EXPECT_EQ(g.colorKeys().back().time, 7.0f / 9.0f);
    EXPECT_TRUE(log.contains("10 colour keys given, at most 8 are kept"));
    // Empty lists discard the earlier keys instead of leaving them in place.
    g.setKeys({}, {});
    EXPECT_EQ(g.evaluate(0.3f), Color::white);
}

}  // namespace
}  // namespace engine
