/*
 * Runs the round: StartGame leads to FinishStartGame, which resets the counters and reads the
 * challenge targets, then update() and the notices of kills and deaths move it on until a panel
 * takes over. playtimeShouldBegin has to come first, because it loads the saved values and
 * registers the observers for those notices. Score, best values, coins and the pause flag are
 * static and go through setters that tell observers of a change. A death leaves the round's
 * counters standing, so that ContinueGame can resume it or BackToMenuAfterGameOver can close it.
 */
#include "games/corvantide/corvantide_control.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/analytics_service.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/corvantide/active_singleton.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel_controller.h"
#include "games/corvantide/tunnel_entity.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"

namespace Corvantide {

namespace {

using Data = std::shared_ptr<engine::AnalyticsEventData>;

// Collects the pairs into a fresh event object, so that a logging call can list its extra fields
// in place.
Data data(std::initializer_list<std::pair<const char*, engine::Value>> entries) {
    auto d = std::make_shared<engine::AnalyticsEventData>();
    for (const auto& [key, value] : entries) d->set(key, value);
    return d;
}

// Formats without a fixed number of decimals, so 12.5 becomes "12.5" and not "12.500000".
std::string floatText(float f) {
    return fmt::format("{}", f);
}

// The controller may be absent; callers test the result for null before they log.
FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

// Until a ship has been chosen and stored, the name is "defaultShip".
std::string shipSelected() {
    return engine::Preferences::getString(CorvantideControl::kShipSelectKey, "defaultShip");
}

// While this flag is up, OnEnemyKilled posts no level warning. The paths that end a round lower
// it, so that a warning from a broken-off level does not silence the next round.
void clearWarning() {
    if (TunnelController* tunnels = TunnelController::find())
        tunnels->upcomingLevelTransition = false;
}

}  // namespace

// ---- Static state ----

bool CorvantideControl::inUnpausedGameplay() {
    if (!inGameplay || paused_) return false;
    TunnelController* tunnels = TunnelController::find();
    // Without a tunnel controller there is no transition to wait for, so the two flags above
    // decide alone.
    return tunnels == nullptr || !tunnels->inLevelTransition;
}

// Writes the fields directly: no observer is told, and the saved values stay as they are. The
// state is static and outlives a scene, so a test that skips this inherits the last one's score
// and flags.
void CorvantideControl::resetClassState() {
    controlMode_ = kDefaultControlMode;
    playerScore_ = 0;
    highScore_ = 0;
    highLevel_ = 1;
    coins_ = 0;
    paused_ = false;
    elapsedGameTime = 0.0f;
    inGameplay = false;
    godMode = false;
}

ControlMode CorvantideControl::storedControlMode() {
    const int stored =
        engine::Preferences::getInt(kControlModeKey, static_cast<int>(kDefaultControlMode));
    // The range is checked before the cast, as a stored 4 or -1 would become an enum value that
    // names no mode.
    if (stored < 0 || stored > 3) {
        ZDebug::LogWarning(fmt::format(
            "[CorvantideControl] The stored control mode {} is none of 0 to 3; playing with {}",
            stored, static_cast<int>(kDefaultControlMode)));
        return kDefaultControlMode;
    }
    return static_cast<ControlMode>(stored);
}

// The notice carries no value; observers read controlMode(), so the field has to be set before the
// post.
void CorvantideControl::setControlMode(ControlMode mode) {
    if (mode == controlMode_) return;
    controlMode_ = mode;
    engine::Preferences::setInt(kControlModeKey, static_cast<int>(mode));
    NotificationServer::instance().postNotification("controlModeDidChange");
}

// The field changes before the notice, so an observer that asks playerScore() already gets the new
// value.
void CorvantideControl::setPlayerScore(int value) {
    if (value == playerScore_) return;
    playerScore_ = value;
    NotificationServer::instance().postNotification("playerScoreDidChange", engine::Value(value));
    // The best score follows during the round, not at its end: with a best of 500, reaching 520
    // raises it at once. The reset to 0 at a round's start leaves it alone.
    if (highScore_ < value) setHighScore(value);
}

// Takes a lower value as well as a higher one; the test for a new best is made in setPlayerScore.
// A change is saved and passed to the leaderboard.
void CorvantideControl::setHighScore(int value) {
    if (value == highScore_) return;
    highScore_ = value;
    NotificationServer::instance().postNotification("highScoreDidChange", engine::Value(value));
    GameStateController::setPlayerIntForKey(kHighScoreKey, value);
    LeaderboardController::instance().setHighScore(value);
}

// Like the best score, this does not compare sizes; OnEnemyKilled calls it when the new level is
// above the stored one.
void CorvantideControl::setHighLevel(int value) {
    if (value == highLevel_) return;
    highLevel_ = value;
    NotificationServer::instance().postNotification("highLevelDidChange", engine::Value(value));
    GameStateController::setPlayerIntForKey(kHighLevelKey, value);
}

void CorvantideControl::setCoins(int value) {
    if (value == coins_) return;
    // Gains during play count toward the round's tally, spending does not: going from 100 to 130
    // adds 30, going from 130 to 90 leaves the tally unchanged.
    if (inGameplay && value > coins_) {
        if (CorvantideControl* control = activeSingleton<CorvantideControl>()) {
            // The gain is the difference to the old wallet, so it must be taken before coins_ is
            // overwritten below.
            control->coinsCollectedThisGame += value - coins_;
        }
    }
    coins_ = value;
    NotificationServer::instance().postNotification("coinsDidChange", engine::Value(value));
    GameStateController::setPlayerIntForKey(kCoinsKey, value);
}

// Sets a flag and tells observers; the clock in update() stands still because inUnpausedGameplay()
// reads the flag.
void CorvantideControl::setPaused(bool value) {
    if (value == paused_) return;
    paused_ = value;
    NotificationServer::instance().postNotification("pauseStateChanged", engine::Value(value));
}

// Gives the analytics a name for a normal round too, where no challenge is active.
std::string CorvantideControl::challengeNameOrNone() {
    const std::shared_ptr<Challenge> active = ChallengeManager::activeChallenge;
    return active ? active->name : std::string("none");
}

// A round can be continued once, so the answer turns to "False" when ContinueGame has set the
// flag.
std::string CorvantideControl::continueAvailableText() const {
    return haveContinuedCurrentGame ? "False" : "True";
}

// ---- Boot ----

void CorvantideControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    // The loaded values go straight into the fields. The setters would save them again and send
    // the best score to the leaderboard as if it were new.
    controlMode_ = storedControlMode();
    highScore_ = GameStateController::playerIntForKey(kHighScoreKey, 0);
    // Levels count from 1, so a player without a saved level starts with 1 and not 0.
    highLevel_ = GameStateController::playerIntForKey(kHighLevelKey, 1);
    coins_ = GameStateController::playerIntForKey(kCoinsKey, 0);
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventGameStart(std::to_string(coins_), std::to_string(highScore_), shipSelected(),
                             data({{"high_level", engine::Value(std::to_string(highLevel_))}}));
    }
    NotificationServer& bus = NotificationServer::instance();
    // The setter was bypassed above, so the coin displays are told of the loaded wallet by hand.
    bus.postNotification("coinsDidChange", engine::Value(coins_));
    bus.postNotification("ProcessRemoteSettings");
    engine::GameObject* owner = gameObject();
    // Old registrations go first, so that a second call cannot leave two handlers that count a
    // kill twice.
    for (const char* name : {"enemyWasKilled", "playerDied", "challengeCompleted"})
        bus.removeObserver(owner, name);
    bus.addObserver(owner, "enemyWasKilled",
                    [this](const engine::Value& enemy) { OnEnemyKilled(enemy); });
    bus.addObserver(owner, "playerDied", [this] { PlayerDied(); });
    bus.addObserver(owner, "challengeCompleted", [this] { ChallengeCompleted(); });
    LeaderboardController::instance().bootstrap();
    MenuController::switchMainGroup(initialGamePanel);
    // A cross-promotion interstitial stands in front of the menu at boot when the feed has
    // one; otherwise the banner may show at once.
    MoreGamesController* feed = engine::findObjectOfType<MoreGamesController>();
    // The null test stands before interstitialAvailable(), as the scene may have no feed. In this
    // branch the banner is not released here.
    if (MoreGamesController::showInterstitialAtBoot && feed != nullptr &&
        feed->interstitialAvailable()) {
        MenuController::showUI("MoreGamesInterstitial");
    } else {
        bus.postNotification("CanShowBannerAd");
        MenuController::showUI(initialGamePanel);
    }
    bus.postNotification("PlaytimeDidBegin");
    if (ChallengeManager* challenges = getComponentInChildren<ChallengeManager>(true)) {
        challenges->Initialise();
    } else {
        ZDebug::LogError("CorvantideControl: no ChallengeManager among its children");
    }
}

