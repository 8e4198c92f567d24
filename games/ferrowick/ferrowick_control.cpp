#include "games/ferrowick/ferrowick_control.h"

#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"

namespace Ferrowick {

void FerrowickGameplay::SetupGame() {
    choicesMade = {};
}

void FerrowickControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
    // Play has begun: the deep-link controller takes a waiting support link now.
    NotificationServer::instance().postNotification("PlaytimeDidBegin");
    FerrowickGameplay::SetupGame();
}

}  // namespace Ferrowick
