/*
 * Boots the analytics providers from configuration and passes events, user ids and flushes on to
 * them. bootstrap() has to run first: until then ready() is false, and the three sending methods
 * log an error and drop the request. Booting, logging and flushing catch exceptions per provider,
 * so the loop goes on to the next one. The time helpers are static and depend on no boot.
 */
#include "framework/services/analytics/analytics_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

AnalyticsController::AnalyticsController()
    : analyticsDictCache(std::make_shared<engine::AnalyticsEventData>()) {
    providers.reserve(2);
}

// The copy gets its own dictionary and starts unbooted, so it is not ready until its own
// bootstrap() has run.
AnalyticsController::AnalyticsController(const AnalyticsController& other)
    : BootableBehaviour(other), analyticsDictCache(std::make_shared<engine::AnalyticsEventData>()) {
    providers.reserve(2);
}

void AnalyticsController::bootstrap(Completion complete) {
    // Both keys must be true. The flag is static, so the latest boot decides for every controller.
    sendAnalytics = EnvironmentController::boolForKey("sendAnalytics") &&
                    EnvironmentController::boolForKey("enable analytics");
    // A repeated boot rebuilds the list; without this the platform provider would be added twice
    // and events sent double.
    providers.clear();
    if (EnvironmentController::boolForKey("enable analytics service")) {
        providers.push_back(std::make_unique<EngineAnalyticsProvider>());
    }
    for (const auto& provider : providers) {
        try {
            provider->bootstrap();
        } catch (const std::exception& e) {
            // A provider that fails to boot is only logged: it stays in the list and still
            // receives events.
            ZDebug::LogError("[AnalyticsController] Error booting provider '" +
                             std::string(provider->typeName()) + "': " + e.what());
        } catch (...) {
            ZDebug::LogError("[AnalyticsController] Error booting provider '" +
                             std::string(provider->typeName()) + "': unknown error");
        }
    }
    bootstrapCompleted = true;
    if (complete) complete();
}

bool AnalyticsController::ready() const {
    return sendAnalytics && bootstrapCompleted && !providers.empty();
}

void AnalyticsController::logEvent(std::string_view eventName,
                                   const engine::AnalyticsEventData& eventData) {
    if (!ready()) {
        ZDebug::LogError("[AnalyticsController] Unable to log event '" + std::string(eventName) +
                         "' - The analytics controller is not ready yet");
        return;
    }
    for (const auto& provider : providers) {
        try {
            provider->logEvent(eventName, eventData);
        } catch (const std::exception& e) {
            ZDebug::LogError("[AnalyticsController] Error logging event '" +
                             std::string(eventName) + "' for provider '" +
                             std::string(provider->typeName()) + "': " + e.what());
        } catch (...) {
            ZDebug::LogError("[AnalyticsController] Error logging event '" +
                             std::string(eventName) + "' for provider '" +
                             std::string(provider->typeName()) + "': unknown error");
        }
    }
}

void AnalyticsController::setUserID(std::string_view newUserID) {
    if (!ready()) {
        ZDebug::LogError(fmt::format(
            "[AnalyticsController] Unable to set user ID '{}' - The analytics controller is not "
            "ready yet",
            newUserID));
        return;
    }
    // An exception here reaches the caller, and the providers after the failing one do not get the
    // id.
    for (const auto& provider : providers) provider->setUserID(newUserID);
}

void AnalyticsController::flushEvents() {
    if (!ready()) {
        ZDebug::LogError(
            "[AnalyticsController] Unable to flush events - The analytics controller is not ready "
            "yet");
        return;
    }
    for (const auto& provider : providers) {
        try {
            provider->flushEvents();
        } catch (const std::exception& e) {
            ZDebug::LogError(
                fmt::format("[AnalyticsController] Error flusing events for provider '{}': {}",
                            provider->typeName(), e.what()));
        } catch (...) {
            ZDebug::LogError(fmt::format(
                "[AnalyticsController] Error flusing events for provider '{}': unknown error",
                provider->typeName()));
        }
    }
}

int AnalyticsController::groupIntToIncrement(double seconds) {
    // Written as a negation so that NaN also gives 0. For 10 seconds the root is about 3.16, so
    // the group is 3.
    if (!(seconds > 0.0)) return 0;
    return static_cast<int>(std::floor(std::sqrt(seconds)));
}

int AnalyticsController::roundTime(int time, int maxTime) {
    // Integer division drops the remainder: 75 / 30 * 30 is 60. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires. The limit itself need not
    // be a multiple of 30: time 100 with maximum 80 gives 80.
    return std::clamp(time / 30 * 30, 0, std::max(0, maxTime));
}

float AnalyticsController::roundTime(float time, float maxTime) {
    // nearbyint follows the current rounding mode, by default halves to even: 45 is 1.5 steps and
    // gives 60, and 75 is 2.5 steps and also gives 60.
    const float rounded = std::nearbyint(time / 30.0f) * 30.0f;
    return std::clamp(rounded, 0.0f, std::max(0.0f, maxTime));
}

void AnalyticsController::initialiseAnalyticsDict() {
    // Emptied in place, so whoever shares the pointer keeps seeing the same dictionary.
    analyticsDictCache->clear();
}
