/*
 * Checks the table's shape, its accuracy against the standard sine and cosine, and its handling of
 * negative, huge and not-finite angles. The last test covers the fallback for precisions that
 * cannot form a table.
 */
#include "framework/core/util/sin_cos_lut.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"

namespace {

TEST(SinCosLUTTest, DefaultTableShape) {
    const SinCosLUT& table = SinCosLUT::GetDefaultInstance();
    EXPECT_EQ(&table, &SinCosLUT::GetDefaultInstance());
    EXPECT_EQ(table.GetPeriod(), 1440);
    EXPECT_EQ(table.GetPrecision(), 0.25f);
    ASSERT_EQ(table.GetSinLUT().size(), 1440u);
    EXPECT_EQ(table.GetSinLUT()[0], 0.0f);
    // At 0.25 degrees per entry, index 360 is 90 degrees.
    EXPECT_EQ(table.GetSinLUT()[360], 1.0f);
    EXPECT_EQ(SinCosLUT::Cosine(0.0f), 1.0f);
    EXPECT_EQ(SinCosLUT::Sine(0.0f), 0.0f);
    EXPECT_EQ(SinCosLUT(1.0f).GetPeriod(), 360);
    // 360 / 7 is 51.4, and the entry count is truncated.
    EXPECT_EQ(SinCosLUT(7.0f).GetPeriod(), 51);
}

TEST(SinCosLUTTest, LookupIsTheSineOfTheAngleRoundedDownToTheStep) {
    const SinCosLUT& table = SinCosLUT::GetDefaultInstance();
    const double step = 0.25 * 3.14159265358979323846 / 180.0;
    for (float theta = 0.0f; theta < 20.0f; theta += 0.0137f) {
        // The small addend keeps an angle that lies on a step boundary from being floored to the
        // step below through rounding in the division.
        const double floored = std::floor(theta / step + 1e-9) * step;
        // The table step is 0.25 degrees; the lookup never differs from the exact sine of
        // the floored angle by more than the error of one step boundary.
        EXPECT_NEAR(table.Sin(theta), std::sin(floored), 0.0045) << theta;
        EXPECT_NEAR(table.Cos(theta), std::cos(floored), 0.0045) << theta;
        // One step is about 0.00436 radians and the sine never changes faster than its angle, so
        // rounding down by less than a step stays within 0.0045.
        EXPECT_NEAR(table.Sin(theta), std::sin(theta), 0.0045) << theta;
    }
}

TEST(SinCosLUTTest, NegativeAnglesWrapByOneTurn) {
    const SinCosLUT& table = SinCosLUT::GetDefaultInstance();
    for (float theta : {-0.1f, -1.0f, -3.0f, -6.0f}) {
        // The lookup adds the same float constant to a negative angle once, so both calls reach
        // the same entry and can be compared exactly.
        EXPECT_EQ(table.Sin(theta), table.Sin(theta + 6.2831855f)) << theta;
        EXPECT_EQ(table.Cos(theta), table.Cos(theta + 6.2831855f)) << theta;
    }
    // Sixteen turns have to be added before this angle is positive.
    EXPECT_NEAR(table.Sin(-100.0f), std::sin(-100.0f), 0.0045);
}

TEST(SinCosLUTTest, ExtremeAnglesNeitherHangNorLeaveTheTable) {
    const SinCosLUT& table = SinCosLUT::GetDefaultInstance();
    // 1e10 gives more steps than an int holds, 3e38 overflows the float product and takes the
    // double path, and the two negative angles are reduced by a remainder before any turn is
    // added.
    for (float theta : {1e10f, 3e38f, -1e30f, -3e38f}) {
        const float s = table.Sin(theta);
        const float c = table.Cos(theta);
        EXPECT_TRUE(s >= -1.0f && s <= 1.0f) << theta;
        EXPECT_TRUE(c >= -1.0f && c <= 1.0f) << theta;
    }
    EXPECT_TRUE(std::isnan(table.Sin(NAN)));
    EXPECT_TRUE(std::isnan(table.Cos(-INFINITY)));
}

TEST(SinCosLUTTest, UnusablePrecisionFallsBackToTheDefault) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    // The first three fail the test for a positive step, 200 gives fewer than 4 entries, and 1e-9
    // gives far more than 2^24. Each value builds one table, hence five errors below.
    for (float precision : {0.0f, -1.0f, NAN, 200.0f, 1e-9f}) {
        EXPECT_EQ(SinCosLUT(precision).GetPeriod(), 1440) << precision;
    }
    EXPECT_EQ(capture.count(engine::LogType::Error), 5u);
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

}  // namespace
