/*
 * Checks the calendar arithmetic, text forms and injectable clock against fixed expected values.
 * The DateTime tests build their expectations with at(), which goes through fromParts, and compare
 * ticks, since equality ignores the kind; where the kind matters it is checked separately. The
 * clock tests change state shared by the process, so they run in a fixture that clears it after
 * each test.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>

namespace engine {
namespace {

// A refused date is reported as a failure with its fields, and the default DateTime is returned so
// that the test can go on.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    auto dt = DateTime::fromParts(y, mo, d, h, mi, s, DateTimeKind::Utc);
    EXPECT_TRUE(dt.has_value()) << y << "-" << mo << "-" << d;
    return dt.value_or(DateTime());
}

// Each row gives one instant in several independent forms, so an error in one conversion cannot
// hide behind its inverse. The rows cover both ends of the calendar, century years with and
// without a leap day (1 March 1900 is day 31 + 28 + 1 = 60), and 2038-01-19 03:14:08, which is
// 2^31 seconds after 1970 and no longer fits a signed 32-bit count.
TEST(DateTime, CalendarTable) {
    const struct {
        int y, mo, d, h, mi, s;
        std::int64_t unixSeconds;
        int dayOfYear;
        int dayOfWeek;  // 0 = Sunday
        const char* text;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, -62135596800, 1, 1, "01/01/0001 00:00:00"},
        {1900, 3, 1, 0, 0, 0, -2203891200, 60, 4,
         "03/01/1900 00:00:00"},  // 1900 is not a leap year
        {1970, 1, 1, 0, 0, 0, 0, 1, 4, "01/01/1970 00:00:00"},
        {2000, 2, 29, 13, 5, 9, 951829509, 60, 2, "02/29/2000 13:05:09"},
        {2023, 12, 31, 23, 59, 59, 1704067199, 365, 0, "12/31/2023 23:59:59"},
        {2024, 12, 31, 0, 0, 0, 1735603200, 366, 2, "12/31/2024 00:00:00"},
        {2038, 1, 19, 3, 14, 8, 2147483648, 19, 2, "01/19/2038 03:14:08"},
        {2100, 3, 1, 0, 0, 0, 4107542400, 60, 1, "03/01/2100 00:00:00"},
        {9999, 12, 31, 23, 59, 59, 253402300799, 365, 5, "12/31/9999 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTime dt = at(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(dt.ticks(),
                  DateTime::kUnixEpochTicks + c.unixSeconds * TimeSpan::kTicksPerSecond);
        EXPECT_EQ(dt.toUnixSeconds(), static_cast<double>(c.unixSeconds));
        // Runs the conversion the other way, from seconds back to ticks.
        EXPECT_EQ(DateTime::fromUnixSeconds(static_cast<double>(c.unixSeconds)), dt);
        EXPECT_EQ(dt.year(), c.y);
        EXPECT_EQ(dt.month(), c.mo);
        EXPECT_EQ(dt.day(), c.d);
        EXPECT_EQ(dt.hour(), c.h);
        EXPECT_EQ(dt.minute(), c.mi);
        EXPECT_EQ(dt.second(), c.s);
        EXPECT_EQ(dt.dayOfYear(), c.dayOfYear);
        EXPECT_EQ(dt.dayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(dt.toString(), c.text);
        auto back = DateTime::parse(c.text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, dt);
        // The text has no zone mark, and the equality above would not notice a wrong kind.
        EXPECT_EQ(back->kind(), DateTimeKind::Unspecified);
    }
    // The largest value is the last whole second plus 9,999,999 ticks.
    EXPECT_EQ(DateTime::maxValue().ticks(),
              at(9999, 12, 31, 23, 59, 59).ticks() + TimeSpan::kTicksPerSecond - 1);
}

TEST(DateTime, RejectsFieldsOutsideTheCalendar) {
    // Each row breaks a single field, so a missing check for that field shows up as an accepted
    // date. 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
    const int bad[][6] = {
        {2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0},
        {2000, 0, 1, 0, 0, 0},  {2000, 4, 31, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},
        {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0}, {2000, 1, 1, 0, 0, 60},
        {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(DateTime::fromParts(b[0], b[1], b[2], b[3], b[4], b[5]).has_value())
            << b[0] << "-" << b[1] << "-" << b[2] << " " << b[3] << ":" << b[4] << ":" << b[5];
    EXPECT_TRUE(DateTime::fromParts(2000, 2, 29).has_value());
}

TEST(DateTime, ParsesLenientFormsAndRejectsOthers) {
    // The values from at() are Utc while most of these texts parse as Unspecified; they still
    // match because only ticks are compared. The rows include 12 AM as hour 0, a lower-case mark,
    // surrounding spaces and a missing time.
    const struct {
        const char* text;
        DateTime expected;
    } good[] = {
        {"2/9/2000 1:05:09 PM", at(2000, 2, 9, 13, 5, 9)},
        {"12/31/1999 12:00:00 AM", at(1999, 12, 31)},
        {"12/31/1999 12:30 pm", at(1999, 12, 31, 12, 30)},
        {"  07/04/2021 8:00  ", at(2021, 7, 4, 8)},
        {"07/04/2021", at(2021, 7, 4)},
        {"2000-02-29T13:05:09Z", at(2000, 2, 29, 13, 5, 9)},
        {"2000-02-29 13:05:09", at(2000, 2, 29, 13, 5, 9)},
        {"2000-02-29", at(2000, 2, 29)},
    };
    for (const auto& g : good) {
        auto parsed = DateTime::parse(g.text);
        ASSERT_TRUE(parsed.has_value()) << g.text;
        EXPECT_EQ(*parsed, g.expected) << g.text;
    }
    EXPECT_EQ(DateTime::parse("2000-02-29T13:05:09Z")->kind(), DateTimeKind::Utc);
    // ".25" is 2,500,000 ticks, or 250 ms.
    EXPECT_EQ(DateTime::parse("01/01/2000 00:00:00.25")->millisecond(), 250);

    // Some of these fail on shape, such as a two-digit year or an hour without minutes. Others,
    // such as 30 February or hour 25, read correctly and are refused only by the range check in
    // fromParts.
    const char* bad[] = {"",
                         "garbage",
                         "02/30/2000 00:00:00",
                         "13/01/2000 00:00:00",
                         "02/29/2000 25:00:00",
                         "01/01/2000 13:00:00 PM",
                         "01/01/2000 00:00:00 extra",
                         "01/01/00 00:00:00",
                         "2000-2-29",
                         "01/01/2000 10"};
    for (const char* b : bad) EXPECT_FALSE(DateTime::parse(b).has_value()) << b;
}

TEST(DateTime, TextRoundTripsForAnySecond) {
    // The fixed seed repeats the same dates on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(7);
    // Draws whole seconds because toString drops fractions. The upper bound is inclusive and is
    // the last second of year 9999.
    std::uniform_int_distribution<std::int64_t> seconds(
        0, DateTime::kMaxTicks / TimeSpan::kTicksPerSecond);
    for (int i = 0; i < 5000; ++i) {
        const DateTime dt(seconds(rng) * TimeSpan::kTicksPerSecond);
        auto back = DateTime::parse(dt.toString());
        ASSERT_TRUE(back.has_value()) << dt.toString();
        ASSERT_EQ(*back, dt) << dt.toString();
    }
}

TEST(DateTime, ArithmeticAndSpans) {
    // One hour before 29 February: two hours more must land on the leap day, and two days more
    // must step over it into March.
    const DateTime leapDay = at(2024, 2, 28, 23, 0, 0);
    EXPECT_EQ(leapDay.addHours(2), at(2024, 2, 29, 1));
    EXPECT_EQ(leapDay.addDays(2), at(2024, 3, 1, 23));
    EXPECT_EQ(at(2023, 12, 31, 23, 59, 59).addSeconds(1), at(2024, 1, 1));
    EXPECT_DOUBLE_EQ(at(2024, 1, 1).secondsSince(at(2023, 12, 31)), 86400.0);
    EXPECT_DOUBLE_EQ(at(2023, 12, 31).secondsSince(at(2024, 1, 1)), -86400.0);
    EXPECT_EQ(at(2024, 5, 6, 7, 8, 9).date(), at(2024, 5, 6));
    EXPECT_EQ(leapDay.addSeconds(0.5).millisecond(), 500);

    // The parts are remainders, so hours() is 3 beside one full day, while totalHours() counts the
    // whole span as a little over 27.
    const TimeSpan span = at(2024, 1, 2, 3, 4, 5) - at(2024, 1, 1);
    EXPECT_EQ(span.days(), 1);
    EXPECT_EQ(span.hours(), 3);
    EXPECT_EQ(span.minutes(), 4);
    EXPECT_EQ(span.seconds(), 5);
    EXPECT_DOUBLE_EQ(span.totalHours(), 27.0 + 4.0 / 60 + 5.0 / 3600);
    // 3725 seconds are 1 h 2 min 5 s. Integer division truncates toward zero, so each part comes
    // out negative.
    const TimeSpan negative = -TimeSpan::fromSeconds(3725);
    EXPECT_EQ(negative.hours(), -1);
    EXPECT_EQ(negative.minutes(), -2);
    EXPECT_EQ(negative.seconds(), -5);

    // Arithmetic stops at the ends of the calendar instead of wrapping.
    EXPECT_EQ(DateTime::minValue().addSeconds(-1), DateTime::minValue());
    EXPECT_EQ(DateTime::maxValue().addDays(1), DateTime::maxValue());
    // fromSeconds first limits the huge value to 9.0e11 seconds, which is still longer than the
    // calendar, and add then stops at the end.
    EXPECT_EQ(DateTime::maxValue().addSeconds(1e300), DateTime::maxValue());
    EXPECT_EQ(DateTime(-5).ticks(), 0);
    // Kind does not take part in comparison.
    EXPECT_EQ(at(2020, 1, 1).withKind(DateTimeKind::Local), at(2020, 1, 1));
}

class ClockTest : public ::testing::Test {
  protected:
    // Overrides outlive the test that sets them; without this a frozen time or zone would leak
    // into later tests.
    void TearDown() override { Clock::reset(); }
};

TEST_F(ClockTest, OverrideFixesAndAdvancesNow) {
    // The value is deliberately labelled Local: the override must relabel it as Utc without
    // shifting the hour.
    Clock::setUtcOverride(at(2030, 6, 1, 12).withKind(DateTimeKind::Local));
    EXPECT_TRUE(Clock::hasUtcOverride());
    EXPECT_EQ(Clock::utcNow(), at(2030, 6, 1, 12));
    EXPECT_EQ(Clock::utcNow().kind(), DateTimeKind::Utc);
    Clock::advance(TimeSpan::fromMinutes(90));
    EXPECT_EQ(Clock::utcNow(), at(2030, 6, 1, 13, 30));
    Clock::setUtcOverride(std::nullopt);
    EXPECT_FALSE(Clock::hasUtcOverride());
    const double systemNow =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The two clock readings happen at different moments, so a few seconds of tolerance are
    // allowed.
    EXPECT_NEAR(Clock::utcNow().toUnixSeconds(), systemNow, 5.0);
}

TEST_F(ClockTest, TimeZoneOverrideMovesLocalDayAcrossMidnight) {
    // 23:00 on 31 December plus 120 minutes is 01:00 on 1 January, so day, month and year must all
    // roll over, and toUniversal must undo it.
    Clock::setUtcOverride(at(2023, 12, 31, 23, 0));
    Clock::setTimeZoneOverride(120);
    const DateTime local = Clock::now();
    EXPECT_EQ(local.kind(), DateTimeKind::Local);
    EXPECT_EQ(local.year(), 2024);
    EXPECT_EQ(local.month(), 1);
    EXPECT_EQ(local.day(), 1);
    EXPECT_EQ(local.hour(), 1);
    EXPECT_EQ(local.toUniversal(), at(2023, 12, 31, 23, 0));
    EXPECT_EQ(local.toUniversal().kind(), DateTimeKind::Utc);
    // Converting a value already of the target kind changes nothing.
    EXPECT_EQ(local.toLocal(), local);
    // Two separate calls can be compared exactly because the override holds the time still.
    EXPECT_EQ(Clock::utcNow().toUniversal(), Clock::utcNow());

    // A negative offset that is not a whole number of hours: 23:00 minus 5 h 30 min is 17:30.
    // Changing the zone leaves the injected universal time as it was.
    Clock::setTimeZoneOverride(-330);
    EXPECT_EQ(Clock::localOffset().totalMinutes(), -330);
    EXPECT_EQ(Clock::now().hour(), 17);
    EXPECT_EQ(Clock::now().minute(), 30);
}

}  // namespace
}  // namespace engine
