/*
 * Keeps a repeating countdown and turns seconds into clock or localized texts. Advancing a timer
 * adds to its elapsed time and folds completed cycles into a counter, while the remaining time and
 * percentages are worked out from the effective duration, which is the duration divided by the
 * speed. The member texts are cached per timer and rebuilt when the shown number changes. The
 * formatting functions split the seconds into fields and write them into buffers shared by all
 * timers, returning copies.
 */
#include "framework/core/time/z_timer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/format.h"
#include "framework/core/time/time_controller.h"
#include "framework/presentation/localization/localization_controller.h"

namespace {

// The two-digit texts "00" to "99" and the three buffers the clock texts are written
// into; shared by every timer, main thread only.
struct TimeTexts {
    std::array<std::array<char, 2>, 100> timePairs{};
    bool filled = false;
    // Only the digits are overwritten later, so the colons of these starting values stay and fix
    // the layout.
    std::string timeString = "00:00:00";
    std::string timeMinutesString = "00:00";
    std::string timeMinutesShort = "0:00";
};

TimeTexts& texts() {
    // Built on first use, so it is ready even for a text requested during static initialisation.
    static TimeTexts t;
    return t;
}

void fillTimePairs() {
    TimeTexts& t = texts();
    if (t.filled) return;
    for (int i = 0; i < 100; ++i)
        t.timePairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    t.filled = true;
}

// The value must be from 0 to 99, since it indexes the table unchecked; callers handle 100 hours
// and more before coming here.
void put(std::string& buffer, std::size_t at, int value) {
    const auto& pair = texts().timePairs[static_cast<std::size_t>(value)];
    buffer[at] = pair[0];
    buffer[at + 1] = pair[1];
}

struct Fields {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// A unit is split off only when the value is more than one whole unit of it.
Fields split(int s) {
    // 90061 s is one day and 3661 s, giving 25 hours, 1 minute and 1 second. Exactly 3600 s is not
    // more than an hour and stays as 60 minutes, and 60 s stays as 60 seconds, so both fields can
    // reach 60.
    int days = 0;
    int rem = s;
    if (s > 86400) {
        days = s / 86400;
        rem = s % 86400;
    }
    Fields f;
    f.hours = days * 24;
    if (rem > 3600) {
        f.hours += rem / 3600;
        rem %= 3600;
    }
    if (rem > 60) {
        f.minutes = rem / 60;
        f.seconds = rem % 60;
    } else {
        f.seconds = rem;
    }
    return f;
}

std::string d2(int value) {
    return engine::format::integerPadded(value, 2);
}

std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the placeholder
    // itself cannot cause an endless loop.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// Nearest whole number, halves to the even neighbour.
int roundEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

ZTimer::ZTimer(float seconds, float elapsedSeconds)
    : duration(seconds), elapsed(elapsedSeconds), effectiveDuration(seconds) {
    // Folds a starting time beyond the duration into cycles at once: 10 s with 25 s elapsed counts
    // 2 cycles and leaves 5 s. In a constructor this call does not reach an override in a derived
    // class.
    incrementTimer(0.0f);
}

void ZTimer::reset() {
    elapsed = 0.0f;
    // A reset keeps the speed, so the effective duration is worked out again from it.
    effectiveDuration = duration / speedMultiplier;
    timerDidCompleteCycles = 0;
}

void ZTimer::reset(float newDuration) {
    duration = newDuration;
    reset();
}

void ZTimer::setSpeedMultiplier(float scaler) {
    speedMultiplier = scaler;
    // The elapsed time is not rescaled. Doubling the speed of a 60 s timer at 40 s leaves 30 s per
    // cycle, so the next advance completes one and goes on from 10 s.
    effectiveDuration = duration / scaler;
}

float ZTimer::cumulativeElapsed() const {
    return static_cast<float>(timerDidCompleteCycles) * duration + elapsed;
}

void ZTimer::incrementTimer(float deltaTime) {
    elapsed += deltaTime;
    // A cycle of no length (or not a number) would count endless cycles.
    if (!(effectiveDuration > 0.0f) || elapsed < effectiveDuration) return;
    // One large advance can complete several cycles: 8 s elapsed plus 25 s with a 10 s cycle gives
    // 3.3, so 3 cycles are counted and 3 s carry over.
    const float r = elapsed / effectiveDuration;
    const float n = std::floor(r);
    timerDidCompleteCycles += static_cast<int>(std::min(n, 2147483647.0f));
    elapsed = (r - n) * effectiveDuration;
}

float ZTimer::percentElapsed() const {
    // A timer without length reports 0 here and in percentRemaining, which avoids dividing by
    // zero; the two then do not add up to 1.
    if (effectiveDuration <= 0.0f) return 0.0f;
    return std::min(elapsed / effectiveDuration, 1.0f);
}

float ZTimer::percentRemaining() const {
    if (effectiveDuration <= 0.0f) return 0.0f;
    return std::max(effectiveDuration - elapsed, 0.0f) / effectiveDuration;
}

float ZTimer::secondsRemaining() const {
    return std::max(effectiveDuration - elapsed, 0.0f);
}

std::string ZTimer::elapsedTimeString() {
    // The inner max keeps the upper bound from falling below the lower one, which clamp does not
    // allow.
    const float t = std::clamp(elapsed, 0.0f, std::max(effectiveDuration, 0.0f));
    const int key = static_cast<int>(t);
    if (key == cachedElapsedTime_ && cachedElapsedString_) return *cachedElapsedString_;
    cachedElapsedTime_ = key;
    cachedElapsedString_ = secondsToString(t, true);
    return *cachedElapsedString_;
}

std::string ZTimer::timeRemainingString() {
    // Halves go to the even number, so 2.5 s left reads as 2 and 3.5 s as 4. The rounded number is
    // the cache key, so the text is built again only when it changes.
    const int n = roundEven(secondsRemaining());
    if (n == cachedRemainingTime_ && cachedRemainingString_ && !cachedRemainingString_->empty())
        return *cachedRemainingString_;
    cachedRemainingTime_ = n;
    cachedRemainingString_ = secondsToString(n, true);
    return *cachedRemainingString_;
}

std::string ZTimer::timeRemainingStringShortFormat() {
    const float r = secondsRemaining();
    const int n = roundEven(r);
    const bool cached =
        cachedRemainingStringShortFormat_ && !cachedRemainingStringShortFormat_->empty();
    if (n == cachedRemainingShortTime_ && cached) return *cachedRemainingStringShortFormat_;
    std::string text;
    // Under ten minutes the text follows each second. Above that it is rebuilt only once at least
    // 60 s have gone since the cached one: built at 7200, it stays until 7140. The cached time is
    // left alone in between, so the difference can grow, and it is widened so that the subtraction
    // cannot overflow.
    if (r < 600.0f) {
        text = secondsToString(n, false);
    } else if (!cached || static_cast<long long>(cachedRemainingShortTime_) - n > 59) {
        text = secondsToTextString(n);
    } else {
        return *cachedRemainingStringShortFormat_;
    }
    cachedRemainingShortTime_ = n;
    cachedRemainingStringShortFormat_ = std::move(text);
    return *cachedRemainingStringShortFormat_;
}

std::string ZTimer::secondsToString(int s, bool showHours) {
    fillTimePairs();
    if (s <= 0) return zeroTime(showHours);
    const Fields f = split(s);
    // The buffers have two places for hours, so from 360000 s on the text is put together
    // separately.
    if (f.hours >= 100) return d2(f.hours) + ":" + d2(f.minutes) + ":" + d2(f.seconds);
    TimeTexts& t = texts();
    if (showHours) {
        put(t.timeString, 0, f.hours);
        put(t.timeString, 3, f.minutes);
        put(t.timeString, 6, f.seconds);
        return t.timeString;
    }
    // There is one place for minutes, so only the second digit of the pair is used: 75 s gives
    // 1:15.
    t.timeMinutesShort[0] = t.timePairs[static_cast<std::size_t>(f.minutes)][1];
    put(t.timeMinutesShort, 2, f.seconds);
    return t.timeMinutesShort;
}

std::string ZTimer::secondsToString(float s, bool showHours) {
    // Truncated toward zero; beyond the int range the hours form still holds.
    const float limited = std::clamp(s, -2147483520.0f, 2147483520.0f);
    return secondsToString(std::isnan(s) ? 0 : static_cast<int>(limited), showHours);
}

std::string ZTimer::secondsToMinutesAndSecondsString(int s) {
    fillTimePairs();
    if (s <= 0) return "00:00";
    const Fields f = split(s);
    if (f.hours >= 100) return d2(f.hours) + ":" + d2(f.minutes);
    TimeTexts& t = texts();
    put(t.timeMinutesString, 0, f.minutes);
    put(t.timeMinutesString, 3, f.seconds);
    return t.timeMinutesString;
}

std::string ZTimer::secondsToMinutesString(int s) {
    fillTimePairs();
    if (s <= 0) return "00:00";
    // Any time left within the first minute shows as one minute, so 00:00 appears only when
    // nothing is left.
    if (s <= 60) return "00:01";
    const Fields f = split(s);
    if (f.hours >= 100) return d2(f.hours) + ":" + d2(f.minutes);
    TimeTexts& t = texts();
    put(t.timeMinutesString, 0, f.hours);
    put(t.timeMinutesString, 3, f.minutes);
    return t.timeMinutesString;
}

std::string ZTimer::secondsToTextString(int s) {
    if (s <= 0) return "0:00";
    const Fields f = split(s);
    // From 3 hours on only hours are shown, rounded up from 11 minutes: 3:10 gives 3 and 3:11
    // gives 4. From 1 hour up to that both parts are shown, and below it minutes alone. A missing
    // localized text gives an empty string.
    if (f.hours >= 3) {
        const int hours = f.hours + (f.minutes >= 11 ? 1 : 0);
        return replaced(LocalizationController::stringForKey("show_time_hours").value_or(""), "<1>",
                        std::to_string(hours));
    }
    if (f.hours >= 1) {
        std::string text =
            replaced(LocalizationController::stringForKey("show_time_hours_minutes").value_or(""),
                     "<1>", std::to_string(f.hours));
        return replaced(std::move(text), "<2>", std::to_string(f.minutes));
    }
    return replaced(LocalizationController::stringForKey("show_time_minutes").value_or(""), "<1>",
                    std::to_string(f.minutes));
}

ZTimer::~ZTimer() {
    // The controller lists timers by plain pointer, so a timer must leave before its memory goes,
    // even if it was never ended.
    TimeController::forget(this);
}
