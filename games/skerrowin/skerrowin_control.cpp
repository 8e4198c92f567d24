/*
 * Runs a round from boot and menu through play to its end, and keeps the score, coins, level and
 * challenge progress that go with it. Starting a round resets the counters before it announces the
 * start; each frame then advances the round clock, and each destroyed rock advances the level or a
 * challenge target. A round can stop by death, by quitting or by a completed challenge, and each
 * way clears inGameplay, which the ship and its bullets also test. The setters for score, coins
 * and pause ignore an unchanged value and otherwise post a notification, so displays follow
 * without polling. Saved totals go through the per-game storage, which may be absent.
 */
#include "games/skerrowin/skerrowin_control.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics_service.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/ship.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/ui/floaty_score.h"

namespace Skerrowin {

namespace {

using Data = std::shared_ptr<engine::AnalyticsEventData>;

Data data(std::initializer_list<std::pair<const char*, engine::Value>> entries) {
    auto d = std::make_shared<engine::AnalyticsEventData>();
    for (const auto& [key, value] : entries) d->set(key, value);
    return d;
}

// May be null, so callers test the result before logging; play goes on the same without analytics.
FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

// Reads the same key, with the same default of 0, from which the ship picks its picture at start.
std::string previousCollectible() {
    return std::to_string(GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0));
}

// Null when the scene has no storage. The getters that use it then report 0 and the setters do
// nothing.
GameSpecificStorage* storage() {
    return GameSpecificStorage::find();
}

}  // namespace

// ---- Process-wide state ----

void SkerrowinControl::resetClassState() {
    // The fields are written directly rather than through the setters, so a reset posts no
    // notifications, saves no preference and leaves the time scale alone.
    controlMode_ = ControlMode::Direct;
    playerScore_ = 0;
    paused_ = false;
    elapsedGameTime = 0.0f;
    inGameplay = false;
    godMode = false;
}

void SkerrowinControl::setControlMode(ControlMode mode) {
    if (mode == controlMode_) return;
    controlMode_ = mode;
    engine::Preferences::setInt(kControlModeKey, static_cast<int>(mode));
    NotificationServer::instance().postNotification("controlModeDidChange");
}

void SkerrowinControl::setPlayerScore(int value) {
    if (value == playerScore_) return;
    playerScore_ = value;
    NotificationServer::instance().postNotification("playerScoreDidChange", engine::Value(value));
    // Runs after the score's own notification. With a best of 100, a score of 120 announces the
    // score and then raises the best to 120; a score of 90 leaves it alone.
    if (highScore() < value) setHighScore(value);
}

int SkerrowinControl::highScore() {
    const GameSpecificStorage* s = storage();
    return s != nullptr ? s->HighScore() : 0;
}

// Accepts any value that differs, lower ones included; the test for a better score lies with
// setPlayerScore. The leaderboard hears of it only after it has been stored.
void SkerrowinControl::setHighScore(int value) {
    GameSpecificStorage* s = storage();
    if (s == nullptr || value == s->HighScore()) return;
    s->UpdateHighScore(value);
    NotificationServer::instance().postNotification("highScoreDidChange", engine::Value(value));
    if (LeaderboardPlatformBase* board = LeaderboardController::instance().platform())
        board->setNewHighScore(value);
}

int SkerrowinControl::highLevel() {
    return engine::Preferences::getInt(EnvironmentController::gamePrefix() + "_HighLevel", 0);
}

void SkerrowinControl::setHighLevel(int value) {
    GameSpecificStorage* s = storage();
    if (s == nullptr || value == s->HighLevel()) return;
    // Storage takes the change here, not the new value: going from level 4 to 6 passes 2. The high
    // score above is passed whole.
    s->UpdateHighLevel(value - s->HighLevel());
    NotificationServer::instance().postNotification("highLevelDidChange", engine::Value(value));
}

int SkerrowinControl::coins() {
    const GameSpecificStorage* s = storage();
    return s != nullptr ? s->CoinCount() : 0;
}

// Takes the new total, not an amount to add.
void SkerrowinControl::setCoins(int value) {
    GameSpecificStorage* s = storage();
    if (s == nullptr) return;
    const int total = s->CoinCount();
    if (value == total) return;
    // Only gains made during play count toward the round: going from 40 to 43 adds 3. Spending
    // does not lower the round's count, and coins granted outside play leave it alone.
    if (value > total && inGameplay) {
        if (SkerrowinControl* control = find()) control->coinsCollectedThisGame += value - total;
    }
    s->UpdateCoinCount(value - total);
    NotificationServer& bus = NotificationServer::instance();
    bus.postNotification("coinsDidChange", engine::Value(value));
    bus.postNotification("UpdateCoinUnlock");
}