// ---- Round ----

void CorvantideControl::StartGame() {
    // An advertisement goes first if the scene asks for one and one is loaded; otherwise the round
    // starts at once.
    if (preGameInterstitial &&
        AdNetworkController::instance().isVideoAdAvailable("preGameInterstitial")) {
        // The callback may come after the scene has gone, so it holds a checked reference instead
        // of the raw pointer. It ignores the result: the round starts whether or not the
        // advertisement was watched.
        engine::Ref<CorvantideControl> self = this;
        AdNetworkController::instance().showInterstitial([self](bool) {
            if (CorvantideControl* control = self.get()) control->FinishStartGame();
        });
        return;
    }
    FinishStartGame();
}

void CorvantideControl::FinishStartGame() {
    if (FernlotAnalyticsController* a = analytics())
        a->logEventRoundStart(challengeNameOrNone(), shipSelected());
    // A normal round clears the way back to the challenges list left by an earlier
    // challenge round.
    if (!ChallengeManager::activeChallenge) ChallengesMenu::shouldReturnToChallengesMenu = false;
    inGameplay = true;
    setPaused(false);
    setPlayerScore(0);
    elapsedGameTime = 0.0f;
    // The quota starts over at its first value; OnEnemyKilled raises it level by level.
    currEnemyHPPerLevel = initialEnemyHPPerLevel;
    level = 1;
    enemyHPKilledThisLevel = 0.0f;
    enemiesKilledThisGame = 0;
    coinsCollectedThisGame = 0;
    haveContinuedCurrentGame = false;
    challengeScoreText.clear();
    MenuController::hideUI(initialGamePanel);
    MenuController::hideUI("ChallengesMenu");
    MenuController::showUI("HUDPanel");
    // Posted after the counters are reset, so observers of the start do not see numbers of the
    // last round.
    NotificationServer::instance().postNotification("startGame");
    ZDebug::Log("getting finish after seconds");
    // Without such a condition the value is -1, and update() takes anything not above 0 as no time
    // limit.
    finishAfterSeconds =
        static_cast<float>(ChallengeManager::GetCondition("finishAfterSeconds", -1));
    ZDebug::Log(fmt::format("result: {}", finishAfterSeconds));
    finishAfterEnemyDefeats = ChallengeManager::GetCondition("defeatEnemyNumber", -1);
    // The counter starts at the full number, for example "20", and OnEnemyKilled counts it down. A
    // time limit writes to the same text.
    if (finishAfterEnemyDefeats >= 1) challengeScoreText = std::to_string(finishAfterEnemyDefeats);
}

