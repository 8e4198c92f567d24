/*
 * Advances the game's timers and clock totals by frame time, stamps the saved state at intervals
 * and feeds registered items in turn. Frames count nothing until bootstrapDidComplete has loaded
 * the totals, nor between a pause and the return from it. On return the absence is measured and
 * replayed through the same timers and items in growing steps. The lists hold bare pointers, which
 * forget takes out when an item is destroyed. The cooldowns, daily challenge and free gifts don't
 * use timers: they compare saved dates with the current network or device time.
 */
#include "framework/core/time/time_controller.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/time/segment_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_controller.h"

using engine::DateTime;
using engine::TimeSpan;

namespace {

// Holds a handle and not a pointer, so that cached can resolve it afresh on each call instead of
// keeping an address that may have gone stale.
engine::ObjectHandle& sharedInstance() {
    static engine::ObjectHandle handle;
    return handle;
}

// Compares addresses only and does nothing when the item is absent, so it can be used on an object
// that is being destroyed and called twice for the same one.
template <class T>
void eraseAll(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
bool contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The search resumes behind the inserted value, so a value that contains the placeholder is not
// replaced again without end.
std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string localized(const char* key) {
    return LocalizationController::stringForKey(key).value_or(std::string());
}

// The standard text of a span: [-][d.]hh:mm:ss[.fffffff].
std::string spanText(TimeSpan span) {
    std::int64_t ticks = span.ticks();
    std::string out;
    // The sign is taken off first, because division and remainder of a negative number would put a
    // minus into each field. Minus 90 seconds becomes "-00:01:30".
    if (ticks < 0) {
        out = "-";
        ticks = -ticks;
    }
    const std::int64_t days = ticks / TimeSpan::kTicksPerDay;
    const std::int64_t rest = ticks % TimeSpan::kTicksPerDay;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d",
                  static_cast<int>(rest / TimeSpan::kTicksPerHour),
                  static_cast<int>(rest / TimeSpan::kTicksPerMinute % 60),
                  static_cast<int>(rest / TimeSpan::kTicksPerSecond % 60));
    if (days > 0) out += std::to_string(days) + ".";
    out += buffer;
    // The fraction is padded to seven digits, so one and a half seconds reads "00:00:01.5000000";
    // whole seconds get no fraction at all.
    if (const std::int64_t fraction = rest % TimeSpan::kTicksPerSecond; fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
        out += buffer;
    }
    return out;
}

// A key that was never written reads as the earliest date, which gives a huge number of minutes,
// so a cooldown that never started counts as over.
double minutesSince(const char* key) {
    const DateTime last = GameStateController::playerDateTimeForKey(key, DateTime::minValue());
    return (TimeController::timeNow() - last).totalMinutes();
}

}  // namespace

// The derived part is already gone here, so forget may compare the address but must not call the
// item.
ISequenceable::~ISequenceable() {
    TimeController::forget(this);
}

TimeController::TimeController() {
    allTimers.reserve(8);
    allSequencedItems.reserve(8);
    timersToSimulate.reserve(8);
    sequencesToSimulate.reserve(8);
}

// Registrations and elapsed totals stay with the source; the copy starts with empty lists.
TimeController::TimeController(const TimeController& other) : BootableBehaviour(other) {}

// Clears the shared handle only if it is this object's, so destroying a second controller leaves
// the current one in place.
TimeController::~TimeController() {
    if (sharedInstance() == handle()) sharedInstance() = {};
}

TimeController* TimeController::cached() {
    return static_cast<TimeController*>(engine::Object::resolve(sharedInstance()));
}

TimeController* TimeController::instance() {
    if (TimeController* controller = cached()) return controller;
    TimeController* found = engine::findObjectOfType<TimeController>();
    if (found == nullptr) {
        ZDebug::LogError(
            "[TimeController] Could not locate a TimeController object. You have to have "
            "exactly one TimeController in the scene.");
        return nullptr;
    }
    sharedInstance() = found->handle();
    return found;
}

void TimeController::resetClassState() {
    sharedInstance() = {};
}

// --- current time and calendar days

DateTime TimeController::timeNow() {
    return CloudTime::nowOrDeviceTime();
}

bool TimeController::timeIsOnline() {
    return !CloudTime::IsOffine();
}

