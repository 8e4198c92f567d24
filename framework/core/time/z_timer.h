#pragma once

#include <climits>
#include <optional>
#include <string>

// A repeating timer: a cycle length, the time elapsed in the current cycle and a count of
// completed cycles. It does not watch the clock: TimeController advances every started
// timer each late frame and by each step of the away simulation.
//
// The class also makes the clock texts of countdown displays ("00:00:00", "0:00",
// "00:00") by copying two-digit pairs into long-lived buffers, and a localised words form.
class ZTimer {
  public:
    ZTimer(float seconds, float elapsedSeconds);
    // Leaves the time controller's lists, so that a destroyed timer is never advanced.
    virtual ~ZTimer();
    ZTimer(const ZTimer&) = default;
    ZTimer& operator=(const ZTimer&) = default;

    float duration = 1.0f;
    float elapsed = 0.0f;
    float speedMultiplier = 1.0f;
    int timerDidCompleteCycles = 0;
    bool timerIsActive = false;
    float effectiveDuration = 1.0f;

    void reset();
    void reset(float newDuration);
    void clearCompletedCycles() { timerDidCompleteCycles = 0; }
    float scaledDuration() const { return effectiveDuration; }
    void setSpeedMultiplier(float scaler);
    // percent is a fraction: 1 is a whole cycle.
    void forceElapsedToPercent(float percent) { elapsed = effectiveDuration * percent; }
    // Completed cycles at their unscaled length plus the current cycle's elapsed time.
    float cumulativeElapsed() const;
    // Adds deltaTime; whole cycles passed are counted and the remainder kept. A timer
    // whose scaled cycle is 0 or negative only accumulates time.
    virtual void incrementTimer(float deltaTime);
    float percentElapsed() const;
    float percentRemaining() const;
    float secondsRemaining() const;

    // Cached per whole second.
    std::string elapsedTimeString();
    std::string timeRemainingString();
    // Minutes and seconds below ten minutes, else words rebuilt once a minute.
    std::string timeRemainingStringShortFormat();

    // "HH:MM:SS" with hours, "M:SS" without (minutes above 9 show their last digit).
    static std::string secondsToString(int intervalSeconds, bool showHours);
    static std::string secondsToString(float intervalSeconds, bool showHours);
    static std::string zeroTime(bool showHours) { return showHours ? "00:00:00" : "0:00"; }
    // "MM:SS".
    static std::string secondsToMinutesAndSecondsString(int intervalSeconds);
    // "HH:MM".
    static std::string secondsToMinutesString(int intervalSeconds);
    // Localised words: "show_time_hours", "show_time_hours_minutes", "show_time_minutes".
    static std::string secondsToTextString(int intervalSeconds);

  private:
    int cachedElapsedTime_ = INT_MIN;
    std::optional<std::string> cachedElapsedString_;
    int cachedRemainingTime_ = INT_MIN;
    int cachedRemainingShortTime_ = INT_MIN;
    std::optional<std::string> cachedRemainingString_;
    std::optional<std::string> cachedRemainingStringShortFormat_;
};
