/*
 * Defines the challenge rounds as data and carries one through its life. The name of a challenge
 * is also the key for its analytics event, its description and its stored completion flag, while
 * its conditions are read through GetCondition. The menu puts a challenge in the static
 * activeChallenge, and the manager clears it when "endGame" is posted. Initialise has to run
 * first, since it both fills the list and registers for that notification.
 */
#include "games/corvantide/challenge.h"

#include <fmt/format.h>

#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"

namespace Corvantide {

Challenge::Challenge(std::string name_, std::optional<std::string> iconName, Conditions conditions_)
    : name(std::move(name_)),
      goalIconName(std::move(iconName)),
      conditions(std::move(conditions_)) {}

void Challenge::StartChallenge() {
    if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance()) {
        analytics->logEventChallengeStart(name);
    }
}

// False until Complete has stored the flag. The key is built from the name, so "defeatXZappers"
// reads "defeatXZappers challenge complete", and renaming a challenge would lose the player's
// progress on it.
bool Challenge::completed() const {
    return GameStateController::playerBoolForKey(completionKey(), false);
}

void Challenge::Complete() {
    // Stored before the notification is posted, because ChallengesMenu answers it by reading
    // completed() again. The payload is the Challenge pointer itself, which the menu looks up in
    // its button map.
    GameStateController::setPlayerBoolForKey(completionKey(), true);
    NotificationServer::instance().postNotification("challengeCompleted", engine::Value::of(this));
    ZDebug::Log(fmt::format("[CHALLENGE] '{0}' completed", name));
}

std::string Challenge::localizedDescription() const {
    std::string text =
        LocalizationController::stringForKey(name + "_description").value_or(name + "_description");
    for (const char* target : {"finishAfterLevels", "defeatEnemyNumber", "finishAfterSeconds"}) {
        auto it = conditions.find(target);
        if (it == conditions.end()) continue;
        const std::string value = it->second.kind() == engine::Value::Kind::Int
                                      ? std::to_string(it->second.as<std::int64_t>())
                                      : fmt::format("{}", it->second.as<double>());
        // The search goes on after the inserted digits: with a target of 30, "<1> of <1>" becomes
        // "30 of 30".
        for (std::size_t at = text.find("<1>"); at != std::string::npos;
             at = text.find("<1>", at + value.size())) {
            text.replace(at, 3, value);
        }
        break;
    }
    return text;
}

std::vector<std::shared_ptr<Challenge>> ChallengeManager::builtInChallenges() {
    using C = Challenge::Conditions;
    using engine::Value;
    const auto make = [](const char* name, std::optional<std::string> icon, C conditions) {
        return std::make_shared<Challenge>(name, std::move(icon), std::move(conditions));
    };
    const std::optional<std::string> none;
    // The order here gives the menu's button numbers, starting at 1. The type of a value matters,
    // since GetCondition does not convert: with Value(4) in place of Value(4.0f), a float read of
    // "spikeFrequency" would get its default. Each entry has one finish target, and those that
    // count kills or seconds also set "disableLevels".
    return {
        make("beatXLevelsWithSlowShip", none,
             C{{"finishAfterLevels", Value(4)}, {"playerSpeed", Value(0.2f)}}),
        make("beatXLevelsWithReversedControls", none,
             C{{"finishAfterLevels", Value(4)}, {"reverseControls", Value(true)}}),
        make("beatXLevelsWithoutDestroyingSpikes", "enemy_spike",
             C{{"finishAfterLevels", Value(4)}, {"failOnSpikeDeath", Value(true)}}),
        make("beatXLevelsWithManyEnemies", none,
             C{{"startWithLevelDifficulty", Value(8)},
               {"finishAfterLevels", Value(4)},
               {"enemyDensity", Value(1.667f)}}),
        make("surviveXSecondsWithNoGun", none,
             C{{"startWithLevelDifficulty", Value(8)},
               {"finishAfterSeconds", Value(30)},
               {"noPlayerGun", Value(true)},
               {"disableLevels", Value(true)}}),
        make("surviveXSecondsWithManyEnemies", none,
             C{{"startWithLevelDifficulty", Value(16)},
               {"finishAfterSeconds", Value(30)},
               {"disableLevels", Value(true)}}),
        make("beatXLevelsWithIndestructibleSpikes", "enemy_spike",
             C{{"finishAfterLevels", Value(4)}, {"indestructibleSpikes", Value(true)}}),
        make("beatXLevelsOnlyTurningRight", none,
             C{{"finishAfterLevels", Value(4)}, {"limitDirection", Value("clockwise")}}),
        make("beatXLevelsWithInvisibleTunnel", none,
             C{{"finishAfterLevels", Value(4)}, {"invisibleTunnel", Value(true)}}),
        make("defeatXFormationFlyers", "enemy_4",
             C{{"startWithLevelDifficulty", Value(5)},
               {"defeatEnemyNumber", Value(50)},
               {"singleEnemyType", Value("FormationFlyer")},
               {"disableLevels", Value(true)}}),
        make("defeatXZappers", "enemy_6",
             C{{"startWithLevelDifficulty", Value(5)},
               {"defeatEnemyNumber", Value(30)},
               {"singleEnemyType", Value("Zapper")},
               {"disableLevels", Value(true)}}),
        make("defeatXEnemiesFiringDiagonally", none,
             C{{"startWithLevelDifficulty", Value(8)},
               {"defeatEnemyNumber", Value(20)},
               {"playerBullet", Value("diagonal")},
               {"disableLevels", Value(true)}}),
        make("beatXLevelsWithFiringReversed", none,
             C{{"finishAfterLevels", Value(4)}, {"reverseFiring", Value(true)}}),
        make("defeatXEnemiesWithInaccurateGun", none,
             C{{"startWithLevelDifficulty", Value(8)},
               {"defeatEnemyNumber", Value(30)},
               {"inaccurateGun", Value(true)},
               {"disableLevels", Value(true)}}),
        make("beatXLevelsWithManySpikes", "enemy_spike",
             C{{"startWithLevelDifficulty", Value(5)},
               {"finishAfterLevels", Value(3)},
               {"spikeFrequency", Value(4.0f)}}),
    };
}

void ChallengeManager::Initialise() {
    // Removing first keeps a repeated Initialise from registering EndGame twice. The list is then
    // built from new Challenge objects, and completion carries over because it is stored under the
    // name.
    NotificationServer::instance().removeObserver(gameObject(), "endGame");
    NotificationServer::instance().addObserver(gameObject(), "endGame", [this] { EndGame(); });
    challenges = builtInChallenges();
}

void ChallengeManager::EndGame() {
    // The local shared_ptr keeps the challenge alive through EndChallenge even if an override
    // clears activeChallenge. A round without a challenge leaves the previous name and the menu
    // flag as they were.
    if (const std::shared_ptr<Challenge> active = activeChallenge) {
        previousChallengeName = active->name;
        ChallengesMenu::shouldReturnToChallengesMenu = true;
        active->EndChallenge();
    }
    activeChallenge.reset();
}

void ChallengeManager::onDestroy() {
    // The observer's lambda captures this, so it must not outlive the manager.
    NotificationServer::instance().removeObserver(gameObject(), "endGame");
}

}  // namespace Corvantide
