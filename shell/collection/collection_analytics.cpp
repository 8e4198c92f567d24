#include "shell/collection/collection_analytics.h"

#include <string>

#include "engine/platform/analytics_service.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace CollectionAnalytics {

void collectibleUnlocked(std::string_view collectibleIndex, std::string_view currentWalletAmount) {
    FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance();
    if (catalogue == nullptr) return;  // logged by the lookup
    engine::AnalyticsEventData data;
    data.set("current_wallet", std::string(currentWalletAmount));
    data.set("collectible_unlocked", std::string(collectibleIndex));
    catalogue->logEvent(FernlotAnalyticsController::Event::COLLECTIBLE_UNLOCKED, data);
}

}  // namespace CollectionAnalytics
