#include "shell/challenges/challenge_analytics.h"

#include <string>

#include "engine/platform/analytics_service.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace {
void send(std::string_view eventName, std::string_view challengeName) {
    FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance();
    if (catalogue == nullptr) return;  // logged by the lookup
    engine::AnalyticsEventData data;
    data.set("challenge", std::string(challengeName.empty() ? "none" : challengeName));
    catalogue->logEvent(eventName, data);
}
}  // namespace

namespace ChallengeAnalytics {

void challengeStart(std::string_view challengeName) {
    send(FernlotAnalyticsController::Event::CHALLENGE_START, challengeName);
}

void challengeComplete(std::string_view challengeName) {
    send(FernlotAnalyticsController::Event::CHALLENGE_COMPLETE, challengeName);
}

}  // namespace ChallengeAnalytics
