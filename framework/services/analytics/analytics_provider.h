#pragma once

#include <string_view>

#include "engine/platform/analytics_service.h"

// One destination of the analytics facade. Every operation does nothing in the base.
class AnalyticsProvider {
  public:
    virtual ~AnalyticsProvider() = default;

    virtual void bootstrap() {}
    virtual void setUserID(std::string_view userID) {}
    virtual void setUserProperty(std::string_view propertyName, std::string_view propertyValue) {}
    virtual void logEvent(std::string_view eventType, const engine::AnalyticsEventData& eventData) {
    }
    virtual void flushEvents() {}

    // The provider's type name, for log lines.
    virtual std::string_view typeName() const { return "AnalyticsProvider"; }
};

// Forwards to the platform's analytics service. Events and data keys that begin with the
// service's reserved prefix are refused with an error line; a refusal by the service is
// logged.
class EngineAnalyticsProvider : public AnalyticsProvider {
  public:
    void setUserID(std::string_view userID) override;
    void logEvent(std::string_view eventType, const engine::AnalyticsEventData& eventData) override;
    void flushEvents() override;

    std::string_view typeName() const override { return "EngineAnalyticsProvider"; }
};