// Time in a pause or a level transition is left out of the game clock, and so does not use up a
// challenge's time limit.
void CorvantideControl::update() {
    if (!inUnpausedGameplay()) return;
    elapsedGameTime += engine::Time::deltaTime();
    if (finishAfterSeconds > 0.0f) {
        // Cuts off the fraction: with a limit of 30 and 0.5 seconds played, the text is "29".
        // During the last second it reads "0".
        challengeScoreText =
            std::to_string(static_cast<int>(std::trunc(finishAfterSeconds - elapsedGameTime)));
        // The challenge is done on the first frame whose clock has gone past the limit; being
        // exactly equal is not enough.
        if (finishAfterSeconds < elapsedGameTime) completeActiveChallenge();
    }
}

void CorvantideControl::completeActiveChallenge() {
    // The local pointer keeps the challenge alive while Complete() runs, even if the active one is
    // replaced meanwhile.
    if (const std::shared_ptr<Challenge> active = ChallengeManager::activeChallenge) {
        active->Complete();
    } else {
        ZDebug::LogWarning(
            "CorvantideControl: a challenge target was reached without an active challenge");
    }
}

void CorvantideControl::OnEnemyKilled(const engine::Value& payload) {
    Enemy* enemy = payload.as<Enemy*>();
    if (enemy == nullptr) {
        ZDebug::LogWarning(fmt::format(
            "CorvantideControl: \"enemyWasKilled\" without an enemy ({})", payload.kindName()));
        return;
    }
    // Progress is measured in the hit points an enemy started with, so one tough enemy can count
    // as much as several weak ones.
    enemyHPKilledThisLevel += enemy->startingHP;
    enemiesKilledThisGame += 1;
    if (finishAfterEnemyDefeats >= 1) {
        // Shows how many are still to go: a target of 10 with 3 destroyed gives "7".
        challengeScoreText = std::to_string(finishAfterEnemyDefeats - enemiesKilledThisGame);
        if (enemiesKilledThisGame >= finishAfterEnemyDefeats) {
            completeActiveChallenge();
            // The kill that meets the target must not also finish a level, so the level steps
            // below are skipped.
            return;
        }
    }
    // Tested after the defeat target, so a challenge without levels can still be won by kills.
    if (ChallengeManager::GetCondition("disableLevels", false)) return;
    TunnelController* tunnels = TunnelController::find();
    // With the default quota of 10 and a warning share of 0.8, the warning comes from 8 hit points
    // on. The first test keeps a quota of 0 out of the division. One strong enemy can cause the
    // warning and the level change in the same call.
    if (currEnemyHPPerLevel > 0.0f &&
        enemyHPKilledThisLevel / currEnemyHPPerLevel >= levelTransitionWarningPercentage &&
        (tunnels == nullptr || !tunnels->upcomingLevelTransition)) {
        NotificationServer::instance().postNotification("levelTransitionWarning");
    }
    if (enemyHPKilledThisLevel < currEnemyHPPerLevel) return;
    // Logged before the counters move on, so level and hit points describe the level just
    // finished.
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventLevelComplete(
            std::to_string(coinsCollectedThisGame), std::to_string(playerScore_),
            challengeNameOrNone(), continueAvailableText(),
            data({{"level", engine::Value(std::to_string(level))},
                  {"hp_killed", engine::Value(floatText(enemyHPKilledThisLevel))},
                  {"enemies_destroyed", engine::Value(std::to_string(enemiesKilledThisGame))}}));
    }
    const int levelTarget = ChallengeManager::GetCondition("finishAfterLevels", -1);
    // The target is compared before the level goes up: a target of 3 is met by finishing level 3,
    // not by reaching it.
    if (levelTarget >= 1 && levelTarget == level) {
        completeActiveChallenge();
        return;
    }
    level += 1;
    // Surplus is dropped: 12 hit points against a quota of 10 start the next level at 0, not 2.
    enemyHPKilledThisLevel = 0.0f;
    // With the defaults the quotas run 10, 15, 20 and so on.
    currEnemyHPPerLevel += additionalEnemyHPPerLevel;
    NotificationServer::instance().postNotification("nextLevel", engine::Value(level));
    if (level > highLevel_) setHighLevel(level);
}

