/*
 * Runs play from boot to game over: it picks a puzzle, counts hits into levels, keeps the score
 * and moves between the menu, game and challenge panels. The entry point at the end calls
 * bootstrap, which has to come first because it builds the level table and registers the
 * notification observers that drive the rest. A session start chooses and activates a puzzle, then
 * beginSession shows the game view and sets deadlines; hits lead to LevelDidComplete and the next
 * puzzle, a miss to endSession. ChallengeMode decides at each of these points whether the
 * challenge's level list or the random pool is followed.
 */
#include "games/vexlet/playtime_overseer.h"

#include <fmt/format.h>

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/motion/camera_shake.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/options/tactile_controller.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/vexlet/puzzle.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"

namespace Vexlet {

namespace {

// The controller may be absent, so callers test for null and play goes on without logging.
FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

GameSpecificStorage* storage() {
    return GameSpecificStorage::instance();
}

std::string coinsThisPlaythrough() {
    GameSpecificStorage* s = storage();
    return std::to_string(s != nullptr ? s->CoinCountThisPlaythrough() : 0);
}

std::string challengeName() {
    ChallengeManager* manager = ChallengeManager::instance();
    return manager != nullptr ? manager->activeChallengeName : std::string("none");
}

std::shared_ptr<Challenge> activeChallenge() {
    ChallengeManager* manager = ChallengeManager::instance();
    return manager != nullptr ? manager->activeChallenge() : nullptr;
}

void playSound(std::string_view key) {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(std::string(key)));
}

}  // namespace

// Score changes go through here, so that listeners to ScoreUpdated hear of each one, resets to 0
// included.
void PlaytimeOverseer::setScore(int value) {
    score_ = value;
    NotificationServer::instance().postNotification("ScoreUpdated", engine::Value(value));
}

// The puzzle's object name identifies the level. Hiding a puzzle does not clear activePuzzle, so
// endSession can still log the right name after HideAllPuzzles.
std::shared_ptr<engine::AnalyticsEventData> PlaytimeOverseer::levelData() const {
    auto data = std::make_shared<engine::AnalyticsEventData>();
    const Puzzle* puzzle = activePuzzle.get();
    data->set("level_name", engine::Value(puzzle != nullptr ? puzzle->gameObject()->name()
                                                            : std::string("none")));
    return data;
}

std::string PlaytimeOverseer::continueFlag() const {
    return ContinueAvailable ? "True" : "False";
}

// ---- Boot ---------------------------------------------------------------------------------