// 7 March 2024 gives 20240307. Such numbers sort like the dates themselves, which
// shouldShowDailyChallenge relies on.
int TimeController::GetTodayInt() {
    const DateTime local = timeNow().toLocal();
    return local.year() * 10000 + local.month() * 100 + local.day();
}

// Local ticks are counted from the epoch, so the number goes up at local midnight and not at
// midnight UTC.
int TimeController::GetDaysSinceEpochInt() {
    const DateTime local = timeNow().toLocal();
    return static_cast<int>((local.ticks() - DateTime::kUnixEpochTicks) / TimeSpan::kTicksPerDay);
}

// --- timers and sequenced items

void TimeController::startTimer(ZTimer* theTimer) {
    if (theTimer == nullptr) return;
    if (TimeController* controller = instance()) controller->register_(theTimer);
}

void TimeController::endTimer(ZTimer* theTimer) {
    if (theTimer == nullptr) return;
    theTimer->timerIsActive = false;
    if (TimeController* controller = instance()) eraseAll(controller->allTimers, theTimer);
}

void TimeController::registerSequence(ISequenceable* theItem) {
    if (TimeController* controller = instance()) controller->register_(theItem);
}

void TimeController::deregisterSequence(ISequenceable* theItem) {
    if (TimeController* controller = instance()) eraseAll(controller->allSequencedItems, theItem);
}

// Uses cached and not instance: destructors also run while a scene is torn down, when a search
// would be wasted and a missing controller would be logged as an error.
void TimeController::forget(const ZTimer* timer) {
    if (TimeController* controller = cached()) {
        eraseAll(controller->allTimers, timer);
        eraseAll(controller->timersToSimulate, timer);
    }
}

void TimeController::forget(const ISequenceable* item) {
    if (TimeController* controller = cached()) {
        eraseAll(controller->allSequencedItems, item);
        eraseAll(controller->sequencesToSimulate, item);
    }
}

// The first registration of either kind clears both lists. A timer already listed is only marked
// active again, since a second entry would advance it twice per frame.
void TimeController::register_(ZTimer* timer) {
    if (firstTime) {
        firstTime = false;
        allSequencedItems.clear();
        allTimers.clear();
    }
    if (!contains(allTimers, timer)) {
        allTimers.push_back(timer);
        if (needsSimulation) timersToSimulate.push_back(timer);
    }
    timer->timerIsActive = true;
}

void TimeController::register_(ISequenceable* item) {
    if (firstTime) {
        firstTime = false;
        allSequencedItems.clear();
        allTimers.clear();
    }
    if (item != nullptr && contains(allSequencedItems, item)) return;
    allSequencedItems.push_back(item);
    // A new item gets its clock at once instead of waiting for its turn in feedNext. During a
    // simulation it is queued for sequenceAllSimulationItems instead.
    if (needsSimulation) {
        sequencesToSimulate.push_back(item);
    } else {
        feed(item);
    }
}

void TimeController::feed(ISequenceable* item) {
    if (item == nullptr) {
        ZDebug::LogError("[TimeController] I have a null sequence item! this seems bad");
        return;
    }
    // The cast drops the fraction, so 59.9 seconds is fed as 59.
    const double clock = item->requiresRealTime() ? totalElapsedRealTime : totalElapsedGameTime;
    item->setTicks(static_cast<int>(clock));
}

void TimeController::feedNext() {
    sequenceCountdown = 5.0f;
    if (allSequencedItems.empty()) return;
    // The wait is divided by the number of items, so that a full round takes about five seconds:
    // four items are fed 1.25 seconds apart. At most one is fed per frame, so a very long list
    // takes longer.
    sequenceCountdown = 5.0f / static_cast<float>(allSequencedItems.size());
    // The index is checked against the present size after the step, so a list that has shrunk
    // since the last turn just wraps to its start.
    if (++sequenceIndex >= static_cast<int>(allSequencedItems.size())) sequenceIndex = 0;
    feed(allSequencedItems[static_cast<std::size_t>(sequenceIndex)]);
}

void TimeController::incrementAllTimers(float seconds) {
    // A copy: a timer may end itself (or another) while it advances.
    const std::vector<ZTimer*> timers = allTimers;
    // The check against the live list skips a timer that was removed during this loop and whose
    // pointer may no longer be valid.
    for (ZTimer* timer : timers)
        if (contains(allTimers, timer)) timer->incrementTimer(seconds);
    // Added after the loop, so a timer that reads the game total while advancing sees the value
    // from before this step.
    totalElapsedGameTime += seconds;
}

