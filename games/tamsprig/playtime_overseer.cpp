/*
 * Runs a round of levels stacked on a vertical strip: it sets up a level, follows shots and
 * pickups, decides pass or fail, and scrolls the playfield down to the next screen. Bootstrap must
 * run first, since it subscribes to the notifications that drive most of the later steps and
 * stores the puck's base drag. A passed level goes from LevelFinished through the scroll back to
 * StartGame, while a failed, quit or ended round goes through ResetBoard. LevelsCompleted is
 * shared by these paths both as the score and as the index of the border set now on screen.
 * Delayed steps keep checked references or routine handles, because the level or round can change
 * before they run.
 */
#include "games/tamsprig/playtime_overseer.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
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
#include "games/tamsprig/drag_input.h"
#include "games/tamsprig/level_controller.h"
#include "games/tamsprig/puck.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"

using engine::GameObject;
using engine::Vector3;

namespace Tamsprig {

namespace {

using Data = std::shared_ptr<engine::AnalyticsEventData>;

// Analytics fields are sent as strings, so flags are written as the words "True" and "False".
const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

// Without a challenge manager the analytics events still carry a name, the word "none".
std::string challengeName() {
    ChallengeManager* manager = ChallengeManager::find();
    return manager != nullptr ? manager->activeChallengeName : std::string("none");
}

GameSpecificStorage* storage() {
    return GameSpecificStorage::instance();
}

// Yields 0 when no storage exists, so callers can log the count without a check of their own.
int coinsThisPlaythrough() {
    GameSpecificStorage* s = GameSpecificStorage::find();
    return s != nullptr ? s->CoinCountThisPlaythrough() : 0;
}

// The collect-in-one-shot condition ("stars", "coins" or empty).
std::string collectInOneShot() {
    return ChallengeManager::GetCondition<std::string>("collect in one shot", "");
}

}  // namespace

// Cuts from the first "(Clone)" onward, so "Level 7(Clone)" gives "Level 7" and a name without the
// mark is returned whole. With no current level the result is empty.
std::string PlaytimeOverseer::levelName() const {
    GameObject* level = currentLevel.get();
    if (level == nullptr) return {};
    const std::string& name = level->name();
    const std::size_t clone = name.find("(Clone)");
    return clone == std::string::npos ? name : name.substr(0, clone);
}

// The game prefix keeps this preference apart from the same key of other games. LevelFinished
// writes it and playerHasCompletedFTUE reads it, so both must build it here.
std::string PlaytimeOverseer::ftueKey() const {
    return EnvironmentController::gamePrefix() + "_FTUEComplete";
}

// Puts the counters at their starting values, builds the first border set, wires the notifications
// and keeps the puck's base drag. No level is started here; that waits for StartGame.
void PlaytimeOverseer::Bootstrap() {
    StarsRequired = 5;
    MovesLeft = 5;
    CurrentLevelIndex = -1;
    LevelsCompleted = 0;
    if (GameSpecificStorage* s = storage()) s->ResetCoinCountThisPlaythrough();
    GameObject* playfield = Playfield.get();
    GameObject* first = nullptr;
    if (playfield != nullptr && StartingBorderSet.BorderSetTemplate) {
        first = engine::instantiate(StartingBorderSet.BorderSetTemplate.get(), Vector3::zero,
                                    engine::Quaternion::identity, playfield->transform());
        first->setActive(true);
    }
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        GameSpecificStorage* s = GameSpecificStorage::find();
        a->logEventGameStart(std::to_string(s != nullptr ? s->CoinCount() : 0),
                             std::to_string(s != nullptr ? s->HighScore() : 0),
                             std::to_string(GameStateController::playerIntForKey(
                                 EnvironmentController::gamePrefix() + "_previouscollectible", 0)));
    }
    // Entry 0 is the starting border set. ResetBoard keeps it and destroys the later ones, which
    // transitionToNextLevel appends one per passed level.
    borderSets.clear();
    if (first != nullptr) borderSets.emplace_back(first);
    // Dragging stays off behind the menu until StartGame's level parts have finished appearing.
    DragInput::SetAllowedDrag(false);
    MenuController::showUI("MainMenu");
    if (SoundController* sound = SoundController::find(); sound != nullptr && sound->isMusicOn())
        sound->activateMusicEventQueue();
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("music_Tamsprig"));
    if (Puck) Puck->transform()->setLocalPosition(StartingBorderSet.PuckStartingPosition);

    NotificationServer& bus = NotificationServer::instance();
    GameObject* owner = gameObject();
    // From here on the round is driven by these events. Star and coin events share RecordPickup,
    // which tells them apart by the pickup's type, and holes and spikes share RestorePickups.
    bus.addObserver(owner, "PuckStoppedMoving", [this] { PuckStoppedMoving(); });
    bus.addObserver(owner, "PuckWasSlung", [this] { BeginShot(); });
    bus.addObserver(owner, "GameWasQuit", [this] { QuitLevel(); });
    bus.addObserver(owner, "CoinWasCollected",
                    [this](const engine::Value& note) { RecordPickup(note); });
    bus.addObserver(owner, "StarWasCollected",
                    [this](const engine::Value& note) { RecordPickup(note); });
    bus.addObserver(owner, "FellInHole", [this] { RestorePickups(); });
    bus.addObserver(owner, "HitSpike", [this] { RestorePickups(); });
    bus.addObserver(owner, "StartChallenge", [this] { StartChallengeMode(); });
    bus.addObserver(owner, "StopChallenge", [this] { StopChallengeMode(); });
    bus.addObserver(owner, "ForceBoardReset", [this](const engine::Value& note) {
        ResetBoard(nullptr, note.as<bool>(), false);
    });
    // Differs from ForceBoardReset only in the last argument: here a scrolled playfield is put
    // back within the call, there on the next frame.
    bus.addObserver(owner, "ForceInstantBoardReset", [this](const engine::Value& note) {
        ResetBoard(nullptr, note.as<bool>(), true);
    });
    bus.addObserver(owner, "StartChallengeRound", [this] { StartGame(); });
    bus.addObserver(owner, "SendGameQuitAnalytics", [this] { SendGameQuitAnalytics(); });

    // Taken before any level applies its "puck drag" multiple, so that StartGame scales the same
    // base each time. With a base of 0.5 and a multiple of 2 each level gets 1.0, and the factor
    // does not build up.
    if (Puck && Puck->MyPhysicsBody) defaultPuckDrag = Puck->MyPhysicsBody->drag();
    // The handler is stored outside this object, so it holds a reference that it checks on each
    // call instead of a bare this pointer.
    OptionsPanel::quitHandler = [handle = engine::Ref<PlaytimeOverseer>(this)] {
        if (PlaytimeOverseer* self = handle.get()) self->QuitHandler();
    };

    // The hints are found once, here: a player who passed the first-time level in an
    // earlier run and meets it again has them too (hidden).
    ftue = engine::findObjectOfType<FirstTimeUserExperience>(true);
    if (ftue && playerHasCompletedFTUE() && ftue->FTUEContainer)
        ftue->FTUEContainer->setActive(false);
}

