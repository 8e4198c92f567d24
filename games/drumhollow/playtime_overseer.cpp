/*
 * Runs a session on the tables: it picks a table, hangs a pooled puck over it, keeps score,
 * multiplier and coins, and takes the run through draining, continuing, challenges and quitting.
 * Taps, pickups and challenge switches arrive as notifications, so Bootstrap has to subscribe
 * before they can have any effect. StartGame builds a table but leaves the puck hanging, and the
 * first tap, through LetTheGameBegin, turns on gravity and the gameInProgress flag that timed
 * coins wait for. LevelFinished ends a shot either frozen for a continue or with the puck back in
 * the pool. Every challenge ending goes through EndChallenge, which shares ResetBoard with
 * QuitLevel to return the counters to their starting values.
 */
#include "games/drumhollow/playtime_overseer.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/analytics_service.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/drumhollow/puck.h"
#include "games/drumhollow/table_controller.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace Drumhollow {

namespace {

using Data = std::shared_ptr<engine::AnalyticsEventData>;

const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

std::string challengeName() {
    ChallengeManager* manager = ChallengeManager::find();
    return manager != nullptr ? manager->activeChallengeName : std::string("none");
}

GameSpecificStorage* storage() {
    return GameSpecificStorage::instance();
}

// Gives 0 when there is no storage, so the analytics calls can turn the result into text without a
// check of their own.
int coinsThisPlaythrough() {
    GameSpecificStorage* s = GameSpecificStorage::find();
    return s != nullptr ? s->CoinCountThisPlaythrough() : 0;
}

// The collect-in-one-shot condition ("coins" or empty on this table).
std::string collectInOneShot() {
    return ChallengeManager::GetCondition<std::string>("collect in one shot", "");
}

void post(const char* name, const engine::Value& value = {}) {
    NotificationServer::instance().postNotification(name, value);
}

// Bootstrap reads this key and StartGame writes it, so both must build it here for the last
// table's music to come back at the next launch.
std::string musicKeyName() {
    return EnvironmentController::gamePrefix() + "_mostRecentMusicKey";
}

// A timer of a challenge condition on the puck: started at the first tap and left running
// by later ones; off when the condition is not above 0.
void armTimer(float& at, float seconds) {
    // A value of -1 means off, and a value at or below 0 counts as not started. With 30 seconds, a
    // tap at time 12 sets 42, and a tap at time 15 finds 42 already there and leaves it.
    if (seconds <= 0.0f) {
        at = -1.0f;
    } else if (at <= 0.0f) {
        at = engine::Time::time() + seconds;
    }
}

}  // namespace

// Cuts the name at the suffix given to instantiated objects, so "Table(Clone)" is reported as
// "Table" and analytics sees one name per table. Without a table the result is an empty string.
std::string PlaytimeOverseer::levelName() const {
    GameObject* level = currentLevel.get();
    if (level == nullptr) return {};
    const std::string& name = level->name();
    const std::size_t clone = name.find("(Clone)");
    return clone == std::string::npos ? name : name.substr(0, clone);
}

std::string PlaytimeOverseer::ftueKey() const {
    return EnvironmentController::gamePrefix() + "_FTUEComplete";
}

// The Puck reference stays set after the puck goes back to the pool, so a non-null pointer alone
// doesn't mean it is on the table. The pool state and the active flag are checked as well.
bool PlaytimeOverseer::puckInPlay() const {
    Drumhollow::Puck* puck = Puck.get();
    return puck != nullptr && !puck->isWaitingInPool() && puck->gameObject()->activeSelf();
}

// Counts coins only, while pickupsThisShot holds pickups of other types too, so its size can be
// larger than this result.
int PlaytimeOverseer::coinsTaken() const {
    return static_cast<int>(
        std::count_if(pickupsThisShot.begin(), pickupsThisShot.end(),
                      [](const PickupInfo& p) { return p.type == PickupType::Coin; }));
}