void TimeController::incrementAllTimers(int hours, int minutes, int seconds) {
    incrementAllTimers(static_cast<float>(hours * 3600 + minutes * 60 + seconds));
}

void TimeController::incrementAllSimulationTimers(float seconds) {
    const std::vector<ZTimer*> timers = timersToSimulate;
    for (ZTimer* timer : timers)
        if (contains(timersToSimulate, timer)) timer->incrementTimer(seconds);
    totalElapsedGameTime += seconds;
}

void TimeController::sequenceAllItems() {
    // Copied for the same reason as the timers: setTicks may register or remove items, which would
    // invalidate the iteration.
    const std::vector<ISequenceable*> items = allSequencedItems;
    for (ISequenceable* item : items)
        if (contains(allSequencedItems, item)) feed(item);
}

void TimeController::sequenceAllSimulationItems() {
    const std::vector<ISequenceable*> items = sequencesToSimulate;
    for (ISequenceable* item : items)
        if (contains(sequencesToSimulate, item)) feed(item);
}

void TimeController::resetSimulationMarker(bool needToSimulate) {
    if (!needToSimulate) {
        timersToSimulate.clear();
        sequencesToSimulate.clear();
    }
    needsSimulation = needToSimulate;
}

// --- boot and frames

void TimeController::bootstrap(Completion completion) {
    needsCompletion = true;
    if (completion) completion();
}

// Game and real time go on from the saved totals, while session time starts at zero. The
// completion is not called here but handed on to run on the next frame.
void TimeController::bootstrapDidComplete(Completion completion) {
    doIncrement = true;
    totalElapsedGameTime = GameStateController::playerDoubleForKey(elapsedKey, 0.0);
    totalElapsedRealTime = GameStateController::playerDoubleForKey(elapsedRealKey, 0.0);
    totalElapsedSessionTime = 0.0;
    AnimationHelper::playOnNextFrame(this, std::move(completion));
}

void TimeController::lateUpdate() {
    // While away the frames must add nothing, because the whole absence is added on return and
    // would otherwise be counted twice.
    if (!doIncrement || away_) return;
    const float d = engine::Time::deltaTime();
    incrementAllTimers(d);
    totalElapsedRealTime += d;
    totalElapsedSessionTime += d;
    timestampCountdown -= d;
    if (timestampCountdown < 0.0f) {
        // Restarts at the full interval without carrying the overshoot, so one very long frame
        // causes a single write and not several.
        timestampCountdown = 15.0f;
        writeTimestamps();
    }
    sequenceCountdown -= d;
    if (sequenceCountdown < 0.0f) feedNext();
}

void TimeController::writeTimestamps() {
    const DateTime t = timeNow();
    now = t;
    if (CloudTime::IsOffine()) {
        ZDebug::LogGreen("[TimeController] We are offline, relying on system time");
        GameStateController::setPlayerBoolForKey(isOfflineTimestampKey, true);
    } else {
        GameStateController::setPlayerBoolForKey(isOfflineTimestampKey, false);
        // This key moves only with network time, while timestampKey below takes any time.
        // appDidReturnFromPause compares the two.
        GameStateController::setPlayerDateTimeForKey(lkgTimeStampkey, t);
    }
    GameStateController::setPlayerDateTimeForKey(timestampKey, t);
    // Stored as whole seconds, so 12.9 is saved as "12" and a restart loses less than a second of
    // each total.
    GameStateController::setPlayerStringForKey(
        elapsedKey, std::to_string(static_cast<long long>(totalElapsedGameTime)));
    GameStateController::setPlayerStringForKey(
        elapsedRealKey, std::to_string(static_cast<long long>(totalElapsedRealTime)));
}

// --- away

void TimeController::prepareForPause() {
    writeTimestamps();
    // Two clocks are kept: the steady one measures how long the absence lasts, and the device one
    // shows whether it was set back meanwhile.
    leftAtSteady_ = engine::Clock::steadyNow();
    leftAtDevice_ = engine::Clock::utcNow();
    away_ = true;
}