// Picks the level and hands it to the overload. Until the first-time level has been passed that
// level is the only choice; afterwards the level controller generates an index, which a running
// challenge can replace.
void PlaytimeOverseer::StartGame() {
    LevelController* levels = LevelController::instance();
    if (levels == nullptr) return;
    int index;
    if (playerHasCompletedFTUE()) {
        index = levels->GenerateLevelIndex();
        ChallengeManager* manager = ChallengeManager::find();
        if (ChallengeMode && manager != nullptr && manager->activeChallenge()) {
            const auto& names = manager->activeChallenge()->levelNames;
            // Challenge levels are played in list order. An index outside the list leaves the
            // generated level in place.
            if (!names.empty() && currentChallengeLevelIndex >= 0 &&
                currentChallengeLevelIndex < static_cast<int>(names.size()))
                index = levels->IndexForLevelName(names[currentChallengeLevelIndex], false);
        }
    } else {
        index = levels->IndexForLevelName(kFTUELevelName, true);
    }
    CurrentLevelIndex = index;
    StartGame(index);
}

// Replaces the current level and prepares everything that depends on it: counts, moves, puck
// position and challenge conditions. It expects LevelsCompleted and borderSets to describe the
// screen being entered already.
void PlaytimeOverseer::StartGame(int levelIndex) {
    LevelController* levels = LevelController::instance();
    if (levels == nullptr) return;
    // Checked before the old level is destroyed, so a bad index leaves the current level and its
    // state as they were. With 10 levels, 0 to 9 pass and 10 is refused.
    if (levelIndex < 0 || levelIndex >= levels->NumberOfLevels()) {
        ZDebug::LogError(
            fmt::format("[PlaytimeOverseer] Tried to play invalid level index: {}", levelIndex));
        return;
    }
    CurrentLevelIndex = levelIndex;
    if (GameObject* old = currentLevel.get()) engine::destroyImmediate(old);
    currentLevel = levels->SetupLevel(levelIndex);
    // Cleared for the new level, since putBackStars refuses to restore anything while it is set.
    levelPassed_ = false;
    GameObject* level = currentLevel.get();
    if (level == nullptr) return;

    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("level_name", levelName());
        a->logEventLevelStart(std::to_string(coinsThisPlaythrough()),
                              std::to_string(LevelsCompleted), challengeName(),
                              trueFalse(ContinueAvailable), data);
    }

    starCountThisLevel = 0;
    coinsThisLevel = 0;
    if (GameSpecificStorage* s = storage()) s->ResetCoinCountThisLevel();
    // The goals come from the pickups actually placed in the level: three stars and two coins give
    // StarsRequired 3 and coinsThisLevel 2. The coin count matters to the "coins" one-shot
    // challenge.
    for (PickupObject* pickup : level->getComponentsInChildren<PickupObject>()) {
        if (pickup->MyPickupType == PickupType::Star) ++starCountThisLevel;
        if (pickup->MyPickupType == PickupType::Coin) ++coinsThisLevel;
    }
    StarsRequired = starCountThisLevel;
    NotificationServer::instance().postNotification("StarsRequiredChanged",
                                                    engine::Value(StarsRequired));

    // Must be read before resetMovesLeft below, which takes the allowed shots from it.
    lvInf = level->getComponent<LevelInfo>();
    if (Tamsprig::Puck* puck = Puck.get()) {
        puck->ForceStopPuck(false);
        Vector3 start = lvInf ? lvInf->puckStartingPosition : Vector3::zero;
        // The number of passed levels is also the index of the current border set. After two
        // passes, borderSets[2] sits at twice LevelOffsets, 41.28 by default, and the puck's start
        // is moved up by that amount to match.
        const int border = LevelsCompleted;
        if (border >= 0 && border < static_cast<int>(borderSets.size()) && borderSets[border])
            start = start + borderSets[border]->transform()->localPosition();
        puck->transform()->setLocalPosition(start);
        if (puck->puckSVG) {
            // Also undoes the hiding done for the scroll, unless the challenge asks for an
            // invisible puck.
            puck->puckSVG->setEnabled(
                !(ChallengeMode && ChallengeManager::GetCondition<bool>("invisible puck", false)));
        }
    }
    resetMovesLeft();
    // Input opens only when the last part is at full size, which with the default times is 0.2 +
    // 0.5 = 0.7 seconds from now.
    ShowHideLevelParts(true, DelayBeforeLevelElementAppear,
                       [] { DragInput::SetAllowedDrag(true); });
    MenuController::showUI("GameView");

    if (Tamsprig::Puck* puck = Puck.get()) {
        const float limit = ChallengeManager::GetCondition<float>("time limit", 0.0f);
        // The limit becomes a point on the game clock: at time 40 a limit of 30 gives 70. A limit
        // of zero or less gives -1, the same value ResetBoard uses to clear the deadline.
        puck->failAtTime = limit > 0.0f ? engine::Time::time() + limit : -1.0f;
        Tamsprig::Puck::remainingBounces =
            ChallengeManager::GetCondition<int>("maximum bounces", -1);
        const float multiple = ChallengeManager::GetCondition<float>("puck drag", 1.0f);
        ZDebug::Log(fmt::format("default drag: {}; drag multiple: {}", defaultPuckDrag, multiple));
        if (puck->MyPhysicsBody) puck->MyPhysicsBody->setDrag(multiple * defaultPuckDrag);
    }
}