void SkerrowinControl::setPaused(bool value) {
    if (value == paused_) return;
    paused_ = value;
    // Resuming puts the scale at 1, whatever it was before the pause.
    engine::Time::setTimeScale(value ? 0.0f : 1.0f);
    NotificationServer::instance().postNotification("pauseStateChanged", engine::Value(value));
}

engine::Color SkerrowinControl::currColor() {
    const SkerrowinControl* control = find();
    if (control == nullptr || control->levelColors.empty()) return engine::Color::white;
    const int n = static_cast<int>(control->levelColors.size());
    // Levels start at 1 and the colours repeat: with 5 colours, levels 1 and 6 both give index 0.
    // Adding n before the second remainder keeps the index in range for a level below 1, so level
    // 0 gives 4 rather than -1.
    const int index = ((control->level - 1) % n + n) % n;
    return control->levelColors[static_cast<std::size_t>(index)];
}

std::string SkerrowinControl::challengeNameOrNone() {
    const ChallengeManager* manager = ChallengeManager::find();
    return manager != nullptr ? manager->activeChallengeName : std::string("none");
}

// ---- Boot ----

void SkerrowinControl::bootstrap(Completion completion) {
    ZDebug::LogChatreuse("SkerrowinControl waking up");
    if (ChallengeManager* manager = ChallengeManager::instance()) manager->registerCommands();
    // Called before this method returns, and may be empty.
    if (completion) completion();
}

void SkerrowinControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    // Set directly, so the mode chosen at boot is neither saved as a preference nor announced as a
    // change.
    controlMode_ = ControlMode::VirtualStick;
    NotificationServer& bus = NotificationServer::instance();
    // Posted although nothing has changed, so that displays have a value from the start.
    bus.postNotification("coinsDidChange", engine::Value(coins()));
    GameSpecificStorage* s = storage();
    engine::Value::List icons;
    if (s != nullptr) {
        for (const std::string& icon : s->collectibleIcons) icons.emplace_back(icon);
    }
    bus.postNotification("collectibleListBooted", engine::Value(std::move(icons)));
    engine::GameObject* owner = gameObject();
    // Old observers are removed first so that a second call does not register them twice; each
    // rock would then count double toward the level.
    for (const char* name : {"asteroidWasKilled", "playerDied", "challengeCompleted",
                             "StartChallenge", "SendGameQuitAnalytics"})
        bus.removeObserver(owner, name);
    bus.addObserver(owner, "asteroidWasKilled",
                    [this](const engine::Value& asteroid) { OnAsteroidDestroyed(asteroid); });
    bus.addObserver(owner, "playerDied", [this] { PlayerDied(); });
    bus.addObserver(owner, "challengeCompleted", [this] { ChallengeCompleted(); });
    bus.addObserver(owner, "StartChallenge", [this] { StartGame(); });
    bus.addObserver(owner, "SendGameQuitAnalytics", [this] { sendQuitAnalytics(); });
    LeaderboardController::instance().bootstrap();
    MenuController::switchMainGroup(initialGamePanel);
    // The handlers are static members of the options panel and can outlive this object, so they
    // hold a Ref and do nothing once it is gone.
    engine::Ref<SkerrowinControl> self = this;
    OptionsPanel::quitHandler = [self] {
        if (SkerrowinControl* control = self.get()) control->QuitGame();
    };
    OptionsPanel::closeHandler = [self](bool inGame) {
        if (SkerrowinControl* control = self.get()) control->BackFromOptions(inGame);
    };
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventGameStart(std::to_string(coins()), std::to_string(highScore()),
                             previousCollectible(),
                             data({{"high_level", engine::Value(std::to_string(highLevel()))}}));
    }
    MoreGamesController* feed = engine::findObjectOfType<MoreGamesController>();
    // When the interstitial is shown, neither the banner notification nor the menu panel is issued
    // here.
    if (MoreGamesController::showInterstitialAtBoot && feed != nullptr &&
        feed->interstitialAvailable()) {
        MenuController::showUI("MoreGamesInterstitial");
    } else {
        bus.postNotification("CanShowBannerAd");
        MenuController::showUI(initialGamePanel);
    }
    bus.postNotification("PlaytimeDidBegin");
}