void PlaytimeOverseer::bootstrap() {
    // Makes a repeated call do nothing, so the puzzles are set up, the observers added and the
    // game start logged once.
    if (hasBooted) return;
    if (FernlotAnalyticsController* a = analytics()) {
        GameSpecificStorage* s = storage();
        a->logEventGameStart(
            std::to_string(s != nullptr ? s->CoinCount() : 0),
            std::to_string(s != nullptr ? s->HighScore() : 0),
            std::to_string(GameStateController::playerIntForKey(
                EnvironmentController::gamePrefix() + std::string(kCollectibleKey), 0)));
    }
    // Puzzles are set up first and hidden afterwards; from then on makeActive shows the one in
    // play.
    for (const engine::Ref<Puzzle>& puzzle : puzzles) {
        if (Puzzle* p = puzzle.get()) p->Bootstrap();
    }
    HideAllPuzzles();

    // The leading 0 gives the first segment a lower bound. Configured boundaries 5 and 10 become
    // 0, 5, 10, which getTargetCountForLevel reads as half-open ranges, so they need to be in
    // ascending order.
    levelSegments = {0};
    const std::vector<int>& boundaries =
        EnvironmentController::intListForKey("level increase segments");
    levelSegments.insert(levelSegments.end(), boundaries.begin(), boundaries.end());

    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "HitTarget", [this] { hit(); });
    bus.addObserver(owner, "MissedTarget", [this] { endSession(); });
    // The mode and index are set here, before StartChallengeRound asks for a session, because
    // startNewSession reads both to find the level's name.
    bus.addObserver(owner, "StartChallenge", [this] {
        ChallengeMode = true;
        currentChallengeLevelIndex = 0;
    });
    bus.addObserver(owner, "StopChallenge", [this] { ChallengeMode = false; });
    bus.addObserver(owner, "PlayerStartedLevel", [this] { levelStarted(); });
    // A board reset only zeroes the score and marks play as stopped; the puzzle and the challenge
    // mode stay as they are.
    const auto boardReset = [this] {
        setScore(0);
        gameInProgress = false;
    };
    bus.addObserver(owner, "ForceBoardReset", boardReset);
    bus.addObserver(owner, "ForceInstantBoardReset", boardReset);
    bus.addObserver(owner, "StartChallengeRound", [this] { startNewSession(); });
    bus.addObserver(owner, "SendGameQuitAnalytics", [this] {
        if (FernlotAnalyticsController* a = analytics())
            a->logEventQuitToMenu(coinsThisPlaythrough(), std::to_string(Score()), challengeName(),
                                  continueFlag());
    });

    // The handler is stored in a static of the options panel and may outlive this object, so it
    // holds a Ref and tests it instead of capturing this.
    engine::Ref<PlaytimeOverseer> self = this;
    OptionsPanel::quitHandler = [self] {
        if (PlaytimeOverseer* driver = self.get()) driver->quitFromOptions();
    };
    // The start-up menu's close handler leads to the game picker; in the game the options
    // close back into the game view or to the menu.
    OptionsPanel::closeHandler = [](bool inGame) {
        MenuController::showUI(inGame ? "GameView" : "MainMenu");
    };
    hasBooted = true;
}

void PlaytimeOverseer::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "HitTarget");
    bus.removeObserver(gameObject(), "MissedTarget");
}

void PlaytimeOverseer::AddPuzzle(Puzzle* puzzle) {
    if (puzzle == nullptr) return;
    // A tutorial puzzle goes into both lists, so it stays available once the tutorial is done and
    // the full list is used.
    puzzles.emplace_back(puzzle);
    if (puzzle->includeAsOptionForTutorial) puzzlesAllowedInTutorial.emplace_back(puzzle);
}

// Only switches the objects off. activePuzzle keeps its value, which lets continueSession bring
// the same puzzle back after a game over.
void PlaytimeOverseer::HideAllPuzzles() {
    for (const engine::Ref<Puzzle>& puzzle : puzzles) {
        if (Puzzle* p = puzzle.get()) p->gameObject()->setActive(false);
    }
}

// A value of -1 means no deadline, the same mark beginSession writes when a challenge sets no time
// condition.
void PlaytimeOverseer::clearDeadlines() {
    for (const engine::Ref<Puzzle>& puzzle : puzzles) {
        if (Puzzle* p = puzzle.get()) p->failAtTime = p->winAtTime = -1.0f;
    }
}

// ---- Choosing a puzzle --------------------------------------------------------------------

const std::vector<engine::Ref<Puzzle>>& PlaytimeOverseer::pool() const {
    // Until the tutorial is completed both ways of choosing see only the tutorial puzzles, so a
    // challenge level named outside that list is not found either.
    return playerHasCompletedFTUE() ? puzzles : puzzlesAllowedInTutorial;
}

Puzzle* PlaytimeOverseer::chooseRandomPuzzle() {
    const std::vector<engine::Ref<Puzzle>>& from = pool();
    if (from.empty()) {
        ZDebug::LogError(
            fmt::format("[PlaytimeOverseer] No puzzle to play: the pool of {} puzzles is empty",
                        playerHasCompletedFTUE() ? "enabled" : "tutorial"));
        return nullptr;
    }
    // The entry's Ref can be empty. makeActive then hides everything and clears activePuzzle, and
    // the null returned here makes the caller abandon the session.
    Puzzle* chosen =
        from[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(from.size())))]
            .get();
    makeActive(chosen);
    return chosen;
}