// Grows the level's direct children from nothing to their own scale, or shrinks them to nothing,
// all with the same delay and duration. The callback hangs on the last child, so it runs once;
// with no level or no children it does not run.
void PlaytimeOverseer::ShowHideLevelParts(bool show, float delay, Callback completionCallback) {
    GameObject* level = currentLevel.get();
    if (level == nullptr) return;
    const std::vector<engine::Transform*> children = level->transform()->children();
    const std::size_t n = children.size();
    for (std::size_t i = 0; i < n; ++i) {
        engine::Transform* child = children[i];
        // Read before the scale is overwritten below, because when showing it is the size to
        // return to.
        const Vector3 present = child->localScale();
        const Vector3 from = show ? Vector3::zero : present;
        const Vector3 to = show ? present : Vector3::zero;
        // Applied at once and not after the delay, so parts that are to appear stay invisible
        // while they wait.
        child->setLocalScale(from);
        const bool last = i + 1 == n;
        // The level can be destroyed while its parts still animate, so each step looks the part up
        // again and skips one that is gone.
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
                        // Sets the exact end scale, whatever the last interpolated step was. The
                        // callback below runs even if the part has vanished.
                        if (engine::Transform* p = part.get()) p->setLocalScale(to);
                        if (last && completionCallback) completionCallback();
                    });
            });
    }
}