void PlaytimeOverseer::Bootstrap() {
    CurrentLevelIndex = -1;
    Score = 0;
    Multiplier = 1;
    coinLocations.clear();
    if (GameSpecificStorage* s = storage()) s->ResetCoinCountThisPlaythrough();
    GameObject* playfield = Playfield.get();
    GameObject* first = nullptr;
    if (playfield != nullptr && StartingBorderSet.BorderSetTemplate) {
        first = engine::instantiate(StartingBorderSet.BorderSetTemplate.get(), Vector3::zero,
                                    engine::Quaternion::identity, playfield->transform());
        first->setActive(true);
    }
    // The opening figures are the stored totals, not those of this playthrough, which was reset
    // just above. Each falls back to 0 when it has no source.
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        GameSpecificStorage* s = GameSpecificStorage::find();
        a->logEventGameStart(std::to_string(s != nullptr ? s->CoinCount() : 0),
                             std::to_string(s != nullptr ? s->HighScore() : 0),
                             std::to_string(GameStateController::playerIntForKey(
                                 EnvironmentController::gamePrefix() + "_previouscollectible", 0)));
    }
    // The list is emptied before the new border set goes in, so it holds one entry at most after
    // this, and none when the playfield or the template is absent.
    borderSets.clear();
    if (first != nullptr) borderSets.emplace_back(first);
    MenuController::showUI("MainMenu");
    if (SoundController* sound = SoundController::find(); sound != nullptr && sound->isMusicOn())
        sound->activateMusicEventQueue();
    // Plays the music of the table played last, saved by StartGame, or defaultMusicKey when none
    // has been saved.
    post("PlaySoundKeyNotification",
         engine::Value(GameStateController::playerStringForKey(musicKeyName(), defaultMusicKey)));

    NotificationServer& bus = NotificationServer::instance();
    GameObject* owner = gameObject();
    bus.addObserver(owner, "GameWasQuit", [this] { QuitLevel(); });
    bus.addObserver(owner, "StartChallenge", [this] { StartChallengeMode(); });
    bus.addObserver(owner, "StopChallenge", [this] { StopChallengeMode(); });
    bus.addObserver(owner, "CoinWasCollected",
                    [this](const engine::Value& note) { RecordPickup(note); });
    bus.addObserver(owner, "PlayerStartedTap", [this] { LetTheGameBegin(); });
    bus.addObserver(owner, "StartChallengeRound", [this] { StartGame(); });
    bus.addObserver(owner, "SendGameQuitAnalytics", [this] { SendGameQuitAnalytics(); });
    // The handler is static and can outlive this object, so it holds a reference that it checks at
    // the call instead of a bare this pointer.
    OptionsPanel::quitHandler = [handle = engine::Ref<PlaytimeOverseer>(this)] {
        if (PlaytimeOverseer* self = handle.get()) self->QuitHandler();
    };
}

// ---- choosing and starting a table ----

void PlaytimeOverseer::StartGame() {
    TableController* tables = TableController::instance();
    if (tables == nullptr) return;
    // Until the tutorial is marked as done, each start goes to the fixed first table and passes
    // over both the generated choice and the challenge's list.
    if (!playerHasCompletedFTUE()) {
        const int index = tables->IndexForLevelName(kFirstTable, true);
        CurrentLevelIndex = index;
        StartGame(index);
        // The hint goes over the table only when the table did start.
        if (puckInPlay()) MenuController::showUI("FTUEOverlay");
        return;
    }
    // A generated index is drawn first and stays in use when there is no active challenge, or when
    // the challenge names no table for the current position. With 3 names, positions 0 to 2
    // replace it and position 3 does not.
    int index = tables->GenerateLevelIndex();
    ChallengeManager* manager = ChallengeManager::find();
    if (ChallengeMode && manager != nullptr && manager->activeChallenge()) {
        const auto& names = manager->activeChallenge()->levelNames;
        if (!names.empty() && currentChallengeLevelIndex >= 0 &&
            currentChallengeLevelIndex < static_cast<int>(names.size()))
            index = tables->IndexForLevelName(names[currentChallengeLevelIndex], false);
    }
    CurrentLevelIndex = index;
    StartGame(index);
}

