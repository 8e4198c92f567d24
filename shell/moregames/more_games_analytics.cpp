#include "shell/moregames/more_games_analytics.h"

#include <memory>
#include <string>

#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace {

using Event = FernlotAnalyticsController::Event;

// Sends one catalogue event with one text key through the catalogue's generic call.
void send(std::string_view eventName, std::string_view key, std::string_view title) {
    FernlotAnalyticsController* catalogue = FernlotAnalyticsController::instance();
    if (catalogue == nullptr) return;
    engine::AnalyticsEventData data;
    if (!key.empty()) data.set(key, engine::Value(std::string(title)));
    catalogue->logEvent(eventName, data);
}

}  // namespace

void MoreGamesAnalytics::bannerShown(BannerContext context, std::string_view title) {
    if (context == BannerContext::PostGame)
        send(Event::MORE_GAMES_BANNER_SHOWN, "game_shown", title);
    if (context == BannerContext::Interstitial)
        send(Event::MORE_GAMES_INTERSTITIAL_SHOWN, "game_shown", title);
}

void MoreGamesAnalytics::bannerClicked(BannerContext context, std::string_view title) {
    switch (context) {
        case BannerContext::PostGame:
            send(Event::MORE_GAMES_BANNER_CLICK, "game_clicked", title);
            break;
        case BannerContext::Interstitial:
            send(Event::MORE_GAMES_INTERSTITIAL_CLICK, "game_clicked", title);
            break;
        case BannerContext::Panel:
            send(Event::MORE_GAMES_PANEL_CLICK, "game_clicked", title);
            break;
        case BannerContext::Default:
            send(Event::MORE_GAMES_CLICK_FALLBACK, "game_clicked", title);
            break;
    }
}

void MoreGamesAnalytics::panelOpened() {
    send(Event::MORE_GAMES_PANEL_OPEN, {}, {});
}
