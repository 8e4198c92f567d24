/*
 * Boots the game in a single message handler: it sets the physics step, announces the collectible
 * icons, starts the round driver and leaderboards, then asks for the first panel.
 * "PlaytimeDidBegin" is posted last, after that panel has been requested.
 */
#include "games/drumhollow/drumhollow_control.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/drumhollow/playtime_overseer.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"

namespace Drumhollow {

void DrumhollowControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    // The table plays on a physics step of 0.01 s from here on.
    engine::Time::setFixedDeltaTime(0.01f);
    gameSpecificStorage = engine::findObjectOfType<GameSpecificStorage>();
    NotificationServer& bus = NotificationServer::instance();
    std::vector<engine::Value> icons;
    // Without a storage object the list is still posted, only empty, so observers get the
    // notification either way.
    if (GameSpecificStorage* storage = gameSpecificStorage.get()) {
        for (const std::string& icon : storage->collectibleIcons) icons.emplace_back(icon);
    }
    bus.postNotification("collectibleListBooted", engine::Value(icons));
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance()) overseer->Bootstrap();
    bus.postNotification("ProcessRemoteSettings");
    LeaderboardController::instance().bootstrap();
    // The main group is the initial panel even when the interstitial is what gets shown.
    // "CanShowBannerAd" is posted only when the interstitial is not.
    MenuController::switchMainGroup(initialGamePanel);
    std::string panel = initialGamePanel;
    MoreGamesController* moreGames = MoreGamesController::find();
    if (MoreGamesController::showInterstitialAtBoot && moreGames != nullptr &&
        moreGames->interstitialAvailable()) {
        panel = "MoreGamesInterstitial";
    } else {
        bus.postNotification("CanShowBannerAd");
    }
    MenuController::showUI(panel);
    bus.postNotification("PlaytimeDidBegin");
}

}  // namespace Drumhollow