// ---- Round start ----

bool SkerrowinControl::playerHasCompletedFTUE() {
    // Any stored value other than "yes" counts as not completed.
    return engine::Preferences::getString(EnvironmentController::gamePrefix() + "_FTUEComplete") ==
           "yes";
}

void SkerrowinControl::StartGame() {
    if (inGameplay) return;  // a second press in the same frame starts no second round
    if (playerHasCompletedFTUE()) {
        FinishStartGame();
        return;
    }
    // The introduction does not begin the round: inGameplay stays false until FinishStartGame
    // runs.
    ShowFTUE();
}

void SkerrowinControl::ShowFTUE() {
    MenuController::hideUI(initialGamePanel);
    MenuController::hideUI("ChallengesPanel");
    if (Ship* ship = Ship::instance()) ship->HideShipParts();
    MenuController::showUI("FTUEOverlay");
}

// Saves the completion, so the next StartGame goes straight to the round; it does not start one
// itself.
void SkerrowinControl::HideFTUE() {
    MenuController::hideUI("FTUEOverlay");
    engine::Preferences::setString(EnvironmentController::gamePrefix() + "_FTUEComplete", "yes");
}

void SkerrowinControl::FinishStartGame() {
    const std::string challenge = challengeNameOrNone();
    if (FernlotAnalyticsController* a = analytics())
        a->logEventRoundStart(challenge, previousCollectible());
    // Everything from here to the level is reset before "startGame" is posted, because its
    // observers rely on it: the ship sets its last shot time against a clock that must already
    // read 0.
    inGameplay = true;
    setPlayerScore(0);
    elapsedGameTime = 0.0f;
    currAsteroidHPPerLevel = initialAsteroidHPPerLevel;
    asteroidsKilledThisGame = 0;
    level = 1;
    asteroidHPKilledThisLevel = 0.0f;
    coinsCollectedThisGame = 0;
    haveContinuedCurrentGame = false;
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventLevelStart(
            std::to_string(coinsCollectedThisGame), std::to_string(playerScore_), challenge,
            continueAvailableText(),
            data({{"level", engine::Value(std::to_string(level))},
                  {"enemies_destroyed", engine::Value(std::to_string(asteroidsKilledThisGame))}}));
    }
    MenuController::hideUI(initialGamePanel);
    MenuController::hideUI("ChallengesPanel");
    MenuController::showUI("HUDPanel");
    challengeScoreText = std::to_string(0);
    NotificationServer::instance().postNotification("startGame");
    ZDebug::Log("getting finish after seconds");
    // A default of -1 means the challenge sets no time limit, and update then leaves both the text
    // and the round alone. The condition is read as a whole number of seconds.
    finishAfterSeconds =
        static_cast<float>(ChallengeManager::GetCondition("finish after seconds", -1));
    ZDebug::Log(fmt::format("result: {}", finishAfterSeconds));
    finishAfterAsteroidDefeats = ChallengeManager::GetCondition("defeat asteroid number", -1);
    // The rock target is shown at once, while a time limit first appears with the next update.
    if (finishAfterAsteroidDefeats >= 1)
        challengeScoreText = std::to_string(finishAfterAsteroidDefeats);
    // Needed because the parts may still be hidden, by the introduction or by the end of the
    // previous round.
    if (Ship* ship = Ship::instance()) ship->ShowShipParts();
    if (Shield* shield = Shield::instance()) shield->ActivateShield();
}

// ---- Each frame ----

void SkerrowinControl::update() {
    // Time spent paused or in menus does not count, which also holds back bullet lifespans and the
    // gap between shots.
    if (!inUnpausedGameplay()) return;
    elapsedGameTime += engine::Time::deltaTime();
    if (finishAfterSeconds > 0.0f) {
        // Fractions are dropped: 60 seconds less 12.4 leaves 47.6 and shows 47, so the text
        // already reads 0 during the last second.
        challengeScoreText =
            std::to_string(static_cast<int>(std::trunc(finishAfterSeconds - elapsedGameTime)));
        if (finishAfterSeconds < elapsedGameTime) completeActiveChallenge();
    }
}