// Compares names without regard to ASCII case and takes the first match. On failure the active
// puzzle is left as it was; the callers respond to null with abandonSession.
Puzzle* PlaytimeOverseer::choosePuzzleByName(std::string_view name) {
    const std::string wanted = engine::ascii::toLower(name);
    for (const engine::Ref<Puzzle>& puzzle : pool()) {
        Puzzle* p = puzzle.get();
        if (p != nullptr && engine::ascii::toLower(p->gameObject()->name()) == wanted) {
            makeActive(p);
            return p;
        }
    }
    ZDebug::LogError(fmt::format("[PlaytimeOverseer] No puzzle to play: none is named '{}'", name));
    return nullptr;
}

// Everything is hidden first so that one puzzle at most is visible. The object is switched on
// before its gameplay starts, and colours come last because they are applied through activePuzzle.
void PlaytimeOverseer::makeActive(Puzzle* puzzle) {
    HideAllPuzzles();
    activePuzzle = puzzle;
    if (puzzle == nullptr) return;
    puzzle->gameObject()->setActive(true);
    puzzle->StartGameplay(false, false);
    SetPuzzleColours();
}

void PlaytimeOverseer::SetPuzzleColours() {
    if (colourSets.empty()) return;
    // One set is drawn for both the camera background and the spline, so the two colours belong
    // together.
    const SplineColourSet& set = colourSets[static_cast<std::size_t>(
        engine::Random::range(0, static_cast<int>(colourSets.size())))];
    if (engine::Camera* camera = gameCamera.get()) camera->setBackgroundColor(set.backgroundColour);
    if (Puzzle* puzzle = activePuzzle.get()) puzzle->UpdateSplineMeshColors(set);
}

// ---- Sessions -----------------------------------------------------------------------------

void PlaytimeOverseer::startNewSession() {
    // A challenge with level names plays the one at the current index; a challenge without names
    // falls through to a random puzzle, as in normal play.
    const std::shared_ptr<Challenge> challenge = activeChallenge();
    if (ChallengeMode && challenge && !challenge->levelNames.empty()) {
        const std::size_t index = static_cast<std::size_t>(currentChallengeLevelIndex);
        startNewSession(index < challenge->levelNames.size() ? challenge->levelNames[index]
                                                             : std::string());
        return;
    }
    setScore(0);
    gameInProgress = false;
    beginSession(chooseRandomPuzzle());
}

void PlaytimeOverseer::startNewSession(std::string_view puzzleName) {
    // The score is cleared before choosing, so the level start event logged in beginSession
    // carries 0. gameInProgress stays false until PlayerStartedLevel arrives.
    setScore(0);
    gameInProgress = false;
    beginSession(choosePuzzleByName(puzzleName));
}

// Expects the puzzle to be active already, since choosing it did that. Null means none could be
// chosen, and the player is returned to the menu.
void PlaytimeOverseer::beginSession(Puzzle* chosen) {
    if (chosen == nullptr) {
        abandonSession();
        return;
    }
    if (FernlotAnalyticsController* a = analytics())
        a->logEventLevelStart(coinsThisPlaythrough(), std::to_string(Score()), challengeName(),
                              continueFlag(), levelData());
    // The menu is not always the top panel (a banner or a modal may stand above it).
    MenuController::hideUI("MainMenu");
    MenuController::showUI("GameView");
    // Deadlines of earlier sessions never carry over.
    clearDeadlines();
    const float now = engine::Time::time();
    const float limit = ChallengeManager::GetCondition<float>("time limit", 0.0f);
    // The condition is a duration and the deadline a point in time: a limit of 30 at time 100
    // gives 130. A missing condition reads as 0 and leaves -1.
    chosen->failAtTime = limit > 0.0f ? now + limit : -1.0f;
    const float survive = ChallengeManager::GetCondition<float>("survive for seconds", 0.0f);
    chosen->winAtTime = survive > 0.0f ? now + survive : -1.0f;
}

