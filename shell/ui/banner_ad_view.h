#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
}

// Where an advertising banner would stand at the bottom of the menu canvas. It starts the
// banner service and, on "CanShowBannerAd", asks whether banners are allowed; they never
// are, so it creates no banner, keeps its strip empty and hides its placeholder image.
class BannerAdView : public engine::Behaviour {
    ENGINE_COMPONENT(, BannerAdView)

  public:
    // The banner handle of the service; no banner is ever created.
    void* bannerAdView = nullptr;
    bool showInDevBuild = false;
    engine::Ref<engine::Image> fakeBannerImage;
    std::string appID;
    std::string bannerAdPlacementUnit;
    int bannerAdHeight = 0;

    // The identifier the banner service was started with (none: the configuration has
    // none); the desktop's banner service is local and starts nothing else.
    static inline std::string startedServiceWith;
    static inline int serviceStarts = 0;

    void ShowBannerAd();
    void HideBannerAd();

  protected:
    void start() override;
    void onDestroy() override;
};
