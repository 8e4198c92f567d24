/*
 * Keeps small on-screen readouts in step with the running game. The typical display copies a
 * current value into its label when it starts, then listens on NotificationServer and rewrites the
 * label from the number carried by each note. Observers are registered under the display's game
 * object and an event name, and the matching teardown method must remove the same pair because the
 * handlers capture this. Challenge-dependent displays ask ChallengeManager for a condition with -1
 * as the fallback, so a missing condition reads as off. The countdown and the time limit instead
 * decide their visibility when their panel moves in, and redraw in update.
 */
#include "games/bollerin/displays.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/vector_image.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "games/bollerin/playtime_overseer.h"
#include "games/bollerin/puck.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"

namespace Bollerin {

namespace {

// Guards the as<int>() calls below: a note holding neither integer width is ignored and the label
// keeps its last text.
bool isNumber(const engine::Value& note) {
    return note.is<int>() || note.is<std::int64_t>();
}

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->setText(text);
}

void setActive(engine::Component* component, bool active) {
    if (component != nullptr) component->gameObject()->setActive(active);
}

// With no PlaytimeOverseer present this answers false, so callers treat that case as ordinary
// play.
bool inChallenge() {
    PlaytimeOverseer* driver = PlaytimeOverseer::find();
    return driver != nullptr && driver->ChallengeMode;
}

}  // namespace

void showNumber(engine::Text* label, const engine::Value& note) {
    if (label != nullptr && isNumber(note)) label->setText(std::to_string(note.as<int>()));
}

// ---- counters ----

void CoinCount::start() {
    // Observers hear about later changes, so without this first read the label would keep its
    // initial text until the next CoinCountChanged.
    if (GameSpecificStorage* storage = GameSpecificStorage::find())
        setText(CoinCountText, std::to_string(storage->CoinCount()));
    NotificationServer::instance().addObserver(
        gameObject(), "CoinCountChanged",
        [this](const engine::Value& note) { showNumber(CoinCountText.get(), note); });
}

void CoinCount::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "CoinCountChanged");
}

void LevelsCompletedDisplay::start() {
    if (PlaytimeOverseer* driver = PlaytimeOverseer::find())
        setText(LevelsCompletedText, std::to_string(driver->LevelsCompleted));
    NotificationServer::instance().addObserver(
        gameObject(), "LevelWasCompleted",
        [this](const engine::Value& note) { showNumber(LevelsCompletedText.get(), note); });
}

void LevelsCompletedDisplay::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "LevelWasCompleted");
}

void MovesLeftDisplay::start() {
    if (PlaytimeOverseer* driver = PlaytimeOverseer::find())
        setText(MovesLeftText, std::to_string(driver->MovesLeft));
    NotificationServer::instance().addObserver(
        gameObject(), "MovesLeftChanged",
        [this](const engine::Value& note) { MovesLeftChanged(note); });
}

void MovesLeftDisplay::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "MovesLeftChanged");
}

// In a challenge that limits total shots, the note acts as a trigger and its number is not shown.
// With "total shots" at 5 and 3 shots remaining, a note carrying 9 puts "3" on the label.
// Otherwise the note's own number is shown.
void MovesLeftDisplay::MovesLeftChanged(const engine::Value& note) {
    if (!isNumber(note)) return;
    PlaytimeOverseer* driver = PlaytimeOverseer::find();
    if (driver != nullptr && driver->ChallengeMode &&
        ChallengeManager::GetCondition<int>("total shots", -1) >= 1) {
        setText(MovesLeftText, std::to_string(driver->totalShotsRemaining));
        return;
    }
    showNumber(MovesLeftText.get(), note);
}

void StarsRequiredDisplay::start() {
    NotificationServer::instance().addObserver(gameObject(), "StarsRequiredChanged",
                                               [this](const engine::Value& note) {
                                                   if (isNumber(note))
                                                       StarsRequiredChanged(note.as<int>());
                                               });
    // Runs the same path as a note, so it may deactivate this object at once when no stars are
    // required. The observer stays registered until onDestroy, not onDisable, because a hidden
    // display still depends on a later positive count to become active again.
    if (PlaytimeOverseer* driver = PlaytimeOverseer::find())
        StarsRequiredChanged(driver->StarsRequired);
}

void StarsRequiredDisplay::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "StarsRequiredChanged");
}