// The way out when no puzzle can be played. Unlike endSession it records no high score and shows
// no game over, and it clears activePuzzle so nothing can be continued.
void PlaytimeOverseer::abandonSession() {
    HideAllPuzzles();
    activePuzzle = nullptr;
    gameInProgress = false;
    if (ChallengeMode) {
        NotificationServer::instance().postNotification("StopChallenge");
        if (ChallengeManager* manager = ChallengeManager::instance()) manager->EndGame();
    }
    clearDeadlines();
    MenuController::hideUI("GameView");
    MenuController::showUI("MainMenu");
}

// The number of hits needed is the position of the segment holding the score. With segments 0, 5,
// 10, a score of 4 needs 1 hit and a score of 5 needs 2.
int PlaytimeOverseer::getTargetCountForLevel(int givenLevel) const {
    const int entries = static_cast<int>(levelSegments.size());
    int count = 0;
    for (int i = 0; i + 1 < entries; ++i) {
        if (levelSegments[static_cast<std::size_t>(i)] <= givenLevel &&
            givenLevel < levelSegments[static_cast<std::size_t>(i + 1)]) {
            count = i + 1;
        }
    }
    // No range held the score, so it is at or past the last boundary: a score of 10 or more needs
    // 3 in that example. With no boundaries configured, the answer is 1.
    if (count == 0) count = entries;
    // A positive challenge condition replaces the computed count; the default of -1 leaves it
    // alone.
    const int forced = ChallengeManager::GetCondition<int>("hit targets", -1);
    return forced > 0 ? forced : count;
}

// True is returned even when there is no storage to take the coins.
bool PlaytimeOverseer::increaseCoins(int coinCountToIncreaseBy) {
    if (GameSpecificStorage* s = storage()) s->UpdateCoinCount(coinCountToIncreaseBy);
    return true;
}

void PlaytimeOverseer::levelStarted() {
    gameInProgress = true;
    // The track is hidden only once the player has started the level, not when the puzzle is
    // activated.
    if (ChallengeManager::GetCondition<bool>("invisible spline", false)) {
        if (Puzzle* puzzle = activePuzzle.get()) puzzle->setTrackVisible(false);
    }
}

void PlaytimeOverseer::hit() {
    NotificationServer::instance().postNotification("ShakeShake",
                                                    engine::Value::of(ShakeParams(0.25f, 0.25f)));
    if (TactileController::deviceSupportsVibration() && TactileController::isVibrateOn())
        TactileController::vibrate();
    // Despite its name this counts hits upwards from 0, and the level is complete when it equals
    // the target count.
    ++targetsRemainingInThisLevel;
    if (targetsRemainingInThisLevel == getTargetCountForLevel(Score())) LevelDidComplete();
}

// Logging comes before the score goes up, so the event carries the score at which the level was
// played. The next puzzle is chosen directly, not through startNewSession, which would set the
// score back to 0.
void PlaytimeOverseer::LevelDidComplete() {
    if (FernlotAnalyticsController* a = analytics())
        a->logEventLevelComplete(coinsThisPlaythrough(), std::to_string(Score()), challengeName(),
                                 continueFlag(), levelData());
    HideAllPuzzles();
    setScore(Score() + 1);
    if (ChallengeMode) {
        const std::shared_ptr<Challenge> challenge = activeChallenge();
        ++currentChallengeLevelIndex;
        // With three level names the index goes 1, 2, 3, and 3 ends the challenge. If the
        // challenge itself is gone, the mode ends without a completion.
        if (!challenge ||
            currentChallengeLevelIndex >= static_cast<int>(challenge->levelNames.size())) {
            if (challenge) challenge->Complete();
            EndChallenge();
            return;
        }
        targetsRemainingInThisLevel = 0;
        if (choosePuzzleByName(
                challenge->levelNames[static_cast<std::size_t>(currentChallengeLevelIndex)]) ==
            nullptr) {
            abandonSession();
        }
        return;
    }
    targetsRemainingInThisLevel = 0;
    if (chooseRandomPuzzle() == nullptr) abandonSession();
}

