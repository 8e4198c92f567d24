/*
 * Checks exact output for a known seed, the limits of the integer and float ranges, and the even
 * spread of points over disc, ball and sphere. Each test seeds the shared generator first, so its
 * draws do not depend on which tests ran before it, and the statistical tolerances give the same
 * verdict on a repeated run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

TEST(Random, SeedGivesAFixedSequence) {
    // xoshiro128** seeded by splitmix32(42): the same on every compiler and library.
    Random::seed(42);
    const std::uint32_t expected[] = {0xa91e1cac, 0x207b36e9, 0x1c987ffa,
                                      0xd09fde9e, 0x14404494, 0x06bee32a};
    for (auto e : expected) EXPECT_EQ(Random::nextUInt(), e);

    // C++ leaves open which of the two draws in the sum comes first, so these lists are compared
    // with one another and not with fixed numbers.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(Random::range(-5.0f, 5.0f) + static_cast<float>(Random::range(0, 100)));
        return v;
    };
    Random::seed(7);
    const auto a = draw();
    Random::seed(7);
    EXPECT_EQ(draw(), a);
    Random::seed(8);
    EXPECT_NE(draw(), a);
}

TEST(Random, IntegerRangeExcludesTheUpperEnd) {
    Random::seed(1);
    // The cases cover a span of one value, a span across zero, the widest span two ints allow and
    // spans touching either limit of int.
    const struct {
        int lo, hi;
    } cases[] = {{0, 1},
                 {-3, 3},
                 {10, 12},
                 {INT_MIN, INT_MAX},
                 {INT_MAX - 1, INT_MAX},
                 {INT_MIN, INT_MIN + 2}};
    for (const auto& c : cases)
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
        }
    // An empty or reversed range answers its lower end.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(7, 3), 7);

    // Every value of a small range comes up, about equally often.
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i) ++counts[static_cast<std::size_t>(Random::range(-3, 3) + 3)];
    // 60000 draws over 6 values average 10000 each with a standard deviation near 91, so 500 is
    // more than five deviations.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(Random, FloatsStayInsideBothEnds) {
    Random::seed(2);
    const struct {
        float a, b;
    } cases[] = {{0.0f, 1.0f}, {-2.5f, 2.5f},       {3.0f, -1.0f},
                 {0.1f, 0.7f}, {1e6f, 1e6f + 1.0f}, {4.0f, 4.0f}};
    for (const auto& c : cases) {
        float lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < 5000; ++i) {
            const float v = Random::range(c.a, c.b);
            ASSERT_GE(v, std::min(c.a, c.b));
            ASSERT_LE(v, std::max(c.a, c.b));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The draws spread over the whole interval.
        const float width = std::fabs(c.b - c.a);
        // Near 1e6 neighbouring floats are 0.0625 apart, more than the 0.01 allowed for that case,
        // so both ends must come up exactly; for 4 and 4 the width is 0.
        EXPECT_LE(lo - std::min(c.a, c.b), width * 0.01f);
        EXPECT_LE(std::max(c.a, c.b) - hi, width * 0.01f);
    }
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(Random, PointsAreUniformInTheirShapes) {
    Random::seed(3);
    constexpr int n = 40000;
    int innerDisc = 0, innerBall = 0;
    double cx = 0, cy = 0, sx = 0, sy = 0, sz = 0;
    int upper = 0;
    for (int i = 0; i < n; ++i) {
        const Vector2 c = Random::insideUnitCircle();
        ASSERT_LE(c.sqrMagnitude(), 1.0f);
        // Radius 1/2 squared is 0.25, which saves a root; the comparison adds 1 when it holds.
        innerDisc += c.sqrMagnitude() <= 0.25f;
        cx += c.x;
        cy += c.y;

        const Vector3 b = Random::insideUnitSphere();
        ASSERT_LE(b.sqrMagnitude(), 1.0f);
        innerBall += b.sqrMagnitude() <= 0.25f;

        const Vector3 s = Random::onUnitSphere();
        ASSERT_NEAR(s.magnitude(), 1.0f, 1e-5f);
        sx += s.x;
        sy += s.y;
        sz += s.z;
        upper += s.z > 0.5f;  // a cap of height 1/2 holds a quarter of the sphere's area
    }
    EXPECT_NEAR(innerDisc / double(n), 0.25, 0.01);   // area ratio of radius 1/2
    EXPECT_NEAR(innerBall / double(n), 0.125, 0.01);  // volume ratio of radius 1/2
    EXPECT_NEAR(upper / double(n), 0.25, 0.01);
    // A mean of 40000 coordinates has a standard deviation of about 0.003, so 0.02 leaves room for
    // chance yet exposes a lean to one side.
    for (double m : {cx, cy, sx, sy, sz}) EXPECT_NEAR(m / n, 0.0, 0.02);
}

}  // namespace
}  // namespace engine
