#include "framework/services/analytics/analytics_controller.h"

#include <exception>
#include <string>

#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

AnalyticsController::AnalyticsController()
    : analyticsDictCache(std::make_shared<engine::AnalyticsEventData>()) {
    providers.reserve(2);
}

AnalyticsController::AnalyticsController(const AnalyticsController& other)
    : BootableBehaviour(other), analyticsDictCache(std::make_shared<engine::AnalyticsEventData>()) {
    providers.reserve(2);
}

void AnalyticsController::bootstrap(Completion complete) {
    sendAnalytics = EnvironmentController::boolForKey("sendAnalytics") &&
                    EnvironmentController::boolForKey("enable analytics");
    providers.clear();
    if (EnvironmentController::boolForKey("enable analytics service")) {
        providers.push_back(std::make_unique<EngineAnalyticsProvider>());
    }
    for (const auto& provider : providers) {
        try {
            provider->bootstrap();
        } catch (const std::exception& e) {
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

void AnalyticsController::initialiseAnalyticsDict() {
    analyticsDictCache->clear();
}