// Both branches of the other StartGame end here. The order matters: the old table goes before the
// new one is built, coins are counted once the table exists, and the puck is placed only after the
// table's LevelInfo is known, since its starting position comes from there.
void PlaytimeOverseer::StartGame(int levelIndex) {
    TableController* tables = TableController::instance();
    if (tables == nullptr) return;
    // Valid indexes run from 0 to NumberOfLevels() - 1. A bad one is turned away before the
    // current table is destroyed, so that table stays as it was.
    if (levelIndex < 0 || levelIndex >= tables->NumberOfLevels()) {
        ZDebug::LogError(
            fmt::format("[PlaytimeOverseer] Tried to play invalid level index: {}", levelIndex));
        return;
    }
    CurrentLevelIndex = levelIndex;
    if (GameObject* old = currentLevel.get()) engine::destroyImmediate(old);
    // The spots of the table just destroyed went with it.
    coinLocations.clear();
    currentLevel = tables->SetupLevel(levelIndex);
    GameObject* table = currentLevel.get();
    if (table == nullptr) return;

    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("level_name", levelName());
        data->set("multiplier", std::to_string(Multiplier));
        a->logEventLevelStart(std::to_string(coinsThisPlaythrough()), std::to_string(Score),
                              challengeName(), trueFalse(ContinueAvailable), data);
    }
    // coinLocations was emptied before SetupLevel, so its size is now the coin count of this table
    // alone. The one-shot challenge compares its pickups with this number.
    coinsThisLevel = static_cast<int>(coinLocations.size());
    pickupsThisShot.clear();
    lvInf = table->getComponent<LevelInfo>();

    // One puck out of the pool at a time.
    returnPuck();
    ObjectFactory* factory = ObjectFactory::instance();
    GameObject* puckObject = factory != nullptr ? factory->pooledObject("Puck") : nullptr;
    Puck = puckObject != nullptr ? puckObject->getComponent<Drumhollow::Puck>() : nullptr;
    if (Drumhollow::Puck* puck = Puck.get()) {
        engine::Rigidbody2D* body = puck->MyPhysicsBody.get();
        if (body != nullptr) {
            // It hangs still until the first tap.
            body->setGravityScale(0.0f);
            body->setVelocity(Vector2::zero);
            body->setAngularVelocity(0.0f);
        }
        if (GameObject* playfield = Playfield.get())
            puckObject->transform()->setParent(playfield->transform(), false);
        puckObject->transform()->setLocalPosition(lvInf ? lvInf->puckStartingPosition
                                                        : StartingBorderSet.PuckStartingPosition);
        // The drag is read once, from the first puck, before any challenge multiple is applied.
        // Reading it on each start would compound the multiple on a reused puck: a drag of 0.5
        // with a multiple of 2 gives 1.0, and the next table would then give 2.0.
        if (!dragRead_ && body != nullptr) {
            defaultPuckDrag = body->drag();
            dragRead_ = true;
        }
        puck->collectedCoinThisShot = false;
        // A table without LevelInfo passes -1 in place of a collectible id.
        puck->ChangePuck(lvInf ? lvInf->linkedCollectibleId : -1);
    } else {
        ZDebug::LogError("[PlaytimeOverseer] No puck in the object pool");
    }

    if (lvInf) {
        post("PlaySoundKeyNotification", engine::Value(lvInf->musicKey));
        // Saved on each table start so that Bootstrap can open with this music next time.
        GameStateController::setPlayerStringForKey(musicKeyName(), lvInf->musicKey);
        post("SetTableBackground",
             engine::Value(ChallengeMode ? lvInf->skinArtChallengeMode : lvInf->skinArtNormalMode));
    }
    if (Drumhollow::Puck* puck = Puck.get(); puck != nullptr && puck->puckSVG)
        puck->puckSVG->setEnabled(true);
    ShowHideLevelParts(true, DelayBeforeLevelElementAppear, [] {});
    MenuController::showUI("GameView");

    if (Drumhollow::Puck* puck = Puck.get()) {
        // The bounce count is static, shared by the whole puck class, so it is set again for each
        // table. Without the condition it is -1.
        Drumhollow::Puck::remainingBounces =
            ChallengeManager::GetCondition<int>("maximum bounces", -1);
        const float multiple = ChallengeManager::GetCondition<float>("puck drag", 1.0f);
        ZDebug::Log(fmt::format("default drag: {}; drag multiple: {}", defaultPuckDrag, multiple));
        // Drag is set even without a challenge condition, because the multiple of 1 puts a reused
        // puck back to its default after a challenge has changed it.
        if (puck->MyPhysicsBody) puck->MyPhysicsBody->setDrag(multiple * defaultPuckDrag);
    }
    if (coinLocations.empty()) return;
    displayCoin();
    // displayCoin shows nothing in challenge mode, so the one-shot challenge turns on all the
    // coins here. Otherwise the player could not reach the full count.
    if (collectInOneShot() == "coins") {
        for (const auto& coin : coinLocations)
            if (GameObject* c = coin.get()) c->setActive(true);
    }
}

