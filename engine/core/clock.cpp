/*
 * Converts between 100 ns ticks and calendar fields, reads and writes dates as text, and supplies
 * the current time and zone offset. DateTime keeps its ticks within the calendar, and its date
 * parts go through a day count relative to 1970, shifted by kEpochDays. Parsing runs a cursor over
 * the text, then passes the fields to fromParts for range checks and adds the fraction last. Clock
 * functions share one mutex-guarded state of optional overrides and fall back to the system when
 * one is empty. Local and universal conversion calls back into Clock::localOffset, so its result
 * depends on the zone in force at the time of the call.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::kTicksPerDay;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = DateTime::kUnixEpochTicks / kTicksPerDay;

std::int64_t clampTicks(std::int64_t t) {
    return std::clamp<std::int64_t>(t, 0, DateTime::kMaxTicks);
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, which keeps yoe
    // within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil, with the same March-based year. Day 0 gives era 4, doe 135080, yoe
// 369, doy 306 and mp 10, hence day 1, month 1 and, after the January and February correction,
// year 1970.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Overrides shared by the whole process; hold the mutex for each access. utcOverride and
// steadyOverride are set together and cleared together, so injected time freezes both clocks.
struct ClockState {
    std::mutex mutex;
    std::optional<DateTime> utcOverride;
    std::optional<int> zoneOverrideMinutes;
    // Frozen while "now" is injected; moved only by advance().
    std::optional<TimeSpan> steadyOverride;
};

// A function-local static is built on first use, with thread-safe initialisation, so the clock
// also works during static initialisation elsewhere.
ClockState& clockState() {
    static ClockState s;
    return s;
}

TimeSpan systemSteadyNow() {
    // CLOCK_BOOTTIME: counts time suspended, cannot be set.
    timespec now{};
    // If the first clock is refused, the monotonic one still cannot be set, though on Linux it
    // leaves out suspended time. Nanoseconds are divided by 100 to give ticks.
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
    return TimeSpan(static_cast<std::int64_t>(now.tv_sec) * TimeSpan::kTicksPerSecond +
                    now.tv_nsec / 100);
}

DateTime systemUtcNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            since);
    return DateTime(DateTime::kUnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

// Small cursor for the date parser.
struct Reader {
    // Does not own the text; the viewed characters must outlive the reader.
    std::string_view s;
    std::size_t i = 0;

    bool done() const { return i >= s.size(); }
    // The end of the text reads as '\0', so accept() of an ordinary character simply fails there.
    // A failed accept() consumes nothing.
    char peek() const { return done() ? '\0' : s[i]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++i;
        return true;
    }
    // Reads between minDigits and maxDigits decimal digits.
    bool number(int minDigits, int maxDigits, int& out) {
        // Stops after maxDigits and leaves further digits for the next check to refuse: "12345"
        // with a maximum of 4 yields 1234 and leaves "5". On failure the digits read stay
        // consumed, so callers give up instead of trying another form.
        int n = 0;
        out = 0;
        while (n < maxDigits && !done() && s[i] >= '0' && s[i] <= '9') {
            out = out * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        return n >= minDigits;
    }
    void spaces() {
        while (!done() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
};

// Reads hour:minute[:second[.fraction]] and checks only the shape; ranges are left to fromParts,
// because an AM/PM mark may still change the hour.
bool parseTime(Reader& r, int& hour, int& minute, int& second, std::int64_t& fractionTicks) {
    if (!r.number(1, 2, hour) || !r.accept(':') || !r.number(2, 2, minute)) return false;
    second = 0;
    fractionTicks = 0;
    if (r.accept(':')) {
        if (!r.number(2, 2, second)) return false;
        if (r.accept('.')) {
            int digits = 0;
            std::int64_t scale = TimeSpan::kTicksPerSecond;
            // Each digit is worth a tenth of the one before: ".25" adds 2 * 1,000,000 and 5 *
            // 100,000, or 2,500,000 ticks. Digits past the seventh are below one tick; they are
            // consumed but dropped, without rounding.
            while (!r.done() && r.peek() >= '0' && r.peek() <= '9') {
                if (digits < 7) {
                    scale /= 10;
                    fractionTicks += (r.peek() - '0') * scale;
                }
                ++digits;
                ++r.i;
            }
            if (digits == 0) return false;
        }
    }
    return true;
}

// ASCII only, so parsing does not depend on the locale.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

TimeSpan TimeSpan::fromSeconds(double seconds) {
    if (std::isnan(seconds)) return TimeSpan(0);
    // Far beyond the calendar either way; keeps the conversion defined.
    constexpr double kLimitSeconds = 9.0e11;
    // 9.0e11 seconds are 9.0e18 ticks, just inside a signed 64-bit integer. Infinities are clamped
    // here too.
    seconds = std::clamp(seconds, -kLimitSeconds, kLimitSeconds);
    // Whole seconds convert exactly; only the fraction is rounded to the nearest tick.
    const double whole = std::trunc(seconds);
    // Both parts carry the sign of the input: -1.5 splits into -1 and -5,000,000 ticks, which add
    // up to -15,000,000.
    const auto fraction =
        static_cast<std::int64_t>(std::llround((seconds - whole) * kTicksPerSecond));
    return TimeSpan(static_cast<std::int64_t>(whole) * kTicksPerSecond + fraction);
}

// Clamping here keeps ticks_ within 0 to kMaxTicks for every constructed value, and the divisions
// in the getters rely on it never being negative.
DateTime::DateTime(std::int64_t ticks, DateTimeKind kind)
    : ticks_(clampTicks(ticks)), kind_(kind) {}

std::optional<DateTime> DateTime::fromParts(int year, int month, int day, int hour, int minute,
                                            int second, DateTimeKind kind) {
    // The month is tested before daysInMonth is used. Second 60 is refused, so leap seconds cannot
    // be represented.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDays;
    const std::int64_t ticks = days * kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                               minute * TimeSpan::kTicksPerMinute +
                               second * TimeSpan::kTicksPerSecond;
    return DateTime(ticks, kind);
}

// Goes through add, so distant values stop at the ends of the calendar; NaN becomes a zero span
// and gives the epoch itself.
DateTime DateTime::fromUnixSeconds(double seconds) {
    return DateTime(kUnixEpochTicks, DateTimeKind::Utc).add(TimeSpan::fromSeconds(seconds));
}

DateTime DateTime::fromUnixMilliseconds(std::int64_t milliseconds) {
    // Bounds the input before it is multiplied by 10,000 so the product cannot overflow; the
    // constructor then clamps the sum to the calendar.
    constexpr std::int64_t kLimit = kMaxTicks / 10'000;
    return DateTime(kUnixEpochTicks + std::clamp(milliseconds, -kLimit, kLimit) * 10'000,
                    DateTimeKind::Utc);
}

void DateTime::civil(int& year, int& month, int& day) const {
    civilFromDays(ticks_ / kTicksPerDay - kEpochDays, year, month, day);
}

int DateTime::year() const {
    int y, m, d;
    civil(y, m, d);
    return y;
}
int DateTime::month() const {
    int y, m, d;
    civil(y, m, d);
    return m;
}
int DateTime::day() const {
    int y, m, d;
    civil(y, m, d);
    return d;
}
// Tick 0 is a midnight, so the time of day follows from division and remainder alone, without the
// calendar conversion.
int DateTime::hour() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24);
}
int DateTime::minute() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60);
}
int DateTime::second() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60);
}
int DateTime::millisecond() const {
    return static_cast<int>(ticks_ / 10'000 % 1000);
}

// Counts days from 1 January of the same year and adds one, so that day is 1 and 31 December is
// 365 or 366.
int DateTime::dayOfYear() const {
    int y, m, d;
    civil(y, m, d);
    const std::int64_t jan1 = daysFromCivil(y, 1, 1) + kEpochDays;
    return static_cast<int>(ticks_ / kTicksPerDay - jan1) + 1;
}

int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7);
}

DateTime DateTime::date() const {
    return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_);
}
TimeSpan DateTime::timeOfDay() const {
    return TimeSpan(ticks_ % kTicksPerDay);
}

double DateTime::toUnixSeconds() const {
    // A double holds whole numbers exactly only up to 2^53, so beyond about 28.5 years from 1970
    // the last ticks may be rounded.
    return static_cast<double>(ticks_ - kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
}

bool DateTime::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for an invalid month means that no day number can be valid in it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The remaining room is compared before adding, so the sum is formed only when it fits. The kind
// is kept.
DateTime DateTime::add(TimeSpan span) const {
    const std::int64_t s = span.ticks();
    // Saturating addition: a span that would leave the calendar stops at its end.
    if (s > 0 && ticks_ > kMaxTicks - s) return DateTime(kMaxTicks, kind_);
    if (s < 0 && ticks_ < -s) return DateTime(0, kind_);
    return DateTime(ticks_ + s, kind_);
}

double DateTime::secondsSince(const DateTime& earlier) const {
    return (*this - earlier).totalSeconds();
}

DateTime DateTime::toLocal() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // add keeps the old kind, so the shifted value has to be relabelled; without that a second
    // toLocal would shift it again.
    return add(Clock::localOffset(*this)).withKind(DateTimeKind::Local);
}

DateTime DateTime::toUniversal() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset belongs to the universal instant; one correction step settles it
    // except inside a daylight-saving jump.
    const DateTime guess = add(-Clock::localOffset(withKind(DateTimeKind::Utc)));
    // Take a zone going from +1 h to +2 h at 01:00 universal time. Local 01:30 is first looked up
    // as if universal and gets +2 h, giving a guess of 23:30 the day before; the offset there is
    // +1 h, so the result is the correct 00:30.
    return add(-Clock::localOffset(guess)).withKind(DateTimeKind::Utc);
}

// Drops the kind and any fraction of a second, so parse restores an equal value only for whole
// seconds.
std::string DateTime::toString() const {
    int y, m, d;
    civil(y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", m, d, y, hour(), minute(),
                  second());
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    Reader r{text};
    r.spaces();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
    const std::size_t start = r.i;
    int first = 0;
    if (!r.number(1, 4, first)) return std::nullopt;
    // Exactly four digits followed by '-' select the ISO form; otherwise the first number is taken
    // as the month.
    if (r.i - start == 4 && r.accept('-')) {
        // ISO 8601.
        year = first;
        if (!r.number(2, 2, month) || !r.accept('-') || !r.number(2, 2, day)) return std::nullopt;
        // A space starts a time only when a digit follows, so trailing spaces after a bare date
        // remain acceptable.
        const bool spaceThenDigit = r.peek() == ' ' && r.i + 1 < text.size() &&
                                    text[r.i + 1] >= '0' && text[r.i + 1] <= '9';
        if (r.accept('T') || (spaceThenDigit && r.accept(' '))) {
            if (!parseTime(r, hour, minute, second, fraction)) return std::nullopt;
        }
        if (r.accept('Z')) kind = DateTimeKind::Utc;
    } else {
        // Invariant general form: month/day/year [hour:minute[:second] [AM|PM]].
        month = first;
        if (r.i - start > 2 || !r.accept('/') || !r.number(1, 2, day) || !r.accept('/') ||
            !r.number(4, 4, year))
            return std::nullopt;
        r.spaces();
        if (!r.done()) {
            if (!parseTime(r, hour, minute, second, fraction)) return std::nullopt;
            r.spaces();
            // Looks for the M in second place; other trailing text falls through to the final end
            // check and is refused there.
            if (r.i + 1 < text.size() && (upper(text[r.i + 1]) == 'M')) {
                const char ap = upper(text[r.i]);
                if (ap != 'A' && ap != 'P') return std::nullopt;
                if (hour < 1 || hour > 12) return std::nullopt;
                // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
                hour = hour % 12 + (ap == 'P' ? 12 : 0);
                r.i += 2;
            }
        }
    }
    r.spaces();
    if (!r.done()) return std::nullopt;
    auto result = fromParts(year, month, day, hour, minute, second, kind);
    if (!result) return std::nullopt;
    // fromParts takes whole seconds only. The fraction is at most 9,999,999 ticks, so even the
    // last second of year 9999 stays in range.
    return result->add(TimeSpan(fraction));
}

DateTime Clock::utcNow() {
    auto& s = clockState();
    {
        // The lock covers only the override; it is released before the system clock is read.
        std::lock_guard lock(s.mutex);
        if (s.utcOverride) return *s.utcOverride;
    }
    return systemUtcNow();
}

DateTime Clock::now() {
    return utcNow().toLocal();
}

void Clock::setUtcOverride(std::optional<DateTime> utc) {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    s.utcOverride = utc ? std::optional<DateTime>(utc->withKind(DateTimeKind::Utc)) : std::nullopt;
    // Only the first injection freezes the steady clock. Replacing the override later leaves it
    // where it is, so a jump of the wall clock does not show up in measured spans.
    if (utc && !s.steadyOverride) s.steadyOverride = systemSteadyNow();
    if (!utc) s.steadyOverride.reset();
}

TimeSpan Clock::steadyNow() {
    auto& s = clockState();
    {
        std::lock_guard lock(s.mutex);
        if (s.steadyOverride) return *s.steadyOverride;
    }
    return systemSteadyNow();
}

void Clock::advance(TimeSpan span) {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    // Reads the system clock directly because utcNow() would lock the same non-recursive mutex
    // again.
    const DateTime base = s.utcOverride ? *s.utcOverride : systemUtcNow();
    s.utcOverride = base.add(span);
    // Moves by the same span as the wall clock, but without the calendar's limits.
    s.steadyOverride = (s.steadyOverride ? *s.steadyOverride : systemSteadyNow()) + span;
}

bool Clock::hasUtcOverride() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.utcOverride.has_value();
}

TimeSpan Clock::localOffset(const DateTime& utc) {
    auto& s = clockState();
    {
        std::lock_guard lock(s.mutex);
        if (s.zoneOverrideMinutes)
            return TimeSpan(*s.zoneOverrideMinutes * TimeSpan::kTicksPerMinute);
    }
    // Rounds down rather than toward zero, so half a second before 1970 belongs to second -1, not
    // 0.
    const auto seconds = static_cast<std::time_t>(std::floor(utc.toUnixSeconds()));
    std::tm local{};
    // A time the system cannot convert is treated as having no offset.
    if (::localtime_r(&seconds, &local) == nullptr) return TimeSpan(0);
    return TimeSpan(static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond);
}

void Clock::setTimeZoneOverride(std::optional<int> offsetMinutes) {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    s.zoneOverrideMinutes = offsetMinutes;
}

void Clock::reset() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    // Both time overrides go together, so neither clock stays frozen alone.
    s.utcOverride.reset();
    s.zoneOverrideMinutes.reset();
    s.steadyOverride.reset();
}

}  // namespace engine