// Without an active challenge the round simply goes on, with a warning in the log.
void SkerrowinControl::completeActiveChallenge() {
    const ChallengeManager* manager = ChallengeManager::find();
    if (manager != nullptr && manager->activeChallenge()) {
        manager->activeChallenge()->Complete();
    } else {
        ZDebug::LogWarning(
            "SkerrowinControl: a challenge target was reached without an active challenge");
    }
}

// ---- Levels ----

void SkerrowinControl::OnAsteroidDestroyed(const engine::Value& payload) {
    Asteroid* asteroid = payload.as<Asteroid*>();
    if (asteroid == nullptr) return;
    // Levels are measured in hit points, not in rocks. The starting value is used because the
    // remaining one has been spent by the time the rock is destroyed.
    asteroidHPKilledThisLevel += asteroid->startingHP;
    asteroidsKilledThisGame += 1;
    // Checked before the levels, so the rock that meets the target ends the matter here and cannot
    // also complete a level. With a target of 20, the fifth kill shows 15.
    if (finishAfterAsteroidDefeats >= 1) {
        challengeScoreText = std::to_string(finishAfterAsteroidDefeats - asteroidsKilledThisGame);
        if (asteroidsKilledThisGame >= finishAfterAsteroidDefeats) {
            completeActiveChallenge();
            return;
        }
    }
    // Condition names reach the challenge list lower-cased.
    if (ChallengeManager::GetCondition("disablelevels", false) ||
        asteroidHPKilledThisLevel < currAsteroidHPPerLevel)
        return;
    const std::string challenge = challengeNameOrNone();
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventLevelComplete(
            std::to_string(coinsCollectedThisGame), std::to_string(playerScore_), challenge,
            continueAvailableText(),
            data({{"level", engine::Value(std::to_string(level))},
                  {"hp_killed", engine::Value(fmt::format("{}", asteroidHPKilledThisLevel))},
                  {"enemies_destroyed", engine::Value(std::to_string(asteroidsKilledThisGame))}}));
    }
    if (GameSpecificStorage* s = storage()) s->UpdateTotalLevels(1);
    NotificationServer::instance().postNotification("LevelWasCompleted");
    const int levelTarget = ChallengeManager::GetCondition("finish after levels", -1);
    // Compared before the level is raised, so a target of 3 is met by finishing level 3. Returning
    // here means level 4 is neither announced nor logged.
    if (levelTarget >= 1 && levelTarget == level) {
        completeActiveChallenge();
        return;
    }
    level += 1;
    // Hit points beyond the requirement are not carried over. If the first level needs 20 and the
    // step is 10, a kill that brings the sum to 22 starts level 2 at 0 out of 30.
    asteroidHPKilledThisLevel = 0.0f;
    currAsteroidHPPerLevel += additionalAsteroidHPPerLevel;
    if (FloatyScoreController* floaties = FloatyScoreController::find()) {
        // Without a marker in the scene the text appears at the world origin.
        const engine::Vector3 at =
            nextLevelPopPosition ? nextLevelPopPosition->position() : engine::Vector3::zero;
        floaties->ShowFloaty(at, "NEXT LEVEL", engine::Color::white, 1.5f, 2.0f, 0.0f);
    }
    // Tested after the raise, so the record is the highest level reached, not the highest
    // completed.
    if (highLevel() < level) setHighLevel(level);
    NotificationServer::instance().postNotification("nextLevel", engine::Value(level));
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventLevelStart(
            std::to_string(coinsCollectedThisGame), std::to_string(playerScore_), challenge,
            continueAvailableText(),
            data({{"level", engine::Value(std::to_string(level))},
                  {"enemies_destroyed", engine::Value(std::to_string(asteroidsKilledThisGame))}}));
    }
}

// ---- Round ends ----