// Scales each direct child of the table between its present size and a twentieth of it, so a part
// at scale 2 grows from 0.1 to 2 when shown. The size at the moment of the call is taken as the
// full size. The callback runs later, once the last child has finished, and does not run at all
// when there is no table or it has no children.
void PlaytimeOverseer::ShowHideLevelParts(bool show, float delay, Callback completionCallback) {
    GameObject* level = currentLevel.get();
    if (level == nullptr) return;
    const std::vector<engine::Transform*> children = level->transform()->children();
    const std::size_t n = children.size();
    for (std::size_t i = 0; i < n; ++i) {
        engine::Transform* child = children[i];
        const Vector3 present = child->localScale();
        // Hidden parts keep a twentieth of their size: a collider of no size is left out
        // of the physics world with a warning each time.
        const Vector3 hidden = present * kHiddenPartScale;
        const Vector3 from = show ? hidden : present;
        const Vector3 to = show ? present : hidden;
        // Set at once, not when the delay ends, so that parts about to be shown don't stand at
        // full size while they wait.
        child->setLocalScale(from);
        const bool last = i + 1 == n;
        // The table can be destroyed while the animation is waiting or running, so each step looks
        // the part up again through this reference.
        engine::Ref<engine::Transform> part(child);
        AnimationHelper::playAfterDelay(
            this, delay, [this, part, from, to, last, completionCallback] {
                AnimationHelper::lerpMe(
                    this, LevelElementAppearTime,
                    [part, from, to](float t) {
                        if (engine::Transform* p = part.get())
                            p->setLocalScale(Vector3::lerpUnclamped(from, to, t));
                    },
                    [part, to, last, completionCallback] {
                        // Ends on the exact target, whatever value the last step of the
                        // interpolation had.
                        if (engine::Transform* p = part.get()) p->setLocalScale(to);
                        if (last && completionCallback) completionCallback();
                    });
            });
    }
}

// ---- play ----

void PlaytimeOverseer::LetTheGameBegin() {
    // A tap means nothing unless a table is being played with its puck.
    if (!currentLevel || !puckInPlay()) return;
    Drumhollow::Puck* puck = Puck.get();
    // This runs on each tap, not only the first. Later taps set the same flag and gravity again
    // and leave running timers alone.
    gameInProgress = true;
    if (puck->MyPhysicsBody) puck->MyPhysicsBody->setGravityScale(1.0f);
    if (MenuController::panelIsShowing("FTUEOverlay")) {
        // Further taps before the overlay closes schedule this again, which only hides the panel
        // and writes the same value once more.
        AnimationHelper::playAfterDelay(this, kTutorialCloseSeconds,
                                        [this] { finishAndHideTutorial(); });
    }
    armTimer(puck->winAtTime, ChallengeManager::GetCondition<float>("survive for seconds", 0.0f));
    armTimer(puck->failAtTime, ChallengeManager::GetCondition<float>("time limit", 0.0f));
    // A tap after the first coin and before the last means a second shot, which fails the one-shot
    // challenge. With 3 coins and 1 pickup recorded, 1 < 3 ends it.
    if (collectInOneShot() == "coins" && puck->collectedCoinThisShot &&
        static_cast<int>(pickupsThisShot.size()) < coinsThisLevel)
        ForceFailChallenge();
}

// The tutorial counts as done only here, so leaving before the overlay closes brings the player
// back to the first table at the next start.
void PlaytimeOverseer::finishAndHideTutorial() {
    MenuController::hideUI("FTUEOverlay");
    engine::Preferences::setString(ftueKey(), "yes");
}

bool PlaytimeOverseer::playerHasCompletedFTUE() const {
    return engine::Preferences::getString(ftueKey(), "") == "yes";
}

// Points are added as given, without the multiplier. In challenge mode the total is compared with
// at-least rather than equality, because a gain can step over the target: 480 plus 25 passes a
// target of 500.
void PlaytimeOverseer::IncreaseScore(int points) {
    Score += points;
    post("ScoreUpdated", engine::Value(Score));
    if (!ChallengeMode) return;
    const int target = ChallengeManager::GetCondition<int>("achieve score", -1);
    if (target > 0 && Score >= target) ChallengeSucceed();
}

