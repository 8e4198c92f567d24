/*
 * Forwards the boot to the controller without waiting for its delayed network start.
 */
#include "framework/services/ads/ad_network_controller_booter.h"

#include "framework/services/ads/ad_network_controller.h"

void AdNetworkControllerBooter::bootstrap(Completion completion) {
    AdNetworkController::instance().bootstrap();
    if (completion) completion();
}