void TimeController::appDidReturnFromPause() {
    // A player who never had network time has no "tclkg"; read as now it would be later
    // than every stamp and no time away would ever count.
    const bool hasLkg = GameStateController::playerKeyExists(lkgTimeStampkey);
    const DateTime lkg =
        hasLkg ? GameStateController::playerDateTimeForKey(lkgTimeStampkey) : DateTime::minValue();
    // A first start has no stamp yet: it reads as now (as the state's reader would answer),
    // without the reader's warnings about a missing key.
    const DateTime t = timeNow();
    const DateTime last = GameStateController::playerKeyExists(timestampKey)
                              ? GameStateController::playerDateTimeForKey(timestampKey)
                              : t;
    now = t;
    bool rewound;
    if (leftAtSteady_) {
        // Back within this run: the steady clock says how long; a device clock that went
        // back meanwhile means the player is playing with it, so nothing is simulated.
        timeAway = engine::Clock::steadyNow() - *leftAtSteady_;
        rewound = engine::Clock::utcNow() < leftAtDevice_;
    } else {
        // After a fresh start there is no steady reading, so the length comes from the saved
        // stamp. On a first start both times are equal, and the absence is zero.
        timeAway = t - last;
        rewound = timeAway < TimeSpan(0);
    }
    // Both are cleared before the early return below, so frames count again even when the absence
    // is not simulated, and an old steady reading is not used twice.
    leftAtSteady_.reset();
    away_ = false;
    if (rewound)
        ZDebug::LogOrange(
            "[TimeController] SHENANEGANS! time was rewound and therefore shenanigans.");
    // An online write gives both keys the same time, which passes. If network time last said 12:00
    // and a later offline stamp says 11:00, the device clock was behind, and the absence is not
    // counted.
    if (lkg > last) {
        ZDebug::LogOrange(
            "[TimeController] SHENANEGANS! we are setting our clock back in preparation of a "
            "forward wind and therefore shenanigans.");
        return;
    }
    if (!rewound) whileYouWereAway(timeAway);
}

void TimeController::whileYouWereAway(TimeSpan away) {
    ZDebug::LogBlue("[TimeController] whileYouWereAway: " + spanText(away));
    simulateAway(static_cast<float>(away.totalSeconds()));
}

void TimeController::simulateAway(float remaining) {
    float a = 0.0f;
    float b = 10.0f;
    // Each step is the sum of the two before it: 10, 20, 30, 50, 80, 130 and so on. An absence of
    // 100 seconds runs as 10, 20, 30 and a last 40, and a full hour takes only 11 steps. Short
    // absences stay fine-grained and long ones stay cheap.
    while (remaining > 0.0f) {
        const float c = a + b;
        awayStep(remaining <= c ? remaining : c);
        remaining -= c;
        a = b;
        b = c;
    }
    resetSimulationMarker(false);
}

void TimeController::awayStep(float seconds) {
    totalElapsedRealTime += seconds;
    // The limit applies to one step and not to the whole absence. The first step that can pass it
    // is the sixth, after 190 seconds, so the session restarts for absences of more than 310
    // seconds. With 400 seconds the sixth step resets it and the last one adds 80.
    if (seconds > 120.0f) {
        totalElapsedSessionTime = 0.0;
        NotificationServer::instance().postNotification("ResetSessionStats");
    } else {
        totalElapsedSessionTime += seconds;
    }
    // Adds the step to the game total too, so only real and session time are added above. The
    // items follow last and see both clocks already advanced.
    incrementAllTimers(seconds);
    sequenceAllItems();
}

// --- cooldowns

bool TimeController::shouldDropRareLoot() {
    ZDebug::LogGreen("SHOULD drop?");
    // Asking changes nothing; the cooldown starts again only when didDropRareLoot stores a new
    // date.
    return minutesSince("tcrarelastdrop") >=
           EnvironmentController::intForKey("raredrop minutes interval");
}

void TimeController::didDropRareLoot() {
    GameStateController::setPlayerDateTimeForKey("tcrarelastdrop", timeNow());
}

bool TimeController::shouldShowCrossPromo() {
    return minutesSince("tcpromolastshown") >=
           EnvironmentController::intForKey("cross promo minutes interval");
}

void TimeController::didShowCrossPromo() {
    GameStateController::setPlayerDateTimeForKey("tcpromolastshown", timeNow());
}

void TimeController::didShowInterstitial() {
    resetInterstitialCooldown();
}