// The multiplier climbs by one up to the table's cap: with a cap of 5, 4 becomes 5 and then stays
// there. The notification goes out even when the value has not changed.
void PlaytimeOverseer::IncrementMultiplier() {
    const int cap = lvInf ? lvInf->multiplierCap : 0;
    Multiplier = std::min(Multiplier + 1, cap);
    post("MultiplierUpdated", engine::Value(Multiplier));
}

void PlaytimeOverseer::update() {
    // The clock also runs before the first tap, so a coin can appear in the first frame after play
    // starts if the wait has already passed.
    timeSinceLastCoinAppeared += engine::Time::deltaTime();
    if (timeSinceLastCoinAppeared >= timeNextCoinWillAppear && gameInProgress &&
        !coinLocations.empty())
        displayCoin();
}

// Shows one random coin and draws a new waiting time. The pick can land on a coin that is already
// showing, and then no new coin appears this turn.
void PlaytimeOverseer::displayCoin() {
    if (!gameInProgress || ChallengeMode || coinLocations.empty()) return;
    timeSinceLastCoinAppeared = 0.0f;
    timeNextCoinWillAppear =
        engine::Random::range(minimumSecondsBetweenCoins, maximumSecondsBetweenCoins);
    const int count = static_cast<int>(coinLocations.size());
    // The limit covers a random value of exactly 1. With 4 coins, 0.6 gives index 2, while 1.0
    // would give 4, one past the end, and is brought back to 3.
    const int index = std::min(static_cast<int>(engine::Random::value() * count), count - 1);
    if (GameObject* coin = coinLocations[static_cast<std::size_t>(index)].get())
        coin->setActive(true);
}

// Notes without an object, or with one that is not a pickup, are ignored. The puck's
// collectedCoinThisShot flag has to be set before the note arrives, or the last coin won't win the
// one-shot challenge.
void PlaytimeOverseer::RecordPickup(const engine::Value& note) {
    GameObject* object = note.is<GameObject*>() ? note.as<GameObject*>() : nullptr;
    if (object == nullptr) return;
    auto* pickup = object->getComponent<PickupObject>();
    if (pickup == nullptr) return;
    GameObject* level = currentLevel.get();
    pickupsThisShot.push_back({object->transform()->position(), pickup->MyPickupType,
                               pickup->poolKey(), level != nullptr ? level->name() : ""});
    if (pickup->MyPickupType == PickupType::Coin) {
        if (GameSpecificStorage* s = storage()) s->UpdateCoinCountThisPlaythrough(1);
    }
    if (!ChallengeMode || collectInOneShot() != "coins") return;
    Drumhollow::Puck* puck = Puck.get();
    if (puck == nullptr || !puck->collectedCoinThisShot) return;
    const int coins = coinsTaken();
    ZDebug::Log(fmt::format("coins picked up: {}; coins this level: {}", coins, coinsThisLevel));
    // Only coins count here, so other pickups neither bring the win closer nor spoil it.
    if (coins == coinsThisLevel) ForceWinChallenge();
}

// ---- the drain, the continue and the board reset ----

void PlaytimeOverseer::returnPuck() {
    // Can be called repeatedly: a puck already waiting in the pool is left alone, so it is not
    // returned twice.
    Drumhollow::Puck* puck = Puck.get();
    if (puck == nullptr || puck->isWaitingInPool()) return;
    if (ObjectFactory* factory = ObjectFactory::instance()) {
        factory->returnPooledObject(puck->gameObject());
    } else {
        puck->returnSelfToPool();
    }
}