// Inside a challenge a miss is logged as a failure and leads to the challenges panel, with no high
// score or game over.
void PlaytimeOverseer::endSession() {
    HideAllPuzzles();
    clearDeadlines();
    if (ChallengeMode) {
        if (FernlotAnalyticsController* a = analytics())
            a->logEventChallengeFail(challengeName(), levelData());
        EndChallenge();
        return;
    }
    GameSpecificStorage* s = storage();
    // The leaderboard gets the score only when the local storage reports a new high score; without
    // storage nothing is sent.
    if (s != nullptr && s->UpdateHighScore(Score()))
        LeaderboardController::instance().setHighScore(Score());
    if (SoundController* sound = SoundController::instance()) sound->pauseSFX();
    MenuController::showUI("GameOver", engine::Value(Score()));
    NotificationServer::instance().postNotification("SessionDidEnd");
}

void PlaytimeOverseer::forceSessionEnd() {
    HideAllPuzzles();
    endSession();
}

// Resumes the puzzle that was active when the session ended, with the score kept. The delayed step
// looks up the driver and puzzle again, since either may be gone after 0.1 seconds.
void PlaytimeOverseer::continueSession() {
    MenuController::showUI("GameView");
    engine::Ref<PlaytimeOverseer> self = this;
    AnimationHelper::playAfterDelay(this, 0.1f, [self] {
        PlaytimeOverseer* driver = self.get();
        Puzzle* puzzle = driver != nullptr ? driver->activePuzzle.get() : nullptr;
        if (puzzle == nullptr) return;
        puzzle->gameObject()->setActive(true);
        // A continued puzzle passes its own failOnMiss, where a newly chosen one passes false.
        puzzle->StartGameplay(puzzle->failOnMiss, false);
    });
}

// ---- Challenges ---------------------------------------------------------------------------

void PlaytimeOverseer::EndChallenge() {
    NotificationServer::instance().postNotification("StopChallenge");
    if (ChallengeManager* manager = ChallengeManager::instance()) manager->EndGame();
    clearDeadlines();
    MenuController::showUI("ChallengesPanel");
    setScore(0);
}

void PlaytimeOverseer::ChallengeSucceed() {
    const std::shared_ptr<Challenge> challenge = activeChallenge();
    ++currentChallengeLevelIndex;
    // While levels remain only the index moves on. With two names the first call returns here at
    // index 1 and the second goes on to finish at index 2.
    if (challenge && currentChallengeLevelIndex < static_cast<int>(challenge->levelNames.size()))
        return;
    playSound(kLevelPassSound);
    // Complete() logs the completion event; it is logged once.
    if (challenge) challenge->Complete();
    EndChallenge();
    gameInProgress = false;
}

// Removes what this level earned from both the total and the playthrough count: 3 coins turn 50
// and 12 into 47 and 9. The amount is read once, so both drop equally.
void PlaytimeOverseer::takeBackLevelCoins() {
    if (GameSpecificStorage* s = storage()) {
        const int coins = s->CoinCountThisLevel();
        s->UpdateCoinCount(-coins);
        s->UpdateCoinCountThisPlaythrough(-coins);
    }
}

void PlaytimeOverseer::ForceFailChallenge() {
    // Logged first, while the level's score and challenge are still in place; EndChallenge clears
    // them.
    if (FernlotAnalyticsController* a = analytics())
        a->logEventChallengeFail(challengeName(), levelData());
    takeBackLevelCoins();
    playSound(kLevelFailSound);
    EndChallenge();
}

// A forced win counts as a completion but, like a forced failure, gives up the coins of the
// current level.
void PlaytimeOverseer::ForceWinChallenge() {
    takeBackLevelCoins();
    playSound(kLevelPassSound);
    if (const std::shared_ptr<Challenge> challenge = activeChallenge()) challenge->Complete();
    EndChallenge();
}

void PlaytimeOverseer::ChallengePostResetBoard() {
    MenuController::showUI("ChallengesPanel");
}

// ---- Tutorial -----------------------------------------------------------------------------