void CorvantideControl::PlayerDied() {
    const std::string challenge = challengeNameOrNone();
    // Makes a fresh event object at each use, so that two events do not share one.
    const auto levelData = [this] {
        return data({{"level", engine::Value(std::to_string(level))},
                     {"hp_killed", engine::Value(floatText(enemyHPKilledThisLevel))},
                     {"enemies_destroyed", engine::Value(std::to_string(enemiesKilledThisGame))}});
    };
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventLevelFail(std::to_string(coinsCollectedThisGame), std::to_string(playerScore_),
                             challenge, continueAvailableText(), levelData());
        // After a first death the round may still go on, so it is logged as a failed level alone.
        // Once the continue is used up, the round, and a challenge if one is active, are logged as
        // over too.
        if (haveContinuedCurrentGame) {
            a->logEventRoundOver(
                std::to_string(coinsCollectedThisGame), std::to_string(playerScore_), challenge,
                data(
                    {{"level", engine::Value(std::to_string(level))},
                     {"enemies_destroyed", engine::Value(std::to_string(enemiesKilledThisGame))}}));
            if (ChallengeManager::activeChallenge) a->logEventChallengeFail(challenge, levelData());
        }
    }
    // Stops the game clock at once, while the panels wait for the ship's end to be seen.
    inGameplay = false;
    AnimationHelper::playAfterDelay(this, 0.75f, [] {
        MenuController::hideUI("HUDPanel");
        MenuController::showUI("GameOverPanel");
    });
    // The two delays run side by side: the sound comes at 0.5 seconds, a quarter second before the
    // panel.
    AnimationHelper::playAfterDelay(this, 0.5f, [] {
        NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                        engine::Value("gameover"));
    });
}