void SkerrowinControl::PlayerDied() {
    const std::string challenge = challengeNameOrNone();
    // Shared by the two failure events below, so both report the same numbers.
    const auto levelData = [this] {
        return data(
            {{"level", engine::Value(std::to_string(level))},
             {"hp_killed", engine::Value(fmt::format("{}", asteroidHPKilledThisLevel))},
             {"enemies_destroyed", engine::Value(std::to_string(asteroidsKilledThisGame))}});
    };
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventLevelFail(std::to_string(coinsCollectedThisGame), std::to_string(playerScore_),
                             challenge, continueAvailableText(), levelData());
        // A first death logs only the failed level, since ContinueGame can still resume the round.
        // Once the continue has been used, the round and any active challenge are logged as over
        // too.
        if (haveContinuedCurrentGame) {
            a->logEventRoundOver(std::to_string(coinsCollectedThisGame),
                                 std::to_string(playerScore_), challenge,
                                 data({{"level", engine::Value(std::to_string(level))},
                                       {"enemies_destroyed",
                                        engine::Value(std::to_string(asteroidsKilledThisGame))}}));
            const ChallengeManager* manager = ChallengeManager::find();
            if (manager != nullptr && manager->activeChallenge())
                a->logEventChallengeFail(challenge, levelData());
        }
    }
    // Stops the round clock and the ship's firing at once, while the panels change only after the
    // delay.
    inGameplay = false;
    // The handle is kept so that QuitGame can cancel the wait; otherwise the game-over panel would
    // open on top of the menu.
    deathDelay_ = AnimationHelper::playAfterDelay(this, 0.75f, [] {
        MenuController::hideUI("HUDPanel");
        MenuController::showUI("GameOverPanel");
    });
}

bool SkerrowinControl::shouldShowContinue() const {
    // The score must be above the minimum, not equal to it: with a minimum of 100, a score of 100
    // gets no offer and 101 does. A round can be continued once.
    return playerScore_ > minPointsForContinue && !haveContinuedCurrentGame &&
           AdNetworkController::instance().isVideoAdAvailable("continueRv");
}

bool SkerrowinControl::shouldShowDoubleCoins() const {
    return coinsCollectedThisGame > minCoinsForDoubleCoins &&
           AdNetworkController::instance().isVideoAdAvailable("doubleCollectableRv");
}

// Asking changes the answer: each call flips a saved flag, so the banner is allowed on every
// second call, beginning with the second. The flag flips even when the feed has nothing to show,
// so call it once per game-over screen.
bool SkerrowinControl::shouldShowGameBanner() {
    const bool value = GameStateController::playerBoolForKey(kBannerAlternatorKey, false);
    GameStateController::setPlayerBoolForKey(kBannerAlternatorKey, !value);
    const MoreGamesController* feed = engine::findObjectOfType<MoreGamesController>();
    return value && feed != nullptr && feed->anythingToShow();
}

void SkerrowinControl::ContinueGame() {
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventRoundContinue(std::to_string(coinsCollectedThisGame),
                                 std::to_string(playerScore_),
                                 data({{"level", engine::Value(std::to_string(level))}}));
    }
    // Set before "continueGame" is posted. Score, level, kills and the round clock are left as
    // they were at the death.
    inGameplay = true;
    haveContinuedCurrentGame = true;
    MenuController::hideUI("GameOverPanel");
    MenuController::showUI("HUDPanel");
    NotificationServer::instance().postNotification("continueGame");
}

void SkerrowinControl::DoubleNewCoins() {
    // With 50 coins in total and 12 from this round, the total becomes 62. Outside play the grant
    // is not added to the round's count, which stays at 12.
    setCoins(coins() + coinsCollectedThisGame);
    NotificationServer::instance().postNotification("coinsDidChange", engine::Value(coins()));
}

void SkerrowinControl::FullGameOver() {
    NotificationServer::instance().postNotification("endGame");
    if (Shield* shield = Shield::instance()) shield->DeactivateShield();
    // Cleared after the observers of "endGame" have been notified. inGameplay is not touched here;
    // the death has already cleared it.
    elapsedGameTime = 0.0f;
}

// The level and kill counters keep their values until the next round start, so this can still
// report them after QuitGame has run.
void SkerrowinControl::sendQuitAnalytics() {
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventQuitToMenu(
            std::to_string(coinsCollectedThisGame), std::to_string(playerScore_),
            challengeNameOrNone(), continueAvailableText(),
            data({{"level", engine::Value(std::to_string(level))},
                  {"hp_killed", engine::Value(fmt::format("{}", asteroidHPKilledThisLevel))},
                  {"enemies_destroyed", engine::Value(std::to_string(asteroidsKilledThisGame))}}));
    }
}

void SkerrowinControl::QuitGame() {
    inGameplay = false;
    // A death's pending way to the end of the round is cancelled: the round ends here.
    stopRoutine(deathDelay_);
    // Quitting from the pause panel would otherwise leave the time scale at 0 in the menu.
    setPaused(false);
    NotificationServer::instance().postNotification("endGame");
    NotificationServer::instance().postNotification("quitGame");
    MenuController::hideUI("PausePanel");
    MenuController::hideUI("HUDPanel");
    MenuController::showUI(initialGamePanel);
    elapsedGameTime = 0.0f;
}

