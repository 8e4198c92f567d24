#pragma once

#include "engine/core/clock.h"

// The system's "now", against which every stamp, cooldown and date fallback is measured.
class TimeController {
  public:
    // Network time while CloudTime is synchronised, else the device's universal time.
    static engine::DateTime timeNow();
    static bool timeIsOnline();
    // The local calendar day of timeNow() as year * 10000 + month * 100 + day.
    static int GetTodayInt();
    // Whole days from 1970-01-01 00:00 to timeNow() in local time.
    static int GetDaysSinceEpochInt();
};