void PlaytimeOverseer::LevelFinished() {
    Drumhollow::Puck* puck = Puck.get();
    if (ContinueAvailable) {
        // While a continue is on offer the puck stays out of the pool, stopped and without
        // gravity, so that ContinuePlay can move this same puck back to the start.
        if (puck != nullptr && puck->MyPhysicsBody) {
            puck->MyPhysicsBody->setGravityScale(0.0f);
            puck->MyPhysicsBody->setAngularVelocity(0.0f);
            puck->MyPhysicsBody->setVelocity(Vector2::zero);
        }
        gameInProgress = false;
    } else {
        returnPuck();
    }
    if (ChallengeMode && collectInOneShot() == "coins" && puck != nullptr &&
        puck->collectedCoinThisShot && coinsTaken() < coinsThisLevel) {
        ForceFailChallenge();
        // ForceFailChallenge has already logged the failure, played the sound and reset the board.
        // Going on would play the sound a second time.
        return;
    }
    if (puck != nullptr) {
        puck->collectedStarThisShot = false;
        puck->collectedCoinThisShot = false;
    }
    // Taken before the score and multiplier are set back, both at the end of this method and
    // inside EndChallenge.
    const int run = result();
    // The leaderboard hears of a run only when the storage reports it as a new high score.
    if (GameSpecificStorage* s = storage(); s != nullptr && s->UpdateHighScore(run))
        LeaderboardController::instance().setHighScore(run);
    post("PlaySoundKeyNotification", engine::Value("Drumhollow_LevelFail"));
    FernlotAnalyticsController* a = FernlotAnalyticsController::instance();
    auto data = std::make_shared<engine::AnalyticsEventData>();
    data->set("level_name", levelName());
    if (ChallengeMode) {
        // Logged before EndChallenge, which ends the manager's game and with it the challenge
        // being named.
        if (a != nullptr) a->logEventChallengeFail(challengeName(), data);
        EndChallenge();
        return;
    }
    MenuController::showUI("GameFailed", engine::Value(run));
    if (a != nullptr) {
        a->logEventLevelFail(std::to_string(coinsThisPlaythrough()), std::to_string(Score),
                             challengeName(), trueFalse(ContinueAvailable), data);
    }
    // With a continue on offer the round is not over: the table stays visible, and ContinuePlay
    // still needs Score and Multiplier.
    if (ContinueAvailable) return;
    if (a != nullptr) {
        auto roundData = std::make_shared<engine::AnalyticsEventData>();
        roundData->set("level_name", levelName());
        roundData->set("multiplier", std::to_string(Multiplier));
        a->logEventRoundOver(std::to_string(coinsThisPlaythrough()), std::to_string(Score),
                             challengeName(), roundData);
    }
    ShowHideLevelParts(false, 0.0f, nullptr);
    Score = 0;
    Multiplier = 1;
}

// Folds the multiplier into the score, so 120 points at 3 become 360 at 1. The puck goes back to
// its start but gets no gravity here, so after the freeze in LevelFinished it hangs until the next
// tap.
void PlaytimeOverseer::ContinuePlay() {
    MenuController::showUI("GameView");
    if (Drumhollow::Puck* puck = Puck.get(); puck != nullptr && lvInf)
        puck->transform()->setLocalPosition(lvInf->puckStartingPosition);
    Score = Score * Multiplier;
    Multiplier = 1;
    post("ScoreUpdated", engine::Value(Score));
    // No label keeps the old multiplier.
    post("MultiplierUpdated", engine::Value(Multiplier));
}

// Clears the state of the run but leaves the table object itself to the caller. The callback runs
// before this method returns, and may be empty.
void PlaytimeOverseer::ResetBoard(Callback completionCallback, bool dontStopChallenge, bool) {
    if (Drumhollow::Puck* puck = Puck.get()) {
        returnPuck();
        // armTimer leaves a positive time running, so an old one left on the pooled puck would
        // carry over into the next run.
        puck->failAtTime = -1.0f;
        puck->winAtTime = -1.0f;
    }
    CurrentLevelIndex = -1;
    Score = 0;
    Multiplier = 1;
    // The next run waits for its own first tap, timed coins included.
    gameInProgress = false;
    post("ScoreUpdated", engine::Value(0));
    ContinueAvailable = true;
    CoinDoublerAvailable = true;
    coinLocations.clear();
    if (GameSpecificStorage* s = storage()) s->ResetCoinCountThisPlaythrough();
    // The table's playfield never moves: the reset is done at once.
    if (!dontStopChallenge) post("StopChallenge");
    if (completionCallback) completionCallback();
}

// ---- challenges and quitting ----

void PlaytimeOverseer::StartChallengeMode() {
    ChallengeMode = true;
    // Each challenge begins at the first name in its table list. ChallengeSucceed moves this
    // forward and StartGame reads it.
    currentChallengeLevelIndex = 0;
    totalShotsRemaining = ChallengeManager::GetCondition<int>("total shots", -1);
}

