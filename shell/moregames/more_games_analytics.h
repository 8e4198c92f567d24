#pragma once

#include <string_view>

// Where a banner view stands; it selects the analytics events the view sends.
enum class BannerContext { Default = 0, Interstitial = 1, Panel = 2, PostGame = 3 };

// The cross-promotion events of the analytics catalogue, by the banner's context.
struct MoreGamesAnalytics {
    static void bannerShown(BannerContext context, std::string_view title);
    static void bannerClicked(BannerContext context, std::string_view title);
    static void panelOpened();
};
