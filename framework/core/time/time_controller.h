#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/time/i_sequenceable.h"
#include "framework/core/time/z_timer.h"

// The framework's keeper of time, a boot item of the boot scene:
// - the game, real and session clocks in seconds, advanced every late frame; the game and
//   real clocks are kept across runs in the saved state ("tce", "tcre");
// - every started ZTimer advances by the same frame time; registered ISequenceable items
//   are fed the clock one at a time, each once every 5 seconds;
// - time stamps ("ts1", "tclkg", "tcwo") every 15 seconds (the first after 45) and on
//   each trip to the background; on return (and once when booting completes) the time
//   away is simulated in growing steps (10, 20, 30, 50, 80, ... seconds);
// - date-based cooldowns, the daily challenge, free gifts and how-long-ago texts.
//
// The current universal time, timeNow(), is network time while CloudTime is
// synchronised, else the device clock. Time away within one run is measured on the
// machine's steady clock, so neither a device-clock change nor network time arriving
// while away counts as time played; across runs it is timeNow() against the last stamp.
class TimeController : public BootableBehaviour {
    ENGINE_COMPONENT(, TimeController)

  public:
    static constexpr const char* elapsedKey = "tce";
    static constexpr const char* elapsedRealKey = "tcre";
    static constexpr const char* isOfflineTimestampKey = "tcwo";
    static constexpr const char* lkgTimeStampkey = "tclkg";
    static constexpr const char* timestampKey = "ts1";

    TimeController();
    // A copy holds no registrations and starts its clocks afresh.
    TimeController(const TimeController& other);
    ~TimeController() override;

    std::vector<ZTimer*> allTimers;
    std::vector<ISequenceable*> allSequencedItems;
    bool needsSimulation = true;
    std::vector<ZTimer*> timersToSimulate;
    std::vector<ISequenceable*> sequencesToSimulate;
    double totalElapsedGameTime = 0.0;
    double totalElapsedRealTime = 0.0;
    double totalElapsedSessionTime = 0.0;
    bool doIncrement = false;
    bool firstTime = true;
    float timestampCountdown = 45.0f;
    float sequenceCountdown = 1.0f;
    int sequenceIndex = 0;
    engine::DateTime now;
    engine::TimeSpan timeAway;

    // The controller of the loaded scenes; none, with an error line, when there is none.
    static TimeController* instance();

    // --- current time and calendar days
    static engine::DateTime timeNow();
    static bool timeIsOnline();
    // The local calendar day of timeNow() as year * 10000 + month * 100 + day.
    static int GetTodayInt();
    // Whole days from 1970-01-01 00:00 to timeNow() in local time.
    static int GetDaysSinceEpochInt();

    // --- timers and sequenced items (nothing without a controller)
    static void startTimer(ZTimer* theTimer);
    static void endTimer(ZTimer* theTimer);
    static void registerSequence(ISequenceable* theItem);
    static void deregisterSequence(ISequenceable* theItem);

    // --- cooldowns
    static bool shouldDropRareLoot();
    static void didDropRareLoot();
    static bool shouldShowCrossPromo();
    static void didShowCrossPromo();
    static bool shouldShowInterstitial() { return true; }
    static void didShowInterstitial();
    static void resetInterstitialCooldown();
    static bool shouldShowDailyChallenge();
    static void didCompleteDailyChallenge();
    // Tomorrow's local midnight plus a random whole number of hours from 11 to 16.
    static engine::DateTime notificationTimeTomorrow();

    // --- free gifts: the wait grows with the gifts awarded so far
    static int minutesForNextFreeGift();
    static engine::TimeSpan timeTilNextFreeGift();
    static bool shouldRewardFreeGift();
    static void didRewardFreeGift();

    // --- how-long-ago texts
    static std::string howLongAgo(std::string_view rawTimestamp);
    static std::string howLongAgo(engine::TimeSpan span);

    // --- the controller
    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;

    int elapsedGameSeconds() const { return static_cast<int>(totalElapsedGameTime); }
    int elapsedRealSeconds() const { return static_cast<int>(totalElapsedRealTime); }
    int elapsedSessionSeconds() const { return static_cast<int>(totalElapsedSessionTime); }
    float elapsedGameMinutes() const { return static_cast<float>(totalElapsedGameTime) / 60.0f; }
    float elapsedRealMinutes() const { return static_cast<float>(totalElapsedRealTime) / 60.0f; }
    float elapsedSessionMinutes() const {
        return static_cast<float>(totalElapsedSessionTime) / 60.0f;
    }

    void incrementAllTimers(float seconds);
    void incrementAllTimers(int hours, int minutes, int seconds);
    void incrementAllSimulationTimers(float seconds);
    void sequenceAllItems();
    void sequenceAllSimulationItems();
    void resetSimulationMarker(bool needToSimulate);

    // Writes the time stamps and marks the moment of leaving.
    void prepareForPause();
    // Measures the time away and simulates it.
    void appDidReturnFromPause();
    void whileYouWereAway(engine::TimeSpan away);
    double secondsAway() const { return timeAway.totalSeconds(); }

    // Forgets the cached controller (a fresh process); for tests.
    static void resetClassState();

    // Leaves every list of the live controller; called when a timer or item is destroyed.
    static void forget(const ZTimer* timer);
    static void forget(const ISequenceable* item);

  protected:
    void lateUpdate() override;

  private:
    static TimeController* cached();
    void register_(ZTimer* timer);
    void register_(ISequenceable* item);
    void feed(ISequenceable* item);
    void feedNext();
    void writeTimestamps();
    void simulateAway(float seconds);
    void awayStep(float seconds);

    // The moment of the last trip away in this run, on the steady and the device clock.
    std::optional<engine::TimeSpan> leftAtSteady_;
    engine::DateTime leftAtDevice_;
    // Between leaving and returning no frame advances the clocks: the away simulation
    // accounts for that time, so frames that still run (a desktop window in the
    // background) must not count it twice.
    bool away_ = false;
};
