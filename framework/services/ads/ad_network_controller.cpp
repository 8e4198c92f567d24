#include "framework/services/ads/ad_network_controller.h"

#include "framework/core/events/notification_server.h"

AdNetworkController& AdNetworkController::instance() {
    static AdNetworkController* shared = new AdNetworkController();  // lives for the process
    return *shared;
}

void AdNetworkController::interstitialDidComplete(bool success) {
    NotificationServer::instance().postNotification("SoundEvent_AdDidComplete");
    // Nothing in this build keeps interstitial time stamps, so a shown one is not recorded.
    (void)success;
}