void CorvantideControl::ContinueGame() {
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventRoundContinue(std::to_string(coinsCollectedThisGame),
                                 std::to_string(playerScore_),
                                 data({{"level", engine::Value(std::to_string(level))}}));
    }
    // Level, score and tallies are kept, so play resumes where the ship was lost.
    inGameplay = true;
    // A pause pressed while dying must not freeze the continued round.
    setPaused(false);
    // From here on shouldShowContinue() answers false, which limits a round to one continue.
    haveContinuedCurrentGame = true;
    MenuController::hideUI("GameOverPanel");
    MenuController::showUI("HUDPanel");
    NotificationServer::instance().postNotification("continueGame");
}

// The wallet already holds the round's coins, so adding the tally once more doubles them: 100 with
// 30 of them new becomes 130. After a death inGameplay is false, so the gift does not swell the
// tally itself.
void CorvantideControl::DoubleNewCoins() {
    setCoins(coins_ + coinsCollectedThisGame);
}

void CorvantideControl::ChallengeCompleted() {
    // Held locally so that the name can still be logged whatever happens to the active challenge.
    const std::shared_ptr<Challenge> active = ChallengeManager::activeChallenge;
    if (!active) {
        ZDebug::LogWarning(
            "CorvantideControl: \"challengeCompleted\" without an active challenge; ignored");
        return;
    }
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventChallengeComplete(
            active->name,
            data({{"level", engine::Value(std::to_string(level))},
                  {"hp_killed", engine::Value(floatText(enemyHPKilledThisLevel))},
                  {"enemies_destroyed", engine::Value(std::to_string(enemiesKilledThisGame))}}));
    }
    // Play ends before the panels change and "endGame" goes out, so observers find no round in
    // progress.
    inGameplay = false;
    setPaused(false);
    MenuController::hideUI("HUDPanel");
    MenuController::showUI("ChallengesMenu");
    NotificationServer::instance().postNotification("endGame");
    // The challenges list is on screen: the round's way back to it has been taken.
    ChallengesMenu::shouldReturnToChallengesMenu = false;
    elapsedGameTime = 0.0f;
    clearWarning();
}

// Leaves inGameplay alone, as PlayerDied has already cleared it by the time the game over panel
// leads here.
void CorvantideControl::FullGameOver() {
    setPaused(false);
    NotificationServer::instance().postNotification("endGame");
    elapsedGameTime = 0.0f;
    clearWarning();
}

void CorvantideControl::QuitGame() {
    // Logged first, while the clock and the flags still describe the round being left.
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventQuitToMenu(
            std::to_string(coinsCollectedThisGame), std::to_string(playerScore_),
            challengeNameOrNone(), continueAvailableText(),
            data({{"level", engine::Value(std::to_string(level))},
                  {"hp_killed", engine::Value(floatText(enemyHPKilledThisLevel))},
                  {"enemies_destroyed", engine::Value(std::to_string(enemiesKilledThisGame))}}));
    }
    inGameplay = false;
    setPaused(false);
    MenuController::hideUI("PausePanel");
    MenuController::hideUI("HUDPanel");
    MenuController::showUI(initialGamePanel);
    NotificationServer::instance().postNotification("endGame");
    NotificationServer::instance().postNotification("quitGame");
    elapsedGameTime = 0.0f;
    clearWarning();
}

