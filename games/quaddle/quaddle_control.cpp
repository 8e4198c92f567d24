#include "games/quaddle/quaddle_control.h"

#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/quaddle/playfield.h"

void QuaddleControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
    if (Quaddle::Playfield* board = Quaddle::Playfield::instance()) board->MakeField();
    // Play has begun: the deep-link controller takes a waiting support link now.
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
}