// At least one move is granted whatever the adjustment: 3 allowed shots with a change of -5 would
// be -2 and become 1. Without level info the base is 0, which also gives at least 1.
void PlaytimeOverseer::resetMovesLeft() {
    const int allowed = lvInf ? lvInf->shotsAllowed : 0;
    MovesLeft = std::max(allowed + globalShotsChange, 1);
    NotificationServer::instance().postNotification("MovesLeftChanged", engine::Value(MovesLeft));
}

// Refuses a decrease that would go below zero and returns false with nothing changed or posted.
// With 1 move left, a decrease of 2 is refused.
bool PlaytimeOverseer::UpdateMovesLeft(int movesDecreaseAmount) {
    if (MovesLeft - movesDecreaseAmount < 0) {
        ZDebug::LogError("[PlaytimeOverseer] Tried to decrease moves left below 0");
        return false;
    }
    MovesLeft -= movesDecreaseAmount;
    NotificationServer::instance().postNotification("MovesLeftChanged", engine::Value(MovesLeft));
    if (totalShotsRemaining > MovesLeft) MovesLeft = totalShotsRemaining;
    return true;
}

// A negative amount raises the requirement, which putBackStars uses: -1 with 2 stars required
// gives 3. A decrease below zero is refused and leaves the count alone.
bool PlaytimeOverseer::UpdateStarsRequired(int starDecreaseAmount) {
    if (StarsRequired - starDecreaseAmount < 0) {
        ZDebug::LogError("[PlaytimeOverseer] Tried to decrease stars required below 0");
        return false;
    }
    StarsRequired -= starDecreaseAmount;
    NotificationServer::instance().postNotification("StarsRequiredChanged",
                                                    engine::Value(StarsRequired));
    return true;
}

// The pickup list covers one shot, so it is emptied as each one starts. A shot begun with one move
// left also restarts the timer that update() runs once no moves remain.
void PlaytimeOverseer::BeginShot() {
    pickupsThisShot.clear();
    if (MovesLeft == 1) puckFinalCountdown = 0.0f;
}

// Keeps the final shot from rolling on for long: with no moves left, the puck is slowed once more
// than two seconds have been counted.
void PlaytimeOverseer::update() {
    Tamsprig::Puck* puck = Puck.get();
    if (puck == nullptr || MovesLeft != 0 || puck->MaxVelocity <= 0.0f) return;
    const float dt = engine::Time::deltaTime();
    puckFinalCountdown += dt;
    // Scaled by the frame time, so the slowdown adds up to 2 per second at any frame rate.
    if (puckFinalCountdown > 2.0f) puck->ForcePuckSlowdown(2.0f * dt);
}

// Keeps what is needed to put the pickup back, counts coins at once, and checks whether a one-shot
// challenge has just been won. Notes without a game object or pickup component are ignored.
void PlaytimeOverseer::RecordPickup(const engine::Value& note) {
    GameObject* object = note.as<GameObject*>();
    if (object == nullptr) return;
    auto* pickup = object->getComponent<PickupObject>();
    if (pickup == nullptr) return;
    GameObject* level = currentLevel.get();
    // Stores the level's raw name, not levelName(), because putBackStars compares it with the raw
    // name of the level then current.
    pickupsThisShot.push_back({object->transform()->position(), pickup->MyPickupType,
                               pickup->poolKey(), level != nullptr ? level->name() : ""});
    if (pickup->MyPickupType == PickupType::Coin) {
        if (GameSpecificStorage* s = storage()) s->UpdateCoinCountThisPlaythrough(1);
    }
    if (!ChallengeMode) return;
    const std::string oneShot = collectInOneShot();
    Tamsprig::Puck* puck = Puck.get();
    if (puck == nullptr) return;
    // The star must already have been taken off StarsRequired when this notice arrives, or the
    // last star would not count as a win.
    if (oneShot == "stars" && puck->collectedStarThisShot && StarsRequired == 0) {
        ForceWinChallenge();
    } else if (oneShot == "coins" && puck->collectedCoinThisShot) {
        // Counts only this shot's coins. If the level has three and one was taken by an earlier
        // shot, this shot can reach two at most and does not win.
        int coins = 0;
        for (const PickupInfo& p : pickupsThisShot)
            if (p.type == PickupType::Coin) ++coins;
        ZDebug::Log(
            fmt::format("coins picked up: {}; coins this level: {}", coins, coinsThisLevel));
        if (coins == coinsThisLevel) ForceWinChallenge();
    }
}

