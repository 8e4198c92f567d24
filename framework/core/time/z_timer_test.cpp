/*
 * Drives timers by hand-picked steps and checks their public fields and texts, so no clock or
 * frame loop takes part. Some tests write elapsed directly to reach states that incrementTimer
 * would fold away. The clock texts are plain arithmetic and run without a fixture. The worded
 * texts come from localised templates, so their tests run on a fixture that installs an English
 * localisation first.
 */
#include "framework/core/time/z_timer.h"

#include <gtest/gtest.h>

#include "framework/presentation/localization/localization_controller.h"
#include "testing/engine_fixture.h"

namespace {

TEST(ZTimerTest, AdvancingFoldsWholeCyclesAndKeepsTheRemainder) {
    // The constructor folds too: 25 seconds in a cycle of 10 are two cycles and 5 seconds over.
    ZTimer folded(10.0f, 25.0f);
    EXPECT_FLOAT_EQ(folded.elapsed, 5.0f);
    EXPECT_EQ(folded.timerDidCompleteCycles, 2);

    ZTimer timer(1.0f, 0.75f);
    timer.incrementTimer(0.5f);
    EXPECT_EQ(timer.timerDidCompleteCycles, 1);
    EXPECT_FLOAT_EQ(timer.elapsed, 0.25f);
    // The reset has to clear both the count and the elapsed time. Had the 0.25 stayed, the next
    // step would end at 0.75, and a kept count would give 4.
    timer.reset();
    timer.incrementTimer(3.5f);
    EXPECT_EQ(timer.timerDidCompleteCycles, 3);
    EXPECT_FLOAT_EQ(timer.elapsed, 0.5f);

    ZTimer fast(10.0f, 0.0f);
    fast.setSpeedMultiplier(2.0f);
    EXPECT_FLOAT_EQ(fast.scaledDuration(), 5.0f);
    // At double speed a cycle lasts 5 seconds, so 11 seconds are two cycles and 1 over. The sum is
    // then 2 * 10 + 1.
    fast.incrementTimer(11.0f);
    EXPECT_EQ(fast.timerDidCompleteCycles, 2);
    EXPECT_FLOAT_EQ(fast.cumulativeElapsed(), 21.0f);  // each cycle counts its unscaled 10
}

TEST(ZTimerTest, ProgressStaysWithinItsRangeAndAZeroCycleCountsNothing) {
    ZTimer timer(4.0f, 0.0f);
    timer.elapsed = 9.0f;  // beyond the cycle, as a subclass might leave it
    EXPECT_FLOAT_EQ(timer.percentElapsed(), 1.0f);
    EXPECT_FLOAT_EQ(timer.percentRemaining(), 0.0f);
    EXPECT_FLOAT_EQ(timer.secondsRemaining(), 0.0f);

    // With no cycle length both fractions are 0, so they do not add up to 1 as they do for a
    // running timer.
    ZTimer empty(0.0f, 0.0f);
    empty.incrementTimer(100.0f);
    EXPECT_EQ(empty.timerDidCompleteCycles, 0);
    EXPECT_FLOAT_EQ(empty.percentElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(empty.percentRemaining(), 0.0f);
}

TEST(ZTimerTest, ClockTexts) {
    // The rows sit on both sides of each carry. A full minute or hour stays in the smaller unit
    // until one more second has passed: 60 gives "0:60" and 61 gives "1:01". The hours and minutes
    // form shows 1 to 59 seconds as one minute, and from 100 hours the form without hours shows
    // them as well.
    struct Case {
        int seconds;
        const char* withHours;
        const char* withoutHours;
        const char* minutesAndSeconds;
        const char* hoursAndMinutes;
    } cases[] = {
        {0, "00:00:00", "0:00", "00:00", "00:00"},
        {-5, "00:00:00", "0:00", "00:00", "00:00"},
        {1, "00:00:01", "0:01", "00:01", "00:01"},
        {59, "00:00:59", "0:59", "00:59", "00:01"},
        {60, "00:00:60", "0:60", "00:60", "00:01"},
        {61, "00:01:01", "1:01", "01:01", "00:01"},
        {119, "00:01:59", "1:59", "01:59", "00:01"},
        {125, "00:02:05", "2:05", "02:05", "00:02"},
        {700, "00:11:40", "1:40", "11:40", "00:11"},
        {3600, "00:60:00", "0:00", "60:00", "00:60"},
        {3601, "01:00:01", "0:01", "00:01", "01:00"},
        {3661, "01:01:01", "1:01", "01:01", "01:01"},
        {3700, "01:01:40", "1:40", "01:40", "01:01"},
        {86400, "24:00:00", "0:00", "00:00", "24:00"},
        {2 * 86400 + 30, "48:00:30", "0:30", "00:30", "48:00"},
        {100 * 3600, "100:00:00", "100:00:00", "100:00", "100:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ZTimer::secondsToString(c.seconds, true), c.withHours);
        EXPECT_EQ(ZTimer::secondsToString(c.seconds, false), c.withoutHours);
        EXPECT_EQ(ZTimer::secondsToMinutesAndSecondsString(c.seconds), c.minutesAndSeconds);
        EXPECT_EQ(ZTimer::secondsToMinutesString(c.seconds), c.hoursAndMinutes);
    }
    EXPECT_EQ(ZTimer::secondsToString(61.9f, true), "00:01:01");  // truncated
    EXPECT_EQ(ZTimer::secondsToString(-0.5f, false), "0:00");
}

class ZTimerWordsTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LocalizationController::resetClassState();
        // The texts and the language list are assigned before setLanguage, so both are in place
        // when English is chosen. In the templates <1> and <2> mark where the numbers go.
        auto* localization = createObject("Localization")->addComponent<LocalizationController>();
        localization->englishJSON = engine::TextAsset(
            "english.json",
            R"({"show_time_hours": "<1> hours", "show_time_hours_minutes": "<1>h <2>m",
                "show_time_minutes": "<1> min"})");
        localization->supportedLanguages = {DeviceLanguage::English};
        localization->setLanguage(DeviceLanguage::English);
    }
};

