/*
 * Turns what a banner view reports into events of the analytics catalogue, choosing the event by
 * the view's context. Nothing is kept between calls, and without a catalogue instance a report is
 * dropped silently.
 */
#include "shell/moregames/more_games_analytics.h"

#include "framework/services/analytics/fernlot_analytics_controller.h"

// Panel and Default send nothing here: a panel's banners are covered by the single event of
// panelOpened.
void MoreGamesAnalytics::bannerShown(BannerContext context, std::string_view title) {
    FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance();
    if (catalogue == nullptr) return;
    if (context == BannerContext::PostGame) catalogue->logEventMoreGamesBannerShown(title);
    if (context == BannerContext::Interstitial)
        catalogue->logEventMoreGamesInterstitialShown(title);
}

void MoreGamesAnalytics::bannerClicked(BannerContext context, std::string_view title) {
    FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance();
    if (catalogue == nullptr) return;
    switch (context) {
        case BannerContext::PostGame:
            catalogue->logEventMoreGamesBannerClicked(title);
            break;
        case BannerContext::Interstitial:
            catalogue->logEventMoreGamesInterstitialClicked(title);
            break;
        case BannerContext::Panel:
            catalogue->logEventMoreGamesButtonClicked(title);
            break;
        // A view whose context was left at its initial value still has its click counted, under an
        // event of its own, so wrongly set up views show in the figures.
        case BannerContext::Default:
            catalogue->logEventMoreGamesClickFallback(title);
            break;
    }
}

void MoreGamesAnalytics::panelOpened() {
    if (FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance())
        catalogue->logEventMoreGamesPanelOpened();
}
