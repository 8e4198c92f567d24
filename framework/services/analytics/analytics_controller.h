#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/platform/analytics_service.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/services/analytics/analytics_provider.h"

// The analytics facade: decides at boot whether analytics is on ("sendAnalytics" and
// "enable analytics") and which providers it has ("enable analytics service" adds the
// platform's), then fans every event out to each provider, so that a failing provider
// never stops the others or the caller.
class AnalyticsController : public BootableBehaviour {
    ENGINE_COMPONENT(, AnalyticsController)

  public:
    AnalyticsController();
    // A copy holds no providers: it boots its own.
    AnalyticsController(const AnalyticsController& other);
    AnalyticsController& operator=(const AnalyticsController&) = delete;

    // The working dictionary that the catalogue fills for each event.
    std::shared_ptr<engine::AnalyticsEventData> analyticsDictCache;
    std::vector<std::unique_ptr<AnalyticsProvider>> providers;
    bool bootstrapCompleted = false;
    // Analytics switched on; false until a boot sets it.
    static inline bool sendAnalytics = false;

    // The facade's boot; calls complete at the end.
    void bootstrap(Completion complete) override;
    // Switched on, booted and with at least one provider.
    bool ready() const;
    // Every provider receives the same data object, in provider order; errors are logged.
    void logEvent(std::string_view eventName, const engine::AnalyticsEventData& eventData);
    // Every provider receives the id, in provider order; not caught.
    void setUserID(std::string_view newUserID);
    // Every provider flushes; errors are logged per provider.
    void flushEvents();
    void initialiseAnalyticsDict();

    // Bucketing helpers for event data: the square root of seconds, rounded down; time
    // rounded down (integers) or to the nearest, halves to even (floats), to a multiple
    // of 30, clamped to 0..maxTime.
    static int groupIntToIncrement(double seconds);
    static int roundTime(int time, int maxTime);
    static float roundTime(float time, float maxTime);
};
