#include "framework/core/time/time_controller.h"

#include "framework/core/time/cloud_time.h"

engine::DateTime TimeController::timeNow() {
    const engine::DateTime cloud = CloudTime::utcTime();
    return cloud == CloudTime::epoc() ? engine::Clock::utcNow() : cloud;
}

bool TimeController::timeIsOnline() {
    return !CloudTime::IsOffine();
}

int TimeController::GetTodayInt() {
    const engine::DateTime local = timeNow().toLocal();
    return local.year() * 10000 + local.month() * 100 + local.day();
}

int TimeController::GetDaysSinceEpochInt() {
    const engine::DateTime local = timeNow().toLocal();
    return static_cast<int>((local.ticks() - engine::DateTime::kUnixEpochTicks) /
                            engine::TimeSpan::kTicksPerDay);
}
