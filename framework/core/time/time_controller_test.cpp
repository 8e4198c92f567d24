/*
 * Checks which clock timeNow() follows and how calendar days are derived from it. The tests set
 * the device clock, the time zone and a CloudTime by hand, then compare the static results of
 * TimeController with fixed dates.
 */
#include "framework/core/time/time_controller.h"

#include <gtest/gtest.h>

#include "framework/core/network/cloud_time.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

using engine::DateTime;
using engine::DateTimeKind;

namespace {

// The result is dereferenced unchecked, so the parts must form a real date.
DateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::fromParts(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

class TimeControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Frames must not move the clock, because the expected times are exact to the second.
        harness().setClockFollowsFrames(false);
    }
};

}  // namespace

TEST_F(TimeControllerTest, FollowsTheDeviceClockUntilNetworkTimeIsKnown) {
    // No CloudTime at all, then one that has not synchronised: the device clock, however wrong.
    harness().setUtcNow(utc(2001, 9, 9, 1, 46, 40));
    EXPECT_EQ(TimeController::timeNow(), utc(2001, 9, 9, 1, 46, 40));
    auto* cloud = createObject("cloud")->addComponent<CloudTime>();
    EXPECT_EQ(TimeController::timeNow(), utc(2001, 9, 9, 1, 46, 40));
    EXPECT_FALSE(TimeController::timeIsOnline());

    // The network says 2024; the device clock stays wrong, and now reads as the network time.
    cloud->checkTimeDidSucceed(utc(2024, 1, 15, 12, 0, 0));
    EXPECT_TRUE(TimeController::timeIsOnline());
    EXPECT_EQ(TimeController::timeNow(), utc(2024, 1, 15, 12, 0, 0));
    engine::Clock::advance(engine::TimeSpan::fromSeconds(90));
    // Network time is not frozen at the moment of the check but runs on with the clock: 90 s later
    // it reads 12:01:30.
    EXPECT_EQ(TimeController::timeNow(), utc(2024, 1, 15, 12, 1, 30));
    EXPECT_EQ(TimeController::GetTodayInt(), 20240115);
}

TEST_F(TimeControllerTest, CalendarDaysChangeAtLocalMidnight) {
    // The zone is added before the day is cut off: 23:30 UTC with +60 is 00:30 on the next day, so
    // both results go up by one. With -60, midnight on 2 January 1970 is 23:00 on the 1st, which
    // is 0 whole days. The last case checks a leap day: 19723 for 1 January 2024 plus 59 days.
    struct Case {
        DateTime now;
        int zoneMinutes;
        int today;
        int daysSinceEpoch;
    } cases[] = {
        {utc(2023, 12, 31, 23, 30), 0, 20231231, 19722},
        {utc(2023, 12, 31, 23, 30), 60, 20240101,
         19723},                                         // already past midnight east of Greenwich
        {utc(2024, 1, 1, 0, 30), -60, 20231231, 19722},  // not yet midnight to the west
        {utc(2024, 1, 15, 12, 0), 0, 20240115, 19737},
        {utc(1970, 1, 2, 0, 0), 0, 19700102, 1},
        {utc(1970, 1, 2, 0, 0), -60, 19700101, 0},
        {utc(2024, 2, 29, 23, 59, 59), 0, 20240229, 19782},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toString() + " zone " + std::to_string(c.zoneMinutes));
        harness().setUtcNow(c.now);
        harness().setTimeZoneOffsetMinutes(c.zoneMinutes);
        EXPECT_EQ(TimeController::GetTodayInt(), c.today);
        EXPECT_EQ(TimeController::GetDaysSinceEpochInt(), c.daysSinceEpoch);
    }
}