// Undoes the stars of a shot lost to a hole or spike, one second later. Coins are not put back, so
// a shot that took only coins schedules nothing.
void PlaytimeOverseer::RestorePickups() {
    // The shot's list is taken now, so that a second hole or spike in the same shot finds
    // nothing more to put back, and the level it belongs to with it.
    std::vector<PickupInfo> taken;
    taken.swap(pickupsThisShot);
    bool anyStar = false;
    for (const PickupInfo& p : taken) anyStar = anyStar || p.type == PickupType::Star;
    if (!anyStar) return;
    // Keeps the level object itself, because two copies of one level can share a name and the name
    // alone would not tell a replay from the original.
    engine::Ref<GameObject> level = currentLevel;
    AnimationHelper::playAfterDelay(
        this, 1.0f, [this, taken = std::move(taken), level] { putBackStars(taken, level); });
}

// Puts each star of a lost shot back from the pool and takes back its effect on the counts. If the
// level was replaced or passed during the wait, its stars are only logged.
void PlaytimeOverseer::putBackStars(const std::vector<PickupInfo>& pickups,
                                    const engine::Ref<GameObject>& level) {
    GameObject* current = currentLevel.get();
    // Only into the level the shot was played in, while it is still being played.
    const bool sameLevel = level && current == level.get() && !levelPassed_;
    for (const PickupInfo& p : pickups) {
        if (p.type != PickupType::Star) continue;
        // current can be used here without its own null check: sameLevel is true only if it equals
        // a live level, and the test stops early otherwise.
        if (!sameLevel || p.pickupLevelParent != current->name()) {
            ZDebug::LogWarning(
                "[PlaytimeOverseer] Pickup was held back from being restored because it "
                "belonged to a previous level");
            continue;
        }
        ObjectFactory* factory = ObjectFactory::instance();
        GameObject* star = factory != nullptr ? factory->pooledObject(p.pickupPoolKey) : nullptr;
        // Skipped before any count changes, so StarsRequired rises only for stars that are really
        // back on the board.
        if (star == nullptr) continue;
        star->transform()->setPosition(p.position);
        star->transform()->setParent(current->transform(), true);
        UpdateStarsRequired(-1);
        if (GameSpecificStorage* s = storage()) s->UpdateTotalStarCount(-1);
    }
}

// Judges a shot once the puck rests. Challenge rules come first, then running out of moves, which
// either ends the challenge or fails the level.
void PlaytimeOverseer::PuckStoppedMoving() {
    // The first-time level gets its moves back after each shot. Since a reset grants at least one,
    // it cannot fail for lack of moves.
    if (isFTUE()) resetMovesLeft();
    Tamsprig::Puck* puck = Puck.get();
    if (ChallengeMode && puck != nullptr) {
        const std::string oneShot = collectInOneShot();
        int coins = 0;
        for (const PickupInfo& p : pickupsThisShot)
            if (p.type == PickupType::Coin) ++coins;
        // Taking some of the stars but not all breaks the one-shot rule; a shot that took none is
        // allowed to pass.
        if (oneShot == "stars" && puck->collectedStarThisShot && StarsRequired > 0) {
            ForceFailChallenge();
            return;
        }
        if (oneShot == "coins" && puck->collectedCoinThisShot && coins < coinsThisLevel) {
            ForceFailChallenge();
            return;
        }
        // Only exactly 0 ends the challenge. The default of -1, used when there is no "total
        // shots" condition, never matches.
        if (totalShotsRemaining == 0) {
            ForceFailChallenge();
            return;
        }
    }
    if (puck != nullptr) {
        // Cleared only after the checks above have read them, so the next shot starts without this
        // one's pickups.
        puck->collectedStarThisShot = false;
        puck->collectedCoinThisShot = false;
    }
    // A level passed with its last move also has MovesLeft at 0, so the scroll flag keeps a stop
    // during the transition from counting as a fail.
    if (MovesLeft > 0 || transitioningBetweenLevels) return;
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("Tamsprig_LevelFail"));
    auto data = std::make_shared<engine::AnalyticsEventData>();
    data->set("level_name", levelName());
    FernlotAnalyticsController* a = FernlotAnalyticsController::instance();
    if (ChallengeMode) {
        if (a != nullptr) a->logEventChallengeFail(challengeName(), data);
        EndChallenge();
        return;
    }
    // Copied now because LevelsCompleted can be zeroed below, well before the panel opens half a
    // second later. After four levels the panel still gets 4.
    const int result = LevelsCompleted;
    gameFailedRoutine_ = AnimationHelper::playAfterDelay(this, 0.5f, [this, result] {
        // The handle is dropped as the routine fires, so ResetBoard only tries to stop a panel
        // that is still pending.
        gameFailedRoutine_ = {};
        showGameFailed(result);
    });
    if (a != nullptr) {
        a->logEventLevelFail(std::to_string(coinsThisPlaythrough()),
                             std::to_string(LevelsCompleted), challengeName(),
                             trueFalse(ContinueAvailable), data);
    }
    // While a continue is on offer the level, the puck and LevelsCompleted stay as they are. Only
    // without one is the round closed below.
    if (ContinueAvailable) return;
    if (a != nullptr) {
        auto roundData = std::make_shared<engine::AnalyticsEventData>();
        roundData->set("level_name", levelName());
        a->logEventRoundOver(std::to_string(coinsThisPlaythrough()),
                             std::to_string(LevelsCompleted), challengeName(), roundData);
    }
    DragInput::SetAllowedDrag(false);
    ShowHideLevelParts(false, 0.0f, nullptr);
    if (puck != nullptr) puck->gameObject()->setActive(false);
    LevelsCompleted = 0;
}