void TimeController::resetInterstitialCooldown() {
    GameStateController::setPlayerDateTimeForKey("tc_interstitial_lastshown_datetime", timeNow());
    TimeController* controller = instance();
    // The game minutes are stored beside the date, so the cooldown has a mark in play time as
    // well; without a controller that mark is 0.
    const float minutes = controller ? controller->elapsedGameMinutes() : 0.0f;
    GameStateController::setPlayerFloatForKey("tc_interstitial_lastshown_gametime", minutes);
}

bool TimeController::shouldShowDailyChallenge() {
    if (EnvironmentController::boolForKey("disable daily challenge") ||
        GameStateController::itemIsLocked(GameStateLocks::dailyChallenge))
        return false;
    // A missing key reads as 0, below any real date. Once completed, the stored day equals today
    // and the challenge stays away until local midnight.
    return GameStateController::playerIntForKey("tcchalllastshown", 0) < GetTodayInt();
}

void TimeController::didCompleteDailyChallenge() {
    const int d = GetTodayInt();
    ZDebug::LogGreen("[TimeController] TODAY: " + std::to_string(d));
    GameStateController::setPlayerIntForKey("tcchalllastshown", d);
}

DateTime TimeController::notificationTimeTomorrow() {
    // Dropping the time of day first makes this tomorrow's local midnight, so a draw of 14 below
    // means 14:00 tomorrow.
    const DateTime tomorrow = timeNow().toLocal().date().addDays(1);
    return tomorrow.addHours(engine::Random::range(11, 17));
}

// --- free gifts

int TimeController::minutesForNextFreeGift() {
    SegmentController* segments = SegmentController::instance();
    const int awarded = segments ? segments->freeGiftsAwarded : 0;
    // The first four gifts have an interval of their own, keyed 0 to 3, and later ones share the
    // default. Without a segment controller the count is taken as 0.
    if (awarded < 4)
        return EnvironmentController::intForKey("free gift interval " + std::to_string(awarded));
    return EnvironmentController::intForKey("free gift interval default");
}

TimeSpan TimeController::timeTilNextFreeGift() {
    const DateTime last =
        GameStateController::playerDateTimeForKey("tcgiftlastdrop", DateTime::minValue());
    const DateTime next = last.addMinutes(minutesForNextFreeGift());
    const DateTime t = timeNow();
    // Never negative. With a gift at 12:00 and an interval of 30 minutes, 12:10 gives 20 minutes
    // and 12:45 gives zero, as does a player who never had a gift.
    return next <= t ? TimeSpan(0) : next - t;
}

bool TimeController::shouldRewardFreeGift() {
    if (EnvironmentController::boolForKey("disable free gift") ||
        GameStateController::itemIsLocked(GameStateLocks::freeGifts))
        return false;
    // A gift counts as due up to five seconds early.
    return timeTilNextFreeGift() < TimeSpan::fromSeconds(5.0);
}

void TimeController::didRewardFreeGift() {
    const DateTime t = timeNow();
    // Raises the count that minutesForNextFreeGift reads, so after the very first gift the wait
    // uses interval 1 and no longer interval 0.
    SegmentController::freeGiftDidAward();
    GameStateController::setPlayerDateTimeForKey("tcgiftlastdrop", t);
}

// --- how long ago

std::string TimeController::howLongAgo(std::string_view rawTimestamp) {
    const auto parsed = DateTime::parse(rawTimestamp);
    if (!parsed) {
        ZDebug::LogWarning("[TimeController] Could not parse time format: " +
                           std::string(rawTimestamp));
        return localized("time_ago_unknown");
    }
    return howLongAgo(timeNow() - *parsed);
}

std::string TimeController::howLongAgo(TimeSpan span) {
    // Up to an hour and a half the text stays in minutes: 75 minutes reads as 75, while 96 minutes
    // reads as 1.6 hours. A minute or less gets the short text, and so does a stamp in the future,
    // whose span is negative.
    if (span.totalHours() > 1.5)
        return replaced(localized("time_hours_ago"), "<1>",
                        engine::format::grouped(span.totalHours(), 1));
    if (span.totalMinutes() > 1.0)
        return replaced(localized("time_minutes_ago"), "<1>",
                        engine::format::grouped(span.totalMinutes(), 0));
    return localized("time_ago_short");
}
