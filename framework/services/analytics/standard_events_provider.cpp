/*
 * Forwards events and user properties to an engine provider that bootstrap makes, and reads single
 * values out of an event's data as text or as an integer. Until bootstrap has run the pointer is
 * empty and both forwarding calls drop what they are given. The two readers are static and need no
 * provider.
 */
#include "framework/services/analytics/standard_events_provider.h"

#include "engine/core/format.h"

void StandardEventsProvider::bootstrap() {
    engineAnalytics = std::make_unique<EngineAnalyticsProvider>();
    engineAnalytics->bootstrap();
}

void StandardEventsProvider::setUserProperty(std::string_view propertyName,
                                             std::string_view propertyValue) {
    if (engineAnalytics) engineAnalytics->setUserProperty(propertyName, propertyValue);
}

void StandardEventsProvider::logEvent(std::string_view eventType,
                                      const engine::AnalyticsEventData& eventData) {
    if (engineAnalytics) engineAnalytics->logEvent(eventType, eventData);
}

std::string StandardEventsProvider::safeEventDataString(
    std::string_view key, const engine::AnalyticsEventData& eventData) {
    const engine::Value* value = eventData.find(key);
    if (value == nullptr) return "NoData";
    switch (value->kind()) {
        case engine::Value::Kind::String:
            return value->as<std::string>();
        case engine::Value::Kind::Int:
            return std::to_string(value->as<std::int64_t>());
        case engine::Value::Kind::Double:
            return engine::format::general(value->as<double>());
        case engine::Value::Kind::Bool:
            return engine::format::boolText(value->as<bool>());
        // A kind without a case above answers the name of its kind, not its content.
        default:
            return value->kindName();
    }
}

int StandardEventsProvider::safeEventDataInt(std::string_view key,
                                             const engine::AnalyticsEventData& eventData) {
    const engine::Value* value = eventData.find(key);
    // The kind is checked before the read, so 0.5 gives 0 by fallback, not by rounding.
    return value != nullptr && value->is<int>() ? value->as<int>() : 0;
}