void PlaytimeOverseer::showGameFailed(int result) {
    MenuController::showUI("GameFailed", engine::Value(result));
}

// Closes a passed level and records it, then either completes the challenge or scrolls on. The
// current level must still exist, as the first-time check and the analytics read its name.
void PlaytimeOverseer::LevelFinished() {
    DragInput::SetAllowedDrag(false);
    ShowHideLevelParts(false, 0.0f, nullptr);
    // From here a star restore still waiting from an earlier shot is refused.
    levelPassed_ = true;
    // Raised before everything below, since the high score, the notifications and the height of
    // the next border all use the new count.
    ++LevelsCompleted;
    if (isFTUE()) engine::Preferences::setString(ftueKey(), "yes");
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("level_name", levelName());
        a->logEventLevelComplete(std::to_string(coinsThisPlaythrough()),
                                 std::to_string(LevelsCompleted), challengeName(),
                                 trueFalse(ContinueAvailable), data);
    }
    GameSpecificStorage* s = storage();
    if (s != nullptr) {
        s->UpdateTotalLevels(1);
        // The leaderboard is told only when the storage reports that the score was raised.
        if (s->UpdateHighScore(LevelsCompleted))
            LeaderboardController::instance().setHighScore(LevelsCompleted);
    }
    NotificationServer& bus = NotificationServer::instance();
    bus.postNotification("LevelWasCompleted", engine::Value(LevelsCompleted));
    bus.postNotification("UpdateStarUnlock", engine::Value(starCountThisLevel));
    bus.postNotification("UpdateCoinUnlock",
                         engine::Value(s != nullptr ? s->CoinCountThisLevel() : 0));
    bus.postNotification("PlaySoundKeyNotification", engine::Value("Tamsprig_LevelPass"));

    if (ChallengeMode) {
        // Counts the level just passed. In a three-level challenge the index reaches 3 after the
        // last one, which meets the size and completes the challenge instead of scrolling on.
        ++currentChallengeLevelIndex;
        ChallengeManager* manager = ChallengeManager::find();
        // The conditional makes its own shared pointer and the reference extends its life, so the
        // challenge stays valid here even after EndChallenge has ended the game.
        const auto& challenge =
            manager != nullptr ? manager->activeChallenge() : std::shared_ptr<Challenge>();
        if (challenge &&
            currentChallengeLevelIndex >= static_cast<int>(challenge->levelNames.size())) {
            challenge->Complete();
            EndChallenge();
            return;
        }
    }
    transitionToNextLevel();
}