bool PlaytimeOverseer::playerHasCompletedFTUE() {
    return engine::Preferences::getString(EnvironmentController::gamePrefix() +
                                          std::string(kFTUEKey)) == "yes";
}

// Scaled time stands still while the overlay is up; completeFTUE or stopFTUE sets it running
// again.
void PlaytimeOverseer::startFTUE() {
    engine::Time::setTimeScale(0.0f);
    MenuController::showUI("FTUEOverlay");
}

// Saving the answer also widens the choice of puzzles, because pool() reads it on each call.
void PlaytimeOverseer::completeFTUE() {
    engine::Preferences::setString(EnvironmentController::gamePrefix() + std::string(kFTUEKey),
                                   "yes");
    engine::Time::setTimeScale(1.0f);
    MenuController::hideUI("FTUEOverlay");
}

// Closes the overlay without saving anything, so the tutorial still counts as not completed.
void PlaytimeOverseer::stopFTUE() {
    engine::Time::setTimeScale(1.0f);
    MenuController::hideUI("FTUEOverlay");
}

// Restarts the same puzzle with its hits back at 0; the score is not touched.
void PlaytimeOverseer::resetFromTutorial() {
    targetsRemainingInThisLevel = 0;
    if (Puzzle* puzzle = activePuzzle.get()) puzzle->StartGameplay(false, false);
}

// ---- Play controls ------------------------------------------------------------------------

void PlaytimeOverseer::pauseGamePlay(bool paused) {
    NotificationServer::instance().postNotification("PuzzleShouldPause", engine::Value(paused));
}

void PlaytimeOverseer::tapOMatic() {
    if (Puzzle* puzzle = activePuzzle.get()) puzzle->GhostTap();
}

void PlaytimeOverseer::quitFromOptions() {
    // Ending the session inside a challenge clears the mode: it is taken first.
    const bool wasChallenge = ChallengeMode;
    MenuController::hideUI("OptionsMenu");
    MenuController::hideUI("FTUEOverlay");
    HideAllPuzzles();
    // Quitting is treated as a real end: outside a challenge the high score is still recorded, and
    // inside one a failure is logged. The panel shown below then follows the one endSession
    // opened.
    endSession();
    if (wasChallenge) {
        NotificationServer::instance().postNotification("StopChallenge");
        MenuController::showUI("ChallengesPanel");
    } else {
        MenuController::showUI("MainMenu");
    }
}

}  // namespace Vexlet

// ---- Entry --------------------------------------------------------------------------------

void VexletControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    // Storage is looked up first because its icon names are posted next; without it an empty list
    // is still posted.
    gameSpecificStorage = getComponent<GameSpecificStorage>();
    NotificationServer& bus = NotificationServer::instance();
    std::vector<std::string> icons;
    if (GameSpecificStorage* s = gameSpecificStorage.get()) icons = s->collectibleIcons;
    engine::Value::List list;
    for (const std::string& icon : icons) list.emplace_back(icon);
    bus.postNotification("collectibleListBooted", engine::Value(std::move(list)));
    // The driver is booted before any panel is shown, so its observers are in place when the
    // player can first press something.
    if (Vexlet::PlaytimeOverseer* driver = Vexlet::PlaytimeOverseer::instance())
        driver->bootstrap();
    bus.postNotification("ProcessRemoteSettings");
    LeaderboardController::instance().bootstrap();
    MenuController::switchMainGroup(initialGamePanel);
    MoreGamesController* feed = MoreGamesController::instance();
    // The interstitial needs both the boot setting and an available item. The banner is allowed
    // only on the other branch, so the two are not offered together at boot.
    if (MoreGamesController::showInterstitialAtBoot && feed != nullptr &&
        feed->interstitialAvailable()) {
        MenuController::showUI("MoreGamesInterstitial");
    } else {
        MenuController::showUI(initialGamePanel);
        bus.postNotification("CanShowBannerAd");
    }
    // Play has begun: the deep-link controller takes a waiting support link now.
    bus.postNotification("PlaytimeDidBegin");
}
