/*
 * Checks the closed number ranges: draws, membership, text forms and reversed bounds. Draws are
 * random, so the tests repeat them often enough that a missed value is practically impossible,
 * then compare what was seen with the bounds.
 */
#include "games/shared/value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "testing/engine_fixture.h"

namespace {

using Tovin::FloatRange;
using Tovin::IntRange;

class ValueRangeTest : public EngineFixture {};

TEST_F(ValueRangeTest, IntDrawsCoverBothBoundsAndNothingElse) {
    std::set<int> seen;
    const IntRange range(1, 3);
    // With three equally likely values, the chance that 300 draws miss a given one is (2/3)^300,
    // so the set comparison does not fail by luck.
    for (int i = 0; i < 300; ++i) seen.insert(range.random());
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    const IntRange single(3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(single.random(), 3);
    const FloatRange equal(1.25f, 1.25f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(equal.random(), 1.25f);

    // The top of the int range: no overflow, both bounds still drawn.
    const int top = std::numeric_limits<int>::max();
    std::set<int> high;
    // This takes the shifted branch: the engine draws top - 2 or top - 1, and adding 1 gives top -
    // 1 or top.
    for (int i = 0; i < 100; ++i) high.insert(IntRange(top - 1, top).random());
    EXPECT_EQ(high, (std::set<int>{top - 1, top}));
}

TEST_F(ValueRangeTest, FloatDrawsStayInsideTheClosedRange) {
    const FloatRange range(0.5f, 2.0f);
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 500; ++i) {
        const float v = range.random();
        EXPECT_TRUE(range.Contains(v)) << v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The span is 1.5 wide, so each draw has a 1 in 15 chance of falling below 0.6 and the same of
    // exceeding 1.9; 500 draws make both near certain.
    EXPECT_LT(lowest, 0.6f);
    EXPECT_GT(highest, 1.9f);
}

TEST_F(ValueRangeTest, MembershipIncludesBothBounds) {
    EXPECT_TRUE(IntRange(1, 3).Contains(1));
    EXPECT_TRUE(IntRange(1, 3).Contains(3));
    EXPECT_FALSE(IntRange(1, 3).Contains(4));
    EXPECT_FALSE(IntRange(1, 3).Contains(0));
    EXPECT_TRUE(FloatRange(0.5f, 2.0f).Contains(0.5f));
    EXPECT_TRUE(FloatRange(0.5f, 2.0f).Contains(2.0f));
    EXPECT_FALSE(FloatRange(0.5f, 2.0f).Contains(2.0001f));
    EXPECT_FALSE(FloatRange(0.5f, 2.0f).Contains(std::nanf("")));
}

TEST_F(ValueRangeTest, TextForms) {
    EXPECT_EQ(IntRange(1, 3).ToString(), "IntRange( 1 to 3 )");
    EXPECT_EQ(IntRange(-2, 2).ToShortString(), "-2-2");
    EXPECT_EQ(FloatRange(0.5f, 2.0f).ToString(), "FloatRange( 0.5 to 2 )");
    EXPECT_EQ(FloatRange(0.1f, 2.5f).ToShortString(), "0.1-2.5");
    EXPECT_EQ(IntRange().ToString(), "IntRange( 0 to 0 )");
}

TEST_F(ValueRangeTest, ReversedRangeIsKeptAndDrawsItsMin) {
    const IntRange reversed(5, 2);
    EXPECT_EQ(reversed.min, 5);
    EXPECT_EQ(reversed.max, 2);
    EXPECT_EQ(reversed.random(), 5);
    EXPECT_EQ(FloatRange(3.0f, 1.0f).random(), 3.0f);
}

}  // namespace
