/*
 * Sets up the menu before posting the notification, so whoever receives it finds the switch to the
 * first panel already requested.
 */
#include "games/shared/entry_pattern.h"

#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"

namespace SmallGames {

void beginPlaytime(const std::string& initialGamePanel) {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
}

}  // namespace SmallGames