void PlaytimeOverseer::StopChallengeMode() {
    ChallengeMode = false;
    totalShotsRemaining = -1;
}

namespace {
Data scoreData(int score, int multiplier) {
    auto data = std::make_shared<engine::AnalyticsEventData>();
    data->set("score", std::to_string(score));
    data->set("multiplier", std::to_string(multiplier));
    return data;
}

void completeActiveChallenge() {
    ChallengeManager* manager = ChallengeManager::find();
    if (manager == nullptr || !manager->activeChallenge()) return;
    // Holding a share of the challenge keeps it alive until Complete returns, even if the manager
    // lets go of it meanwhile.
    std::shared_ptr<Challenge> challenge = manager->activeChallenge();
    challenge->Complete();
}
}  // namespace

// Counts one table as won and ends the challenge only after the last. With 3 tables, the first two
// wins return early at 1 and 2, and the third reaches 3 and completes it. Without an active
// challenge it goes straight to the ending.
void PlaytimeOverseer::ChallengeSucceed() {
    if (!ChallengeMode) return;
    ++currentChallengeLevelIndex;
    ChallengeManager* manager = ChallengeManager::find();
    const auto challenge =
        manager != nullptr ? manager->activeChallenge() : std::shared_ptr<Challenge>();
    if (challenge && currentChallengeLevelIndex < static_cast<int>(challenge->levelNames.size()))
        return;
    post("PlaySoundKeyNotification", engine::Value("Drumhollow_LevelPass"));
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance())
        a->logEventChallengeComplete(challengeName(), scoreData(Score, Multiplier));
    completeActiveChallenge();
    EndChallenge();
    gameInProgress = false;
}

// Ends the whole challenge as won whatever tables remain in its list, unlike ChallengeSucceed. The
// score is logged first because EndChallenge sets it to 0.
void PlaytimeOverseer::ForceWinChallenge() {
    post("PlaySoundKeyNotification", engine::Value("Drumhollow_LevelPass"));
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance())
        a->logEventChallengeComplete(challengeName(), scoreData(Score, Multiplier));
    completeActiveChallenge();
    EndChallenge();
}

// The table and challenge names are gathered before EndChallenge, while the challenge is still
// active.
void PlaytimeOverseer::ForceFailChallenge() {
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("level_name", levelName());
        a->logEventChallengeFail(challengeName(), data);
    }
    post("PlaySoundKeyNotification", engine::Value("Drumhollow_LevelFail"));
    EndChallenge();
}

// Shared ending for won and failed challenges, so callers must log and complete the challenge
// beforehand. The table is shrunk but not destroyed here; the next StartGame or QuitLevel removes
// it.
void PlaytimeOverseer::EndChallenge() {
    post("StopChallenge");
    if (ChallengeManager* manager = ChallengeManager::find()) manager->EndGame();
    MenuController::showUI("ChallengesPanel");
    ShowHideLevelParts(false, 0.0f, nullptr);
    Score = 0;
    Multiplier = 1;
    ResetBoard([this] { ChallengePostResetBoard(); }, false, false);
}

void PlaytimeOverseer::ChallengePostResetBoard() {
    MenuController::showUI("ChallengesPanel");
}

void PlaytimeOverseer::SendGameQuitAnalytics() {
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("multiplier", std::to_string(Multiplier));
        a->logEventQuitToMenu(std::to_string(coinsThisPlaythrough()), std::to_string(Score),
                              challengeName(), trueFalse(ContinueAvailable), data);
    }
}

// Removes the table at once, with no shrinking animation, and then clears the run. It does not
// announce the end of a challenge; QuitHandler does that when the player leaves one through the
// options panel.
void PlaytimeOverseer::QuitLevel() {
    if (GameObject* level = currentLevel.get()) engine::destroyImmediate(level);
    // A puck already back in the pool stays there.
    if (puckInPlay()) Puck->ResetPuck();
    ResetBoard(nullptr, true, false);
}

// Only switches panels and stops a running challenge. The table is taken down separately, by
// QuitLevel, on the GameWasQuit notification.
void PlaytimeOverseer::QuitHandler() {
    MenuController::hideUI("OptionsMenu");
    if (ChallengeMode) {
        post("StopChallenge");
        MenuController::showUI("ChallengesPanel");
    } else {
        MenuController::showUI("MainMenu");
    }
}

}  // namespace Drumhollow
