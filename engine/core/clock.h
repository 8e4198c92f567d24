#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A length of time in ticks of 100 ns.
class TimeSpan {
  public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    // Rounded to the nearest tick.
    static TimeSpan fromSeconds(double seconds);
    static TimeSpan fromMinutes(double minutes) { return fromSeconds(minutes * 60.0); }
    static TimeSpan fromHours(double hours) { return fromSeconds(hours * 3600.0); }
    static TimeSpan fromDays(double days) { return fromSeconds(days * 86400.0); }

    constexpr std::int64_t ticks() const { return ticks_; }
    double totalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
    double totalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
    double totalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
    double totalDays() const { return static_cast<double>(ticks_) / kTicksPerDay; }
    // Parts of the span, each carrying the span's sign (-1 h 30 min: hours -1, minutes -30).
    constexpr int days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
    constexpr int hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    constexpr int minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    constexpr int seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    constexpr int milliseconds() const { return static_cast<int>(ticks_ / 10'000 % 1000); }

    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

  private:
    std::int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified, Utc, Local };

// A calendar date and time of day: ticks of 100 ns since 0001-01-01 00:00:00 in the
// proleptic Gregorian calendar, from 0001-01-01 to 9999-12-31 23:59:59.9999999, plus a
// kind. Comparison and differences look at the ticks only, not the kind. Arithmetic
// that would leave the range is clamped to it.
class DateTime {
  public:
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
    // Ticks at 1970-01-01 00:00:00.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Ticks outside the range are clamped.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Out-of-range fields give std::nullopt.
    static std::optional<DateTime> fromParts(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime minValue() { return DateTime(0); }
    static DateTime maxValue() { return DateTime(kMaxTicks); }
    static DateTime unixEpoch() { return DateTime(kUnixEpochTicks, DateTimeKind::Utc); }
    static DateTime fromUnixSeconds(double seconds);
    static DateTime fromUnixMilliseconds(std::int64_t milliseconds);

    std::int64_t ticks() const { return ticks_; }
    DateTimeKind kind() const { return kind_; }
    DateTime withKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int dayOfYear() const;
    // 0 = Sunday ... 6 = Saturday.
    int dayOfWeek() const;
    // Midnight of the same day, same kind.
    DateTime date() const;
    TimeSpan timeOfDay() const;
    double toUnixSeconds() const;
    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    DateTime add(TimeSpan span) const;
    DateTime addSeconds(double seconds) const { return add(TimeSpan::fromSeconds(seconds)); }
    DateTime addMinutes(double minutes) const { return add(TimeSpan::fromMinutes(minutes)); }
    DateTime addHours(double hours) const { return add(TimeSpan::fromHours(hours)); }
    DateTime addDays(double days) const { return add(TimeSpan::fromDays(days)); }
    // Seconds from `earlier` to this instant (negative when `earlier` is later).
    double secondsSince(const DateTime& earlier) const;

    // Universal and local forms through the clock's time zone. A Utc value stays as it is
    // under toUniversal, a Local one under toLocal; Unspecified counts as local for
    // toUniversal and as universal for toLocal.
    DateTime toLocal() const;
    DateTime toUniversal() const;

    // Invariant general text "MM/dd/yyyy HH:mm:ss" (no time-zone mark).
    std::string toString() const;
    // Reads the invariant general form back, leniently: one- or two-digit month, day and
    // hour, optional seconds, an optional AM/PM mark, or a date alone; also ISO
    // "yyyy-MM-dd[THH:mm:ss[.fffffff]][Z]". The result has kind Unspecified (Utc for a
    // trailing "Z"). Anything else gives std::nullopt.
    static std::optional<DateTime> parse(std::string_view text);

    DateTime operator+(TimeSpan span) const { return add(span); }
    DateTime operator-(TimeSpan span) const { return add(-span); }
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
    auto operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

  private:
    void civil(int& year, int& month, int& day) const;

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// The wall clock and time zone, both injectable so that tests control "now".
class Clock {
  public:
    // Current universal time (kind Utc): the override when set, else the system clock.
    static DateTime utcNow();
    // Current local time (kind Local) through localOffset.
    static DateTime now();
    // Fixes "now" (kind forced to Utc); std::nullopt returns to the system clock.
    static void setUtcOverride(std::optional<DateTime> utc);
    // Moves the override forward (starting it at the current system time if none is set).
    static void advance(TimeSpan span);
    static bool hasUtcOverride();
    // A clock that only moves forward and that nobody can set (time since the machine
    // started, suspended time included), for measuring spans. While "now" is injected it
    // stands still and moves only with advance(), not with setUtcOverride().
    static TimeSpan steadyNow();

    // Local time minus universal time at the given universal instant: the override when
    // set, else the system time zone (daylight saving included).
    static TimeSpan localOffset(const DateTime& utc);
    static TimeSpan localOffset() { return localOffset(utcNow()); }
    // A fixed offset east of Greenwich in minutes (-60 for UTC-1); std::nullopt returns
    // to the system time zone.
    static void setTimeZoneOverride(std::optional<int> offsetMinutes);

    // Clears both overrides.
    static void reset();
};

}  // namespace engine
