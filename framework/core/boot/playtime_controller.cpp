/*
 * Hands the start of play to the menu: the initial panel becomes the main group before it is
 * shown, and the notification goes out last.
 */
#include "framework/core/boot/playtime_controller.h"

#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"

void PlaytimeController::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
}