TEST_F(ZTimerWordsTest, WordsRoundHoursUpFromElevenMinutesPast) {
    // 11460 seconds are 3 hours 11 minutes and round up to 4 hours, while 11400 are 3 hours 10
    // minutes and stay at 3. Zero gives the clock text instead of words.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {
        {7200, "2h 0m"}, {11460, "4 hours"}, {11400, "3 hours"}, {3000, "50 min"},
        {45, "0 min"},   {3601, "1h 0m"},    {0, "0:00"},        {2 * 86400, "48 hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ZTimer::secondsToTextString(c.seconds), c.text);
    }
}

TEST_F(ZTimerWordsTest, CachedTextsFollowTheirWholeSeconds) {
    // At 1141 seconds a fresh text would already say 19 minutes, so "20 min" there shows that the
    // cached one was returned.
    ZTimer timer(2000.0f, 800.0f);  // 1200 s left
    EXPECT_EQ(timer.timeRemainingStringShortFormat(), "20 min");
    // The words are kept until the count has dropped by 60 seconds.
    timer.incrementTimer(59.0f);  // 1141 left
    EXPECT_EQ(timer.timeRemainingStringShortFormat(), "20 min");
    timer.incrementTimer(1.0f);  // 1140 left
    EXPECT_EQ(timer.timeRemainingStringShortFormat(), "19 min");
    timer.incrementTimer(541.0f);  // 599 left
    EXPECT_EQ(timer.timeRemainingStringShortFormat(), "9:59");

    ZTimer countdown(10.0f, 7.5f);  // 2.5 left: halves go to the even neighbour
    EXPECT_EQ(countdown.timeRemainingString(), "00:00:02");
    countdown.reset();
    // Writing elapsed directly clears no cache. The text changes because the rounded count of
    // seconds left differs from the cached one.
    countdown.elapsed = 6.5f;  // 3.5 left
    EXPECT_EQ(countdown.timeRemainingString(), "00:00:04");
    countdown.elapsed = 1.25f;
    EXPECT_EQ(countdown.elapsedTimeString(), "00:00:01");
    countdown.elapsed = 1.75f;  // same whole second: the cached text
    EXPECT_EQ(countdown.elapsedTimeString(), "00:00:01");
    countdown.elapsed = 61.0f;  // held within the cycle
    EXPECT_EQ(countdown.elapsedTimeString(), "00:00:10");
}

}  // namespace