void SkerrowinControl::BackFromOptions(bool inGameMode) {
    MenuController::showUI(inGameMode ? "PausePanel" : "MainMenu");
}

// Ends the round without a death: the player goes to the challenge list, and the game-over panel
// with its continue offer is passed over. "endGame" still hides the ship and recalls its bullets.
void SkerrowinControl::ChallengeCompleted() {
    inGameplay = false;
    MenuController::hideUI("HUDPanel");
    MenuController::showUI("ChallengesPanel");
    NotificationServer::instance().postNotification("endGame");
    elapsedGameTime = 0.0f;
}

// ---- Helpers ----

void SkerrowinControl::PopScale(engine::Transform* tf, float sizeMultiple, float duration) {
    if (tf == nullptr) return;
    engine::Ref<engine::Transform> ref = tf;
    AnimationHelper::lerpMe(
        this, duration, popCurve,
        [ref, sizeMultiple](float t) {
            // A curve value of 0 gives normal size and 1 gives sizeMultiple: for a multiple of
            // 1.3, a value of 0.5 scales to 1.15.
            if (engine::Transform* target = ref.get())
                target->setLocalScale(engine::Vector3::one * (1.0f + (sizeMultiple - 1.0f) * t));
        },
        [ref] {
            // Sets the scale to exactly one, wherever the curve ends. The target is therefore
            // expected to have a normal scale of one.
            if (engine::Transform* target = ref.get()) target->setLocalScale(engine::Vector3::one);
        });
}

void SkerrowinControl::ExplosionOnTransform(
    engine::Transform* tf, const std::vector<engine::Ref<engine::GameObject>>& effectTemplates) {
    if (effectTemplates.empty() || tf == nullptr) return;
    engine::GameObject* source = effectTemplates[static_cast<std::size_t>(engine::Random::range(
                                                     0, static_cast<int>(effectTemplates.size())))]
                                     .get();
    ObjectFactory* factory = ObjectFactory::find();
    if (source == nullptr || factory == nullptr) return;
    engine::GameObject* instance = factory->pooledObject(source);
    if (instance == nullptr) return;
    // The poolable component may sit on a child, and it is that component's own object which is
    // placed here and later given back.
    BehaviourThatPools* pooled = instance->getComponentInChildren<BehaviourThatPools>(true);
    if (pooled == nullptr) return;
    pooled->transform()->setParent(explosionParent.get());
    pooled->transform()->setPosition(tf->position());
    pooled->transform()->setRotation(tf->rotation());
    engine::Ref<BehaviourThatPools> ref = pooled;
    // The effect is returned after 3 seconds unless it already waits in the pool. The Ref covers
    // an effect destroyed in the meantime.
    AnimationHelper::playAfterDelay(this, 3.0f, [ref] {
        if (BehaviourThatPools* p = ref.get()) {
            if (!p->isWaitingInPool()) p->returnSelfToPool();
        }
    });
}

// The key is the id followed by " unlocked", so "blue" is stored as "blue unlocked". An item never
// written reads as locked.
bool SkerrowinControl::ItemIsUnlocked(std::string_view itemID) {
    return GameStateController::playerBoolForKey(std::string(itemID) + " unlocked", false);
}

// Records the unlock only; no coins are taken here, and the logged total is the one at the moment
// of the call.
void SkerrowinControl::UnlockItem(std::string_view itemID) {
    if (FernlotAnalyticsController* a = analytics())
        a->logEventCollectibleUnlocked(itemID, std::to_string(coins()));
    GameStateController::setPlayerBoolForKey(std::string(itemID) + " unlocked", true);
}

void SkerrowinControl::LockItem(std::string_view itemID) {
    GameStateController::setPlayerBoolForKey(std::string(itemID) + " unlocked", false);
}

// A positive angle turns counterclockwise and the length is kept: (1, 0) turned by 90 degrees
// becomes (0, 1), up to rounding.
engine::Vector2 SkerrowinControl::RotateVector2(const engine::Vector2& v, float degrees) {
    const float theta = degrees * engine::Mathf::Deg2Rad;
    return engine::Vector2(v.x * std::cos(theta) - v.y * std::sin(theta),
                           v.x * std::sin(theta) + v.y * std::cos(theta));
}

}  // namespace Skerrowin
