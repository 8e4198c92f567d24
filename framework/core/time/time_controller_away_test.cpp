/*
 * Checks how TimeController turns time away into simulated steps, and how its clocks, stamps,
 * cooldowns, texts and free gifts behave at their exact limits. The fixture starts each test with
 * a controller lookup that has been forgotten and a recorder for log lines, and bootTime() brings
 * a controller through booting where a test needs one. The tests then move the engine clock, the
 * frames or the saved keys by hand and read the result from recording timers and items, the saved
 * state or the count of log lines. Later fixtures build on the first and add only the state they
 * need.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/core/time/segment_controller.h"
#include "framework/core/time/time_controller.h"
#include "framework/presentation/localization/localization_controller.h"
#include "testing/framework/state_test_support.h"

using engine::DateTime;
using engine::TimeSpan;

namespace {

// A timer that records every advance it is given.
class StepTimer : public ZTimer {
  public:
    // The ZTimer constructor calls incrementTimer(0), but during base construction that call
    // reaches ZTimer's own version, so steps starts empty. The duration is far longer than any
    // time simulated here, so no cycle completes and wraps the elapsed time.
    StepTimer() : ZTimer(1000000.0f, 0.0f) {}
    void incrementTimer(float deltaTime) override {
        // Recorded before the base call, so the list holds the raw advance whatever ZTimer makes
        // of it.
        steps.push_back(deltaTime);
        ZTimer::incrementTimer(deltaTime);
    }
    std::vector<float> steps;
};

// Keeps each tick count it is fed, in order, so a test can check both how often an item was fed
// and with which clock value. The flag given at construction is its fixed answer to
// requiresRealTime.
class CountingItem : public ISequenceable {
  public:
    explicit CountingItem(bool real) : real_(real) {}
    bool requiresRealTime() override { return real_; }
    void setTicks(int ticks) override { fed.push_back(ticks); }
    std::vector<int> fed;

  private:
    bool real_;
};

class TimeControllerAwayTest : public GameStateTest {
  protected:
    void SetUp() override {
        GameStateTest::SetUp();
        // The controller is cached in static state, which would otherwise carry over from the test
        // before; TearDown clears it again for the test after.
        TimeController::resetClassState();
        // Several tests count log lines, so every level is let through before the recorder starts.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        recorder = std::make_unique<FrameLogRecorder>();
        bootController();
    }
    void TearDown() override {
        TimeController::resetClassState();
        recorder.reset();
        GameStateTest::TearDown();
    }

    // Takes a new controller through both boot phases. The completion is expected only after one
    // frame has run, and that frame already counts on the clocks, so callers must include it in
    // their sums.
    TimeController* bootTime() {
        auto* time = createObject("Time")->addComponent<TimeController>();
        bool done = false;
        time->bootstrap([] {});
        time->bootstrapDidComplete([&done] { done = true; });
        runFrames(1);
        EXPECT_TRUE(done);
        return time;
    }

    int resets() const { return resets_; }
    // Call once per test: the observer stays registered, and a second one would count each
    // notification twice. The loop below therefore sets only the counter back to zero between
    // cases.
    void countResets() {
        NotificationServer::instance().addObserver(createObject("resets"), "ResetSessionStats",
                                                   [this] { ++resets_; });
    }

    std::unique_ptr<FrameLogRecorder> recorder;
    int resets_ = 0;
};

// Each step after the first two is the sum of the two before it, and the last one is whatever
// remains: 100 s gives 10 + 20 + 30 and then 40 instead of 50. A step of more than 120 s resets
// the session, so 310 s (last step 120) keeps its session clock while 311 s (last step 121) ends
// at 0. With 400 s the reset comes at the 130 step and the remaining 80 s start the new session.
TEST_F(TimeControllerAwayTest, TimeAwayIsSimulatedInFibonacciSteps) {
    struct Case {
        double seconds;
        std::vector<float> steps;
        int resets;
        double session;
    } cases[] = {
        {100, {10, 20, 30, 40}, 0, 100},
        {310, {10, 20, 30, 50, 80, 120}, 0, 310},
        {311, {10, 20, 30, 50, 80, 121}, 1, 0},
        {400, {10, 20, 30, 50, 80, 130, 80}, 1, 80},
        {3600, {10, 20, 30, 50, 80, 130, 210, 340, 550, 890, 1290}, 6, 0},
        {0, {}, 0, 0},
    };
    countResets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        resets_ = 0;
        // Every case gets its own controller, so the clocks start at zero and the totals can be
        // compared with the case's seconds directly.
        auto* time = createObject("Time")->addComponent<TimeController>();
        time->needsSimulation = true;
        StepTimer timer;
        CountingItem gameItem(false);
        CountingItem realItem(true);
        // Makes the static calls below look the controller up anew and find the one just created.
        TimeController::resetClassState();
        TimeController::startTimer(&timer);
        TimeController::registerSequence(&gameItem);
        TimeController::registerSequence(&realItem);
        EXPECT_TRUE(gameItem.fed.empty());  // held for the simulation
        ASSERT_EQ(time->timersToSimulate.size(), 1u);

        time->whileYouWereAway(TimeSpan::fromSeconds(c.seconds));
        EXPECT_EQ(timer.steps, c.steps);
        EXPECT_EQ(resets(), c.resets);
        EXPECT_DOUBLE_EQ(time->totalElapsedSessionTime, c.session);
        // The game and real clocks cover the whole time away even when the session was reset on
        // the way: for 3600 s the session ends at 0 but both of these reach 3600.
        EXPECT_NEAR(time->totalElapsedRealTime, c.seconds, 1e-3);
        EXPECT_NEAR(time->totalElapsedGameTime, c.seconds, 1e-3);
        // Both items are fed once per step, not once every 5 seconds as during play, so their
        // counts match the number of steps.
        ASSERT_EQ(gameItem.fed.size(), c.steps.size());
        ASSERT_EQ(realItem.fed.size(), c.steps.size());
        if (!c.steps.empty()) {
            // The last feed comes after the last step has been added, so the item sees the full
            // time away.
            EXPECT_EQ(realItem.fed.back(), static_cast<int>(c.seconds));
        }
        // The first simulation ends the period of recording for it.
        EXPECT_FALSE(time->needsSimulation);
        EXPECT_TRUE(time->timersToSimulate.empty());
        EXPECT_TRUE(time->sequencesToSimulate.empty());
        // The controller goes before the timer and the items, which are destroyed at the end of
        // the loop body. Their destructors then run with no controller alive, and the next case
        // must not find this one.
        engine::destroyImmediate(time->gameObject());
        TimeController::resetClassState();
    }
    // The time away is logged as hours, minutes and seconds: 3600 s reads 01:00:00 and 400 s reads
    // 00:06:40.
    EXPECT_EQ(recorder->count("[TimeController] whileYouWereAway: 01:00:00"), 1);
    EXPECT_EQ(recorder->count("[TimeController] whileYouWereAway: 00:06:40"), 1);
}

// No prepareForPause happens in this test, so there is no steady-clock moment to measure from and
// the saved stamps decide.
TEST_F(TimeControllerAwayTest, ReturningMeasuresAgainstTheLastStampAndRefusesAClockGoneBack) {
    auto* time = bootTime();
    StepTimer timer;
    TimeController::startTimer(&timer);
    const DateTime now = EngineHarness::defaultUtcNow();

    // From an earlier run: 100 seconds since the last stamp.
    GameStateController::setPlayerDateTimeForKey("ts1", now.addSeconds(-100));
    time->appDidReturnFromPause();
    EXPECT_EQ(timer.steps, (std::vector<float>{10, 20, 30, 40}));
    EXPECT_DOUBLE_EQ(time->secondsAway(), 100.0);

    // The device clock went back behind the stamp, without network time: nothing.
    timer.steps.clear();
    GameStateController::setPlayerDateTimeForKey("ts1", now.addSeconds(600));
    time->appDidReturnFromPause();
    EXPECT_TRUE(timer.steps.empty());
    // The recorder is never emptied within the test, so these counts add up: the same message is
    // expected once here and twice at the end.
    EXPECT_EQ(recorder->count("SHENANEGANS! time was rewound"), 1);

    // A stamp made with network time later than the last stamp: the clock is being set
    // back for a forward wind.
    GameStateController::setPlayerDateTimeForKey("ts1", now.addSeconds(-100));
    // Both stamps lie in the past, so comparing with ts1 alone would give 100 s of play. The
    // network stamp being 50 s newer than ts1 is what makes the return refuse it.
    GameStateController::setPlayerDateTimeForKey("tclkg", now.addSeconds(-50));
    time->appDidReturnFromPause();
    EXPECT_TRUE(timer.steps.empty());
    EXPECT_EQ(recorder->count("SHENANEGANS! we are setting our clock back"), 1);

    // Network time earlier than the stamp.
    GameStateController::removePlayerKey("tclkg");
    auto* cloud = createObject("cloud")->addComponent<CloudTime>();
    // Network time now stands 1000 s before the device's start time and so 900 s before the ts1
    // stamp, which gives a negative time away.
    cloud->checkTimeDidSucceed(now.addSeconds(-1000));
    time->appDidReturnFromPause();
    EXPECT_TRUE(timer.steps.empty());
    EXPECT_EQ(recorder->count("SHENANEGANS! time was rewound"), 2);
    TimeController::endTimer(&timer);
}

TEST_F(TimeControllerAwayTest, ATripAwayWithinARunCountsOnlyTimeThatPassed) {
    auto* time = bootTime();
    StepTimer timer;
    TimeController::startTimer(&timer);
    // The boot frame has already moved the game clock, so the test compares with this value
    // instead of zero.
    const double gameBefore = time->totalElapsedGameTime;

    // 100 seconds away; frames that still run meanwhile do not count them twice.
    time->prepareForPause();
    engine::Clock::advance(TimeSpan::fromSeconds(100));
    // The game clock must stand still here, or the 100 s added on return would come on top of what
    // these frames counted.
    runFrames(10);
    EXPECT_DOUBLE_EQ(time->totalElapsedGameTime, gameBefore);
    time->appDidReturnFromPause();
    EXPECT_NEAR(time->secondsAway(), 100.0, 1e-6);
    EXPECT_NEAR(time->totalElapsedGameTime, gameBefore + 100.0, 1e-3);

    // The player sets the device clock a day on while 30 seconds pass: 30 seconds.
    timer.steps.clear();
    time->prepareForPause();
    engine::Clock::advance(TimeSpan::fromSeconds(30));
    // By the device clock the trip lasted a day and 30 s. The steady clock saw only the 30 s,
    // which become the steps 10 and 20.
    engine::Clock::setUtcOverride(engine::Clock::utcNow().addDays(1));
    time->appDidReturnFromPause();
    EXPECT_EQ(timer.steps, (std::vector<float>{10, 20}));

    // And back by two days while 30 seconds pass: nothing, with a warning.
    timer.steps.clear();
    time->prepareForPause();
    engine::Clock::advance(TimeSpan::fromSeconds(30));
    // The steady clock again measures 30 s, but the device clock now stands before the moment of
    // leaving, and that alone is enough to refuse the whole trip.
    engine::Clock::setUtcOverride(engine::Clock::utcNow().addDays(-2));
    time->appDidReturnFromPause();
    EXPECT_TRUE(timer.steps.empty());
    EXPECT_EQ(recorder->count("SHENANEGANS! time was rewound"), 1);
    TimeController::endTimer(&timer);
}

TEST_F(TimeControllerAwayTest, ClocksAndStampsFollowTheFrames) {
    // Saved before booting because the clocks are loaded then. The session clock has no saved
    // value and starts at zero in each run.
    GameStateController::setPlayerStringForKey("tce", "120");
    GameStateController::setPlayerStringForKey("tcre", "300");
    harness().setStep(0.5);
    auto* time = bootTime();  // one frame of 0.5 s already counted
    EXPECT_DOUBLE_EQ(time->totalElapsedGameTime, 120.5);
    EXPECT_DOUBLE_EQ(time->totalElapsedSessionTime, 0.5);

    // The first stamp once more than 45 seconds have passed, then every 15.
    runFrames(89);  // 45.0 s
    // With the boot frame, 90 frames of 0.5 s make exactly 45.0 s. The limit must be passed, not
    // just reached, so nothing is written yet.
    EXPECT_FALSE(GameStateController::playerKeyExists("ts1"));
    runFrames(1);  // 45.5 s
    EXPECT_TRUE(GameStateController::playerKeyExists("ts1"));
    // The saved clocks are whole seconds, cut off: 120 + 45.5 is stored as 165 and 300 + 45.5 as
    // 345.
    EXPECT_EQ(GameStateController::playerStringForKey("tce", ""), "165");
    EXPECT_EQ(GameStateController::playerStringForKey("tcre", ""), "345");
    EXPECT_TRUE(GameStateController::playerBoolForKey("tcwo", false));  // no network time
    EXPECT_FALSE(GameStateController::playerKeyExists("tclkg"));
    runFrames(30);  // 60.5 s: not yet more than 15 since
    // The wait runs a full 15 s from the stamp at 45.5 s. The half second by which that stamp was
    // late is not taken off, otherwise a new one would already be due at 60.5 s.
    EXPECT_EQ(GameStateController::playerStringForKey("tce", ""), "165");
    runFrames(1);
    // 61.0 s of frames on top of the loaded 120.
    EXPECT_EQ(GameStateController::playerStringForKey("tce", ""), "181");

    time->totalElapsedGameTime = 59.9;
    time->prepareForPause();
    // Leaving writes at once, without waiting for the countdown, and cuts 59.9 to 59 instead of
    // rounding it.
    EXPECT_EQ(GameStateController::playerStringForKey("tce", ""), "59");
}

TEST_F(TimeControllerAwayTest, SequencedItemsAreFedOneAtATimeInTurn) {
    harness().setStep(0.25);
    auto* time = bootTime();
    // Ends the period in which new items are held back for the simulation, so registering feeds
    // them directly.
    time->resetSimulationMarker(false);
    CountingItem a(false), b(true);
    TimeController::registerSequence(&a);
    TimeController::registerSequence(&b);
    EXPECT_EQ(a.fed.size(), 1u);  // fed at once after the simulation period
    EXPECT_EQ(b.fed.size(), 1u);
    // The first countdown is 1 s and must be passed. The index moves on before the feed, so b at
    // index 1 comes first although a was registered first.
    runFrames(4);  // 1.25 s since boot: the first feed, to index 1
    EXPECT_EQ(b.fed.size(), 2u);
    EXPECT_EQ(a.fed.size(), 1u);
    // Two items share the 5 seconds, which leaves 2.5 s between feeds. Eleven frames make 2.75 s,
    // enough for one feed, and the index wraps round to a.
    runFrames(11);  // more than 2.5 s later: the other one
    EXPECT_EQ(a.fed.size(), 2u);
    EXPECT_EQ(b.fed.size(), 2u);
    TimeController::deregisterSequence(&a);
    TimeController::deregisterSequence(&b);
}

// A listener may read the stamps when leaving and the time away when returning, so the controller
// has to be told first on both occasions. Two listeners are used to show that this holds for more
// than the first one registered.
TEST_F(TimeControllerAwayTest, TheClocksHearThePauseControllerBeforeItsListeners) {
    struct Listener : IPauseable {
        explicit Listener(TimeController* time) : time(time) {}
        void prepareForPause() override {
            stampedBefore = GameStateController::playerKeyExists("ts1");
        }
        void appDidReturnFromPause() override { awaySeen = time->secondsAway(); }
        TimeController* time;
        bool stampedBefore = false;
        // Starts at -1 so that a listener that was never called can be told from one that saw no
        // time away.
        double awaySeen = -1;
    };
    auto* pause = createObject("Pause")->addComponent<ApplicationPauseController>();
    auto* time = bootTime();
    Listener first(time), second(time);
    ApplicationPauseController::registerForPauses(&first);
    ApplicationPauseController::registerForPauses(&second);
    pause->appDidCompleteBooting();

    // The pause goes through the engine's event queue instead of a direct call, so the order
    // tested is the one of real delivery.
    engine().queuePause(true);
    engine().deliverEvents();
    EXPECT_TRUE(first.stampedBefore);
    EXPECT_TRUE(second.stampedBefore);
    engine::Clock::advance(TimeSpan::fromSeconds(42));
    engine().queuePause(false);
    engine().deliverEvents();
    EXPECT_NEAR(first.awaySeen, 42.0, 1e-6);
    EXPECT_NEAR(second.awaySeen, 42.0, 1e-6);
    ApplicationPauseController::deregisterForPauses(&first);
    ApplicationPauseController::deregisterForPauses(&second);
}

// The lists hold plain pointers, so an object that dies without endTimer or deregisterSequence has
// to remove itself. The inner scope ends both lives while the controller goes on.
TEST_F(TimeControllerAwayTest, ADestroyedTimerOrItemLeavesTheLists) {
    auto* time = bootTime();
    {
        StepTimer timer;
        CountingItem item(false);
        TimeController::startTimer(&timer);
        TimeController::registerSequence(&item);
        // Shows that the timer really was listed, without which the empty lists below would prove
        // nothing.
        EXPECT_EQ(time->allTimers.size(), 1u);
    }
    EXPECT_TRUE(time->allTimers.empty());
    EXPECT_TRUE(time->timersToSimulate.empty());
    EXPECT_TRUE(time->allSequencedItems.empty());
    time->whileYouWereAway(TimeSpan::fromSeconds(60));  // nothing dangling is touched
}

// --- cooldowns

class TimeControllerCooldownTest : public TimeControllerAwayTest {};

// The limit belongs to the open side: with a 10 minute interval, 9:59 after the drop is still
// closed and 10:00 is open.
TEST_F(TimeControllerCooldownTest, CooldownsEndExactlyAtTheirInterval) {
    // The value comes first and the key second in these calls.
    EnvironmentController::addEnvironmentValueForKey("10", "raredrop minutes interval");
    EnvironmentController::addEnvironmentValueForKey("30", "cross promo minutes interval");
    EXPECT_TRUE(TimeController::shouldDropRareLoot());  // never dropped
    EXPECT_TRUE(TimeController::shouldShowCrossPromo());
    TimeController::didDropRareLoot();
    TimeController::didShowCrossPromo();
    engine::Clock::advance(TimeSpan::fromMinutes(10) - TimeSpan::fromSeconds(1));
    EXPECT_FALSE(TimeController::shouldDropRareLoot());
    engine::Clock::advance(TimeSpan::fromSeconds(1));
    EXPECT_TRUE(TimeController::shouldDropRareLoot());
    // The clock already stands at 10 minutes, so 19:59 more makes 29:59 since the promo, one
    // second short of its 30.
    engine::Clock::advance(TimeSpan::fromMinutes(20) - TimeSpan::fromSeconds(1));
    EXPECT_FALSE(TimeController::shouldShowCrossPromo());
    engine::Clock::advance(TimeSpan::fromSeconds(1));
    EXPECT_TRUE(TimeController::shouldShowCrossPromo());

    // A stamp in the future does not pass.
    GameStateController::setPlayerDateTimeForKey("tcrarelastdrop",
                                                 TimeController::timeNow().addMinutes(5));
    // Such a stamp gives minus 5 minutes elapsed, which is less than the 10 required.
    EXPECT_FALSE(TimeController::shouldDropRareLoot());
}

// The challenge compares local calendar days, not 24 hours. Completed at 23:59:59 on 9 March, it
// is back one second later because the local day has become 20240310; in UTC it is still the 9th.
TEST_F(TimeControllerCooldownTest, TheDailyChallengeReturnsAtLocalMidnight) {
    EXPECT_FALSE(TimeController::shouldShowDailyChallenge());  // locked until a game unlocks it
    GameStateController::unlockItem(GameStateLocks::dailyChallenge);
    harness().setTimeZoneOffsetMinutes(120);
    // 21:59:59 UTC is 23:59:59 local.
    harness().setUtcNow(*DateTime::fromParts(2024, 3, 9, 21, 59, 59, engine::DateTimeKind::Utc));
    EXPECT_TRUE(TimeController::shouldShowDailyChallenge());
    TimeController::didCompleteDailyChallenge();
    EXPECT_EQ(GameStateController::playerIntForKey("tcchalllastshown", 0), 20240309);
    EXPECT_FALSE(TimeController::shouldShowDailyChallenge());
    engine::Clock::advance(TimeSpan::fromSeconds(1));
    EXPECT_TRUE(TimeController::shouldShowDailyChallenge());
    // The switch wins even though the item is unlocked and a new day has begun.
    EnvironmentController::addEnvironmentValueForKey("yes", "disable daily challenge");
    EXPECT_FALSE(TimeController::shouldShowDailyChallenge());
}

TEST_F(TimeControllerCooldownTest, InterstitialsRecordTheTimeAndTheGameClock) {
    auto* time = bootTime();
    time->totalElapsedGameTime = 90.0;
    TimeController::didShowInterstitial();
    // The game clock is stored in minutes, so 90 s becomes 1.5.
    EXPECT_EQ(GameStateController::playerFloatForKey("tc_interstitial_lastshown_gametime", 0),
              1.5f);
    EXPECT_EQ(GameStateController::playerDateTimeForKey("tc_interstitial_lastshown_datetime"),
              TimeController::timeNow());
}

// Minutes are used up to and including 90, then hours with one decimal: 91 minutes is 1.516 hours
// and reads 1.5. Anything up to 60 s, negative spans included, gives the short text. Hours are not
// turned into days, and large numbers are grouped by thousands.
TEST_F(TimeControllerCooldownTest, HowLongAgoTexts) {
    auto* localization = createObject("Localization")->addComponent<LocalizationController>();
    localization->englishJSON = engine::TextAsset(
        "english.json", R"({"time_ago_unknown": "a while ago", "time_hours_ago": "<1> h ago",
                            "time_minutes_ago": "<1> min ago", "time_ago_short": "just now"})");
    localization->supportedLanguages = {DeviceLanguage::English};
    localization->setLanguage(DeviceLanguage::English);
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {90 * 60, "90 min ago"},
        {91 * 60, "1.5 h ago"},
        {60, "just now"},
        {61, "1 min ago"},
        {-600, "just now"},
        {30 * 3600, "30.0 h ago"},
        {2000 * 3600.0, "2,000.0 h ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeController::howLongAgo(TimeSpan::fromSeconds(c.seconds)), c.text);
    }
    // Sends a time through its text form and back, which covers the overload that parses a stamp.
    const std::string stamp = TimeController::timeNow().addMinutes(-5).toString();
    EXPECT_EQ(TimeController::howLongAgo(stamp), "5 min ago");
    EXPECT_EQ(TimeController::howLongAgo("yesterday-ish"), "a while ago");
    EXPECT_EQ(recorder->count("[TimeController] Could not parse time format: yesterday-ish"), 1);
}

// --- free gifts

class FreeGiftTest : public TimeControllerAwayTest {
  protected:
    // Sets up gift intervals of 10, 20, 30 and 40 minutes for 0 to 3 gifts awarded and 60 for any
    // other count. The item has to be unlocked, since a locked one refuses the gift whatever the
    // time.
    void SetUp() override {
        TimeControllerAwayTest::SetUp();
        GameStateController::unlockItem(GameStateLocks::freeGifts);
        segments = createObject("Segments")->addComponent<SegmentController>();
        segments->bootstrap([] {});
        for (int i = 0; i < 4; ++i)
            EnvironmentController::addEnvironmentValueForKey(
                std::to_string(10 * (i + 1)), "free gift interval " + std::to_string(i));
        EnvironmentController::addEnvironmentValueForKey("60", "free gift interval default");
    }
    SegmentController* segments = nullptr;
};

TEST_F(FreeGiftTest, TheWaitGrowsWithTheGiftsAwarded) {
    EXPECT_TRUE(TimeController::shouldRewardFreeGift());  // never had one
    // With no earlier gift there is nothing to wait for, so the time left is zero instead of the
    // first interval.
    EXPECT_EQ(TimeController::timeTilNextFreeGift(), TimeSpan(0));
    // Indexed by the gifts awarded so far; from 4 on there is no interval of its own and the
    // default of 60 applies.
    const int expected[] = {10, 20, 30, 40, 60, 60};
    for (int awarded = 0; awarded < 6; ++awarded) {
        SCOPED_TRACE(awarded);
        segments->freeGiftsAwarded = awarded;
        EXPECT_EQ(TimeController::minutesForNextFreeGift(), expected[awarded]);
    }
    segments->freeGiftsAwarded = 2;
    TimeController::didRewardFreeGift();
    // The award raises the count before the next wait is worked out: 2 becomes 3, so the wait is
    // 40 minutes and not 30. The new count is saved as the last of the five fields.
    EXPECT_EQ(segments->freeGiftsAwarded, 3);
    EXPECT_EQ(GameStateController::playerStringForKey("segc", ""), "0,0,0,0,3");
    EXPECT_EQ(TimeController::timeTilNextFreeGift(), TimeSpan::fromMinutes(40));
}

// The offer opens when less than 5 s remain, so exactly 5 s is still refused and 4 s is accepted.
// The time left is reported without this margin and stops at zero once the interval has passed.
TEST_F(FreeGiftTest, AGiftIsOfferedFromFiveSecondsBeforeTheIntervalOn) {
    TimeController::didRewardFreeGift();  // one awarded: the next waits 20 minutes
    const TimeSpan interval = TimeSpan::fromMinutes(20);
    struct Case {
        TimeSpan since;
        TimeSpan left;
        bool offered;
    } cases[] = {
        {interval - TimeSpan::fromSeconds(6), TimeSpan::fromSeconds(6), false},
        {interval - TimeSpan::fromSeconds(5), TimeSpan::fromSeconds(5), false},
        {interval - TimeSpan::fromSeconds(4), TimeSpan::fromSeconds(4), true},
        {interval - TimeSpan::fromSeconds(1), TimeSpan::fromSeconds(1), true},
        {interval, TimeSpan(0), true},
        {interval + TimeSpan::fromSeconds(1), TimeSpan(0), true},
    };
    const DateTime given = TimeController::timeNow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since.totalSeconds());
        // Set from the moment of the gift each time, so the cases do not add up.
        harness().setUtcNow(given + c.since);
        EXPECT_EQ(TimeController::timeTilNextFreeGift(), c.left);
        EXPECT_EQ(TimeController::shouldRewardFreeGift(), c.offered);
    }
    EnvironmentController::addEnvironmentValueForKey("yes", "disable free gift");
    EXPECT_FALSE(TimeController::shouldRewardFreeGift());
    // Lifts the switch again, so the refusal that follows can only come from the lock.
    EnvironmentController::addEnvironmentValueForKey("no", "disable free gift");
    GameStateController::lockItem(GameStateLocks::freeGifts);
    EXPECT_FALSE(TimeController::shouldRewardFreeGift());
}

}  // namespace
