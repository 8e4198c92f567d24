#include "framework/services/ads/ad_network_controller.h"

#include "framework/core/events/notification_server.h"
#include "framework/core/time/time_controller.h"

AdNetworkController& AdNetworkController::instance() {
    static AdNetworkController* shared = new AdNetworkController();  // lives for the process
    return *shared;
}

void AdNetworkController::interstitialDidComplete(bool success) {
    NotificationServer::instance().postNotification("SoundEvent_AdDidComplete");
    if (success) TimeController::didShowInterstitial();
}
