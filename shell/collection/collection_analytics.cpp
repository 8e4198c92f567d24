#include "shell/collection/collection_analytics.h"

#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace CollectionAnalytics {

void collectibleUnlocked(std::string_view collectibleIndex, std::string_view currentWalletAmount) {
    // A missing catalogue is logged by the lookup.
    if (FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance())
        catalogue->logEventCollectibleUnlocked(collectibleIndex, currentWalletAmount);
}

}  // namespace CollectionAnalytics
