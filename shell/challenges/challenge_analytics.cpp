/*
 * Sends challenge start and completion events through the analytics controller, and sends nothing
 * when no controller instance exists.
 */
#include "shell/challenges/challenge_analytics.h"

#include <string>

#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace {
// An empty name is sent as "none". The result is a view of the caller's text or of a literal, so
// it must not outlive the caller's text.
std::string_view nameOrNone(std::string_view challengeName) {
    return challengeName.empty() ? std::string_view("none") : challengeName;
}
}  // namespace

namespace ChallengeAnalytics {

void challengeStart(std::string_view challengeName) {
    // A missing catalogue is logged by the lookup.
    if (FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance())
        catalogue->logEventChallengeStart(nameOrNone(challengeName));
}

void challengeComplete(std::string_view challengeName) {
    if (FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance())
        catalogue->logEventChallengeComplete(nameOrNone(challengeName));
}

}  // namespace ChallengeAnalytics
