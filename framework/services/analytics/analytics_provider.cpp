/*
 * Hands user ids, events and flushes to the platform's analytics service. An event is first
 * checked for the service's reserved prefix, in its name and then in its keys, and is dropped
 * whole with a logged error if either begins with it. Refusals are logged rather than thrown, so
 * the caller is not told of them.
 */
#include "framework/services/analytics/analytics_provider.h"

#include <string>

#include "framework/core/log/zdebug.h"
#include "framework/core/util/string_extensions.h"

namespace {
constexpr const char* kCustomEventHelp = "see docs/framework-services.md, Analytics";
}

void EngineAnalyticsProvider::setUserID(std::string_view userID) {
    engine::AnalyticsService::current()->setUserId(userID);
}

void EngineAnalyticsProvider::logEvent(std::string_view eventType,
                                       const engine::AnalyticsEventData& eventData) {
    const std::string_view prefix = engine::AnalyticsService::kReservedPrefix;
    if (StringExtensions::StartsWithFast(eventType, prefix)) {
        ZDebug::LogError("[EngineAnalyticsProvider] Event '" + std::string(eventType) +
                         "' not sent: the prefix '" + std::string(prefix) +
                         "' is reserved by the analytics service (" + kCustomEventHelp + ")");
        return;
    }
    // Stops at the first reserved key, so an event with several logs one error. Only the start of
    // a key counts: the prefix further inside is allowed.
    for (const auto& [key, value] : eventData) {
        if (StringExtensions::StartsWithFast(key, prefix)) {
            ZDebug::LogError(
                "[EngineAnalyticsProvider] Event '" + std::string(eventType) +
                "' not sent: its key '" + key + "' begins with the prefix '" + std::string(prefix) +
                "', which is reserved by the analytics service (" + kCustomEventHelp + ")");
            return;
        }
    }
    const engine::AnalyticsResult result =
        engine::AnalyticsService::current()->customEvent(eventType, eventData);
    // The service can still turn down an event that passed both checks, for instance with
    // TooManyRequests; it is logged and not sent again.
    if (result != engine::AnalyticsResult::Ok) {
        ZDebug::LogError("[EngineAnalyticsProvider] Event '" + std::string(eventType) +
                         "' was refused by the analytics service: " +
                         std::string(engine::analyticsResultName(result)));
    }
}

void EngineAnalyticsProvider::flushEvents() {
    engine::AnalyticsService::current()->flush();
}
