/*
 * Registers the challenge commands during boot, then at the start of play boots the leaderboards,
 * posts the collectible icons and opens a configured panel.
 */
#include "games/scenebootdemo/demo_progress.h"

#include "engine/core/value.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"

void DemoProgress::bootstrap(Completion completion) {
    // A missing manager only skips the registration; the completion still runs, before this call
    // returns.
    if (ChallengeManager* challenges = ChallengeManager::instance()) challenges->registerCommands();
    if (completion) completion();
}

void DemoProgress::playtimeShouldBegin() {
    LeaderboardController::instance().bootstrap();
    engine::Value::List icons;
    if (GameSpecificStorage* storage = GameSpecificStorage::instance()) {
        for (const std::string& icon : storage->collectibleIcons) icons.emplace_back(icon);
    }
    // Posted even without storage, with an empty list.
    NotificationServer::instance().postNotification("collectibleListBooted", engine::Value(icons));
    // Without this key no panel is opened here.
    if (std::optional<std::string> panel = EnvironmentController::stringForKey("demoStartPanel")) {
        MenuController::showUI(*panel);
    }
}
