#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/services/analytics/analytics_provider.h"

// A provider that wraps the engine provider: booting makes and boots one, events and user
// properties go on to it; the user id and flushes stay the base's no-ops. Nothing in the
// application builds one; it is there for a game that wants the standard events apart.
class StandardEventsProvider : public AnalyticsProvider {
  public:
    std::unique_ptr<EngineAnalyticsProvider> engineAnalytics;

    void bootstrap() override;
    void setUserProperty(std::string_view propertyName, std::string_view propertyValue) override;
    void logEvent(std::string_view eventType, const engine::AnalyticsEventData& eventData) override;

    // The text form of the value under `key`; "NoData" when the map has no such key.
    static std::string safeEventDataString(std::string_view key,
                                           const engine::AnalyticsEventData& eventData);
    // The value under `key` when it is an integer, else 0.
    static int safeEventDataInt(std::string_view key, const engine::AnalyticsEventData& eventData);

    std::string_view typeName() const override { return "StandardEventsProvider"; }
};