// The count decides visibility as well as text: 3 shows "3", while 0 or less hides the whole
// object.
void StarsRequiredDisplay::StarsRequiredChanged(int starsRequired) {
    setText(StarsRequiredText, std::to_string(starsRequired));
    gameObject()->setActive(starsRequired > 0);
}

// Listens just while enabled and reads no starting value here. LevelsBouncesIndicatorToggle
// supplies the first number by calling BounceRegistered directly.
void BouncesRemainingDisplay::onEnable() {
    NotificationServer::instance().addObserver(
        gameObject(), "BounceRegistered",
        [this](const engine::Value& note) { BounceRegistered(note); });
}

void BouncesRemainingDisplay::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "BounceRegistered");
}

void BouncesRemainingDisplay::BounceRegistered(const engine::Value& note) {
    showNumber(BouncesRemainingText.get(), note);
}

// ---- the levels or bounces toggle ----

void LevelsBouncesIndicatorToggle::start() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "StartChallenge", [this] { ToggleIndicators(); });
    // Stopping goes straight to the level indicators without consulting the bounce condition, so
    // the result does not depend on whether that condition is still set.
    bus.addObserver(gameObject(), "StopChallenge", [this] { ToggleLevelIndicators(); });
    ToggleIndicators();
}

void LevelsBouncesIndicatorToggle::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "StartChallenge");
    bus.removeObserver(gameObject(), "StopChallenge");
}

// Shows either the bounce pair or the level pair, never both. A missing condition gives -1 and
// falls into the level branch along with 0; a maximum of 5 shows the bounce pair.
void LevelsBouncesIndicatorToggle::ToggleIndicators() {
    const int bounces = ChallengeManager::GetCondition<int>("maximum bounces", -1);
    if (bounces <= 0) {
        ToggleLevelIndicators();
        return;
    }
    setActive(bouncesIndicator.get(), true);
    setActive(bouncesRemainingDisplay.get(), true);
    // Seeds the label with the full allowance, since BounceRegistered notes have yet to report a
    // number.
    if (BouncesRemainingDisplay* display = bouncesRemainingDisplay.get())
        display->BounceRegistered(engine::Value(bounces));
    setActive(levelIndicator.get(), false);
    setActive(levelsCompletedDisplay.get(), false);
}

void LevelsBouncesIndicatorToggle::ToggleLevelIndicators() {
    setActive(levelIndicator.get(), true);
    setActive(levelsCompletedDisplay.get(), true);
    setActive(bouncesIndicator.get(), false);
    setActive(bouncesRemainingDisplay.get(), false);
}

// ---- countdown and time limit ----

namespace {
// Must list the same names that panelWillMoveIn registers. A name missing here would leave its
// observer behind after the panel moves out.
constexpr const char* kCountdownNews[] = {"PlayerBeganDrag", "PuckStoppedMoving", "PuckWasSlung",
                                          "FellInHole", "HitSpike"};

float autoFireTime() {
    return ChallengeManager::GetCondition<float>("auto fire time", -1.0f);
}
}  // namespace

void CountdownDisplay::show() {
    setText(countdownText, fmt::format("{:.2f}", countdownTime));
}

// Reads the condition afresh on each entry, and registers observers just when a challenge has a
// positive auto fire time.
void CountdownDisplay::panelWillMoveIn() {
    countdownTime = autoFireTime();
    const bool active = inChallenge() && countdownTime > 0.0f;
    engine::Text* label = countdownText.get();
    if (label != nullptr) label->setEnabled(active);
    if (!active) return;
    show();
    // A second move-in without a move-out between would otherwise register every handler twice.
    if (registered_) return;
    registered_ = true;
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "PlayerBeganDrag", [this] { BeginCountingDown(); });
    bus.addObserver(gameObject(), "PuckStoppedMoving", [this] { ResetCountdownTimer(); });
    bus.addObserver(gameObject(), "PuckWasSlung", [this] { StopCountingDown(); });
    bus.addObserver(gameObject(), "FellInHole", [this] { ResetCountdownTimer(); });
    bus.addObserver(gameObject(), "HitSpike", [this] { ResetCountdownTimer(); });
}

void CountdownDisplay::panelWillMoveOut() {
    registered_ = false;
    NotificationServer& bus = NotificationServer::instance();
    for (const char* name : kCountdownNews) bus.removeObserver(gameObject(), name);
}

