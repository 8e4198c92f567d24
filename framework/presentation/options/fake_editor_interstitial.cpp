/*
 * Forwards the press to the shared AdNetworkController as a completed interstitial.
 */
#include "framework/presentation/options/fake_editor_interstitial.h"

#include "framework/services/ads/ad_network_controller.h"

void FakeEditorInterstitial::wasPressed() {
    AdNetworkController::instance().interstitialDidComplete(true);
}