void CorvantideControl::BackToMenuAfterGameOver() {
    FullGameOver();
    // Read once and kept, so that the counter, the interval and the event all belong to the same
    // cycle.
    const bool challengeCycle = ChallengesMenu::shouldReturnToChallengesMenu;
    const std::string_view counterKey = challengeCycle ? kChallengeCycleKey : kPostGameCycleKey;
    const char* intervalKey = challengeCycle ? "postChallengeAdInterval" : "postGameAdInterval";
    int interval = EnvironmentController::intForKey(intervalKey);
    ZDebug::Log(fmt::format("Max is: {}", interval));
    // A missing or senseless setting falls back to an advertisement on each third return.
    if (interval <= 0) interval = 3;
    const int counter = GameStateController::playerIntForKey(counterKey, 0) + 1;
    // With an interval of 3 the stored counter goes 1, 2, 0; the third return shows the
    // advertisement and starts the cycle over.
    GameStateController::setPlayerIntForKey(counterKey, counter < interval ? counter : 0);
    ChallengeManager* challenges = getComponentInChildren<ChallengeManager>(true);
    // Copied now, because finish sets the stored name back to "none" and both events need the old
    // one.
    const std::string previous =
        challenges != nullptr ? challenges->previousChallengeName : std::string("none");
    engine::Ref<CorvantideControl> self = this;
    // Runs either at once or when the advertisement closes, possibly after the scene has gone;
    // hence the checked references and the early return.
    auto finish = [self, challenges = engine::Ref<ChallengeManager>(challenges), previous] {
        CorvantideControl* control = self.get();
        if (control == nullptr) return;
        if (FernlotAnalyticsController* a = analytics()) {
            a->logEventRestartGame(std::to_string(playerScore_), control->continueAvailableText(),
                                   data({{"challenge", engine::Value(previous)},
                                         {"level", engine::Value(control->level)}}));
        }
        if (ChallengeManager* c = challenges.get()) c->previousChallengeName = "none";
        // The flag picks the panel and is then cleared, so that it leads back to the challenges
        // once.
        MenuController::showUI(ChallengesMenu::shouldReturnToChallengesMenu ? "ChallengesMenu"
                                                                            : "StartPanel");
        if (ChallengesMenu::shouldReturnToChallengesMenu)
            ChallengesMenu::shouldReturnToChallengesMenu = false;
    };
    if (counter < interval) {
        finish();
        return;
    }
    if (FernlotAnalyticsController* a = analytics()) {
        if (challengeCycle) {
            a->logEventInterstitialPostChallengeShown(
                previous, "interstitial", Tuning::kAdNetworkLabel, std::to_string(interval));
        } else {
            a->logEventInterstitialPostGameShown("interstitial", Tuning::kAdNetworkLabel,
                                                 std::to_string(interval));
        }
    }
    // The result is ignored, so the player reaches the menu whether or not an advertisement was
    // shown.
    AdNetworkController::showDefaultInterstitial([finish](bool) { finish(); });
}

// ---- Queries ----

bool CorvantideControl::shouldShowContinue() {
    CorvantideControl* control = activeSingleton<CorvantideControl>();
    return control != nullptr && playerScore_ > control->minPointsForContinue &&
           !control->haveContinuedCurrentGame &&
           AdNetworkController::instance().isVideoAdAvailable("continueRv");
}

// The tally must exceed the minimum, so with the default of 0 there is at least one coin to
// double.
bool CorvantideControl::shouldShowDoubleCoins() {
    CorvantideControl* control = activeSingleton<CorvantideControl>();
    return control != nullptr &&
           control->coinsCollectedThisGame > control->minCoinsForDoubleCoins &&
           AdNetworkController::instance().isVideoAdAvailable("doubleCollectableRv");
}

// Not a plain query: a call flips the stored flag, so the turns go no, yes, no, yes from a fresh
// save. Ask once for a panel, or a turn is lost.
bool CorvantideControl::shouldShowGameBanner() {
    const bool value = GameStateController::playerBoolForKey(kBannerAlternatorKey, false);
    GameStateController::setPlayerBoolForKey(kBannerAlternatorKey, !value);
    MoreGamesController* feed = engine::findObjectOfType<MoreGamesController>();
    return value && feed != nullptr && feed->anythingToShow();
}