void CountdownDisplay::BeginCountingDown() {
    countingDown = true;
    countdownTime = autoFireTime();
    EnableCountdownTimer();
}

// Refills the time but leaves countingDown alone, so a count in progress carries on from the full
// value and an idle one stays idle.
void CountdownDisplay::ResetCountdownTimer() {
    countdownTime = autoFireTime();
    EnableCountdownTimer();
}

void CountdownDisplay::StopCountingDown() {
    countingDown = false;
    countdownTime = autoFireTime();
    // Written before the label is disabled, so the full time is already in place when it is next
    // enabled.
    show();
    if (engine::Text* label = countdownText.get()) label->setEnabled(false);
}

void CountdownDisplay::EnableCountdownTimer() {
    if (engine::Text* label = countdownText.get()) label->setEnabled(true);
}

void CountdownDisplay::update() {
    if (!inChallenge() || !countingDown) return;
    EnableCountdownTimer();
    // Clamped so that a long frame cannot show a negative time: 0.01 left minus a 0.03 frame gives
    // 0.00. Reaching zero triggers nothing in this class; it just displays.
    countdownTime = std::max(countdownTime - engine::Time::deltaTime(), 0.0f);
    show();
}

// The label's enabled flag doubles as the switch that update tests, so a panel entered without a
// positive limit skips the clock work.
void TimeLimitDisplay::panelWillMoveIn() {
    if (engine::Text* label = timeLimitText.get())
        label->setEnabled(inChallenge() &&
                          ChallengeManager::GetCondition<float>("time limit", -1.0f) > 0.0f);
}

void TimeLimitDisplay::update() {
    engine::Text* label = timeLimitText.get();
    PlaytimeOverseer* driver = PlaytimeOverseer::find();
    if (label == nullptr || !label->enabled() || driver == nullptr || !driver->ChallengeMode ||
        !driver->Puck)
        return;
    // After the limit has run out (during a scroll) the time left is 0, not negative.
    const float left = driver->Puck->failAtTime - engine::Time::time();
    // Fractions are dropped, so 75.9 seconds left reads 01:15. Minutes are not carried into hours:
    // 3600 seconds reads 60:00.
    const int seconds = std::max(static_cast<int>(std::trunc(left)), 0);
    label->setText(fmt::format("{:02d}:{:02d}", seconds / 60, seconds % 60));
}

// ---- the puck's picture and the level's name ----

void DisplayPuck::onEnable() {
    NotificationServer::instance().addObserver(
        gameObject(), "CollectibleWasSelected",
        [this](const engine::Value& note) { CollectibleWasSelected(note); });
    GameSpecificStorage* storage = GameSpecificStorage::find();
    if (storage == nullptr) return;
    // The saved index is kept under a key with the game's prefix and defaults to 0, the first
    // icon. An index outside the icon list leaves the picture unchanged.
    const int index = GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0);
    if (index >= 0 && index < static_cast<int>(storage->collectibleIcons.size()))
        ChangePuck(storage->collectibleIcons[static_cast<std::size_t>(index)]);
}

void DisplayPuck::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "CollectibleWasSelected");
}

void DisplayPuck::CollectibleWasSelected(const engine::Value& note) {
    if (!isNumber(note)) return;
    const int id = note.as<int>();
    const auto& list = CollectionController::collectibles;
    // The sign is tested before the cast to size_t, where -1 would turn into a huge index. Empty
    // slots in the list are skipped too, since the icon is read through the entry.
    if (id < 0 || id >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(id)])
        return;
    ChangePuck(list[static_cast<std::size_t>(id)]->icon);
}

// The picture may be drawn by either component type, so whichever is present on this object gets
// the new image name.
void DisplayPuck::ChangePuck(const std::string& icon) {
    if (auto* picture = getComponent<engine::VectorImage>()) picture->setImageName(icon);
    if (auto* image = getComponent<engine::VectorRenderer>()) image->setImageName(icon);
}

void LevelNameDisplay::start() {
    gameObject()->setActive(false);
}

// Replaces the text when the note holds a string and ignores other notes. It does not reactivate
// the object that start hid.
void LevelNameDisplay::LevelNameChanged(const engine::Value& note) {
    if (const std::string* text = note.tryGet<std::string>()) setText(LevelNameText, *text);
}

}  // namespace Bollerin