// Adds a border set above the current one, moves the puck there and scrolls the playfield down by
// one screen before starting the next level.
void PlaytimeOverseer::transitionToNextLevel() {
    transitioningBetweenLevels = true;
    GameObject* playfield = Playfield.get();
    if (playfield == nullptr) return;
    GameObject* border = nullptr;
    if (MidBorderSet.BorderSetTemplate) {
        border = engine::instantiate(MidBorderSet.BorderSetTemplate.get(), Vector3::zero,
                                     engine::Quaternion::identity, playfield->transform());
        border->setActive(true);
        if (auto* background = border->getComponentInChildren<PlayfieldBackground>()) {
            if (engine::VectorRenderer* image = background->background.get())
                image->setImageName(ChallengeMode ? ChallengeModeBackground : NormalPlayBackground);
        }
        // Placed as high as the scroll will lower the strip. After the first pass the border is at
        // 20.64 by default and the playfield moves from 0 to -20.64, so the new border ends where
        // the first one began.
        border->transform()->setLocalPosition(
            Vector3(0.0f, LevelOffsets * static_cast<float>(LevelsCompleted), 0.0f));
        borderSets.emplace_back(border);
    }
    if (Tamsprig::Puck* puck = Puck.get()) {
        puck->ForceStopPuck(false);
        // lvInf still belongs to the level just passed, so this is a provisional spot. StartGame
        // places the puck again from the new level's own data.
        Vector3 start = lvInf ? lvInf->puckStartingPosition : Vector3::zero;
        if (border != nullptr) start = start + border->transform()->localPosition();
        puck->transform()->setLocalPosition(start);
        // Hidden for the length of the scroll; StartGame decides whether it shows again.
        if (puck->puckSVG) puck->puckSVG->setEnabled(false);
    }
    const Vector3 from = playfield->transform()->position();
    const Vector3 to = from - Vector3(0.0f, LevelOffsets, 0.0f);
    engine::Ref<GameObject> field(playfield);
    scrollRoutine_ = AnimationHelper::lerpMe(
        this, PlayfieldScrollTime,
        [field, from, to](float t) {
            if (GameObject* f = field.get())
                f->transform()->setPosition(Vector3::lerpUnclamped(from, to, t));
        },
        [this, field, to] {
            // Dropped first, so that a reset from now on does not try to stop a scroll that has
            // ended.
            scrollRoutine_ = {};
            if (GameObject* f = field.get()) f->transform()->setPosition(to);
            // Runs while the transition flag is still set, so a stop notice raised while the puck
            // is being placed is not taken for a failed shot.
            StartGame();
            transitioningBetweenLevels = false;
        });
}

// Returns the round to its start: pending routines are stopped, counters and offers restored, and
// the strip brought back to its first border. The callback runs within the call if the playfield
// has not moved or instant is set, otherwise on the next frame.
void PlaytimeOverseer::ResetBoard(Callback completionCallback, bool dontStopChallenge,
                                  bool instant) {
    // A running scroll or a pending game-failed panel belongs to the round being reset.
    if (scrollRoutine_) {
        // Stopping the scroll also drops its closing step, which would have cleared the transition
        // flag, so the flag is cleared by hand below.
        stopRoutine(scrollRoutine_);
        scrollRoutine_ = {};
        transitioningBetweenLevels = false;
    }
    if (gameFailedRoutine_) {
        stopRoutine(gameFailedRoutine_);
        gameFailedRoutine_ = {};
    }
    if (Tamsprig::Puck* puck = Puck.get()) {
        // A round that ended without a continue left the puck inactive.
        puck->gameObject()->setActive(true);
        puck->ForceStopPuck(false);
        if (lvInf) puck->transform()->setLocalPosition(lvInf->puckStartingPosition);
    }
    CurrentLevelIndex = -1;
    LevelsCompleted = 0;
    NotificationServer::instance().postNotification("LevelWasCompleted", engine::Value(0));
    if (GameSpecificStorage* s = storage()) s->ResetCoinCountThisPlaythrough();
    ContinueAvailable = true;
    CoinDoublerAvailable = true;
    if (Puck) Puck->failAtTime = -1.0f;

    GameObject* playfield = Playfield.get();
    // A playfield still at height 0 has not been scrolled, so there is no position to restore and
    // no added border to remove.
    if (playfield == nullptr ||
        engine::Mathf::approximately(playfield->transform()->position().y, 0.0f)) {
        if (!dontStopChallenge) NotificationServer::instance().postNotification("StopChallenge");
        if (completionCallback) completionCallback();
        return;
    }
    auto finish = [this, completionCallback] {
        // The playfield is back in place before the callback runs, and the extra borders go after
        // it.
        if (GameObject* field = Playfield.get()) field->transform()->setPosition(Vector3::zero);
        if (completionCallback) completionCallback();
        // Starts at 1 to keep the starting border: of three entries, 1 and 2 are destroyed and the
        // list shrinks to one. The size test below keeps an empty list from gaining a blank entry.
        for (std::size_t i = 1; i < borderSets.size(); ++i)
            if (GameObject* border = borderSets[i].get()) engine::destroy(border);
        if (borderSets.size() > 1) borderSets.resize(1);
    };
    if (instant) {
        finish();
    } else {
        AnimationHelper::playOnNextFrame(this, finish);
    }
}

// Looks for the name anywhere in the text, so the copy named "FTUE Level(Clone)" matches as well.
bool PlaytimeOverseer::isFTUE(std::string_view levelName) {
    return levelName.find(kFTUELevelName) != std::string_view::npos;
}