// The key is the item's name plus " unlocked"; UnlockItem and LockItem must build it the same way.
bool CorvantideControl::ItemIsUnlocked(std::string_view itemID) {
    return GameStateController::playerBoolForKey(std::string(itemID) + " unlocked", false);
}

// Records the unlock and the wallet at that moment, but takes no coins; paying is up to the
// caller.
void CorvantideControl::UnlockItem(std::string_view itemID) {
    if (FernlotAnalyticsController* a = analytics())
        a->logEventCollectibleUnlocked(itemID, std::to_string(coins_));
    GameStateController::setPlayerBoolForKey(std::string(itemID) + " unlocked", true);
}

void CorvantideControl::LockItem(std::string_view itemID) {
    GameStateController::setPlayerBoolForKey(std::string(itemID) + " unlocked", false);
}

// ---- Effects ----

void CorvantideControl::ExplosionOnTransform(
    engine::Transform* target, const std::vector<engine::Ref<engine::GameObject>>& templates) {
    if (templates.empty() || target == nullptr) return;
    // One template is drawn at random, so a list of two gives varied explosions and a list of one
    // a fixed choice.
    engine::GameObject* source = templates[static_cast<std::size_t>(engine::Random::range(
                                               0, static_cast<int>(templates.size())))]
                                     .get();
    if (source == nullptr) return;
    engine::GameObject* instance = ObjectFactory::getObject(source->name());
    if (instance == nullptr) return;
    BehaviourThatPools* pooled = instance->getComponent<BehaviourThatPools>();
    // The poolable component may sit on the object itself or on a child; the object is asked
    // first.
    if (pooled == nullptr) pooled = instance->getComponentInChildren<BehaviourThatPools>(true);
    if (pooled == nullptr) {
        ZDebug::LogWarning(fmt::format("CorvantideControl: effect '{}' has no poolable component",
                                       source->name()));
        return;
    }
    // The parent is set before the place, so that the move to another parent cannot shift the
    // effect. Position and rotation are copied once: the effect stays put if the target moves on.
    pooled->transform()->setParent(explosionParent.get());
    pooled->transform()->setPosition(target->position());
    pooled->transform()->setRotation(target->rotation());
    engine::Ref<BehaviourThatPools> ref = pooled;
    // The effect goes back after 3 seconds however long it plays, so a longer one would be cut
    // off. The reference covers an effect destroyed before then.
    AnimationHelper::playAfterDelay(this, 3.0f, [ref] {
        if (BehaviourThatPools* p = ref.get()) p->returnSelfToPool();
    });
}

void CorvantideControl::PopScale(engine::Transform* target, float sizeMultiple, float duration) {
    if (target == nullptr) return;
    engine::Ref<engine::Transform> ref = target;
    AnimationHelper::lerpMe(
        this, duration, popCurve,
        [ref, sizeMultiple](float t) {
            // The curve's value blends from 1 to the multiple: with 1.5, a value of 0.5 gives 1.25
            // and a value of 1 gives 1.5. The scale is absolute, so it suits targets that rest at
            // a scale of one.
            if (engine::Transform* tr = ref.get())
                tr->setLocalScale(engine::Vector3::one * (1.0f + (sizeMultiple - 1.0f) * t));
        },
        [ref] {
            // Ends on exactly one, whatever value the curve finishes with.
            if (engine::Transform* tr = ref.get()) tr->setLocalScale(engine::Vector3::one);
        });
}

engine::Vector2 CorvantideControl::RotateVector2(const engine::Vector2& v, float degrees) {
    // The factor is pi / 180. Positive angles turn counter-clockwise with y up: (1, 0) by 90
    // degrees gives about (0, 1).
    const float theta = degrees * 0.017453292f;
    return engine::Vector2(v.x * std::cos(theta) - v.y * std::sin(theta),
                           v.x * std::sin(theta) + v.y * std::cos(theta));
}

}  // namespace Corvantide
