/*
 * Ties a banner slot to the notification server. Starting hides the placeholder, reads both ids
 * from the configuration and registers for the event; destruction removes that registration. Each
 * event queries AdNetworkController, and a refusal leads to HideBannerAd.
 */
#include "shell/ui/banner_ad_view.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/services/ads/ad_network_controller.h"

void BannerAdView::start() {
    fakeBannerImage = gameObject()->getComponent<engine::Image>();
    if (engine::Image* image = fakeBannerImage.get()) image->setEnabled(false);
    appID = EnvironmentController::stringForKey("QuorrelAppID").value_or("");
    // Both fields are static and so shared by every view: the id is that of the latest start,
    // while the count grows with each one.
    startedServiceWith = appID;
    ++serviceStarts;
    ZDebug::Log("[BannerAdView] Banner service started (local, shows no banners) with app id '" +
                appID + "'");
    NotificationServer::instance().addObserver(gameObject(), "CanShowBannerAd",
                                               [this] { ShowBannerAd(); });
    bannerAdPlacementUnit =
        EnvironmentController::stringForKey("QuorrelBannerAdPlacementID").value_or("");
}

void BannerAdView::ShowBannerAd() {
    ZDebug::Log("Checking if we should show Ad Banner");
    if (!AdNetworkController::shouldShowBannerAd()) {
        ZDebug::Log("Hiding Banner");
        HideBannerAd();
    }
}

void BannerAdView::HideBannerAd() {
    // The resize notice is posted only when a banner handle exists; with a null handle just the
    // placeholder is disabled.
    if (bannerAdView != nullptr)
        NotificationServer::instance().postNotification("ResizeBannerAdSpace");
    if (engine::Image* image = fakeBannerImage.get()) image->setEnabled(false);
}

void BannerAdView::onDestroy() {
    ZDebug::Log("BannerAd was destroyed!");
    // The observer captured this view's pointer, so it must not outlive the view.
    NotificationServer::instance().removeObserver(gameObject(), "CanShowBannerAd");
}