bool PlaytimeOverseer::isFTUE() const {
    GameObject* level = currentLevel.get();
    return level != nullptr && isFTUE(level->name());
}

// Only the exact text "yes" counts. A missing key reads as empty and so as not completed.
bool PlaytimeOverseer::playerHasCompletedFTUE() const {
    return engine::Preferences::getString(ftueKey(), "") == "yes";
}

void PlaytimeOverseer::turnOffTutorial() {
    FirstTimeUserExperience* hints = ftue.get();
    if (hints == nullptr || !hints->FTUEContainer) return;
    hints->FTUEContainer->setActive(false);
}

// ---- challenges and quitting ----

void PlaytimeOverseer::StartChallengeMode() {
    ChallengeMode = true;
    currentChallengeLevelIndex = 0;
    totalShotsRemaining = ChallengeManager::GetCondition<int>("total shots", -1);
}

// Sets fixed values, so a repeated StopChallenge changes nothing more. The -1 switches off the
// shot limit checked in PuckStoppedMoving.
void PlaytimeOverseer::StopChallengeMode() {
    ChallengeMode = false;
    totalShotsRemaining = -1;
}

// Shared ending of won and lost challenges. The result must be recorded before the call, since
// this ends the manager's game and resets the board, after which the challenge panel is shown
// again.
void PlaytimeOverseer::EndChallenge() {
    NotificationServer::instance().postNotification("StopChallenge");
    if (ChallengeManager* manager = ChallengeManager::find()) manager->EndGame();
    MenuController::showUI("ChallengesPanel");
    DragInput::SetAllowedDrag(false);
    ShowHideLevelParts(false, 0.0f, nullptr);
    LevelsCompleted = 0;
    ResetBoard([this] { ChallengePostResetBoard(); }, false, false);
}

namespace {
// Removes the current level's coins from both the lasting total and the playthrough count. With
// three collected, each drops by 3; the per-level count itself is left for StartGame to reset.
void takeBackLevelCoins() {
    GameSpecificStorage* s = GameSpecificStorage::find();
    if (s == nullptr) return;
    const int n = s->CoinCountThisLevel();
    s->UpdateCoinCount(-n);
    s->UpdateCoinCountThisPlaythrough(-n);
}
}  // namespace

// Ends a challenge early, in the middle of a level, when its one-shot condition is met.
// LevelFinished is not involved, so the level does not count as passed.
void PlaytimeOverseer::ForceWinChallenge() {
    takeBackLevelCoins();
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("Tamsprig_LevelPass"));
    ChallengeManager* manager = ChallengeManager::find();
    if (manager != nullptr && manager->activeChallenge()) {
        // An own copy of the pointer keeps the challenge alive while Complete runs, even if the
        // manager lets go of it.
        std::shared_ptr<Challenge> challenge = manager->activeChallenge();
        challenge->Complete();
    }
    EndChallenge();
}

// The analytics event goes first, while the challenge name and level name can still be read from
// the running round.
void PlaytimeOverseer::ForceFailChallenge() {
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        auto data = std::make_shared<engine::AnalyticsEventData>();
        data->set("level_name", levelName());
        a->logEventChallengeFail(challengeName(), data);
    }
    takeBackLevelCoins();
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("Tamsprig_LevelFail"));
    EndChallenge();
}

void PlaytimeOverseer::ChallengePostResetBoard() {
    MenuController::showUI("ChallengesPanel");
}

// Reports the live counters, which ResetBoard sets back to zero, so the event has to arrive before
// the board is reset.
void PlaytimeOverseer::SendGameQuitAnalytics() {
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance()) {
        a->logEventQuitToMenu(std::to_string(coinsThisPlaythrough()),
                              std::to_string(LevelsCompleted), challengeName(),
                              trueFalse(ContinueAvailable));
    }
}

// Removes the level at once and resets the rest without stopping a challenge; QuitHandler posts
// StopChallenge itself when one is running.
void PlaytimeOverseer::QuitLevel() {
    if (GameObject* level = currentLevel.get()) engine::destroyImmediate(level);
    ResetBoard(nullptr, true, false);
}

// Called by the options panel through the handler set in Bootstrap. The mode is tested before
// StopChallenge is posted, because that event clears it and the choice of panel depends on it.
void PlaytimeOverseer::QuitHandler() {
    MenuController::hideUI("OptionsMenu");
    if (ChallengeMode) {
        NotificationServer::instance().postNotification("StopChallenge");
        MenuController::showUI("ChallengesPanel");
    } else {
        MenuController::showUI("MainMenu");
    }
}

}  // namespace Tamsprig
