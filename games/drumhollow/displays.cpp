/*
 * Keeps the labels and pictures of the game's panels in step with the run. Several displays first
 * read a value from the driver, the storage or the active challenge, then observe a notification
 * under their own game object and rewrite the label when it arrives. The two timer displays also
 * recompute their text in update. The handlers capture this, so registrations are removed again on
 * destroy, on disable or when the panel moves out. Challenge limits are read with -1 as the
 * default, which stands for no limit and keeps the label hidden.
 */
#include "games/drumhollow/displays.h"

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
#include "games/drumhollow/playtime_overseer.h"
#include "games/drumhollow/puck.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"

namespace Drumhollow {

namespace {

bool isNumber(const engine::Value& note) {
    // Payloads of another type fail here, and the displays then keep what they already show.
    return note.is<int>() || note.is<std::int64_t>();
}

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->setText(text);
}

void enableLabel(engine::Text* label, bool enabled) {
    if (label != nullptr) label->setEnabled(enabled);
}

bool inChallenge() {
    PlaytimeOverseer* driver = PlaytimeOverseer::find();
    // Without a driver the answer is no, so the timer displays stay idle.
    return driver != nullptr && driver->ChallengeMode;
}

}  // namespace

void showNumber(engine::Text* label, const engine::Value& note) {
    if (label != nullptr && isNumber(note)) label->setText(std::to_string(note.as<int>()));
}

// ---- counters ----

void CoinCount::start() {
    // The notification reports only later changes, so the stored total has to be read once at the
    // start.
    if (GameSpecificStorage* storage = GameSpecificStorage::find())
        setText(CoinCountText, std::to_string(storage->CoinCount()));
    NotificationServer::instance().addObserver(
        gameObject(), "CoinCountChanged",
        [this](const engine::Value& note) { showNumber(CoinCountText.get(), note); });
}

void CoinCount::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "CoinCountChanged");
}

void ScoreDisplay::start() {
    if (PlaytimeOverseer* driver = PlaytimeOverseer::find())
        setText(ScoreText, std::to_string(driver->Score));
    NotificationServer::instance().addObserver(
        gameObject(), "ScoreUpdated", [this](const engine::Value& note) { ScoreChanged(note); });
}

void ScoreDisplay::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "ScoreUpdated");
}

void ScoreDisplay::ScoreChanged(const engine::Value& note) {
    showNumber(ScoreText.get(), note);
}

void MultiplierDisplay::onEnable() {
    // Hidden on enabling and on disabling, so a multiplier from an earlier showing does not
    // reappear.
    enableLabel(MultiplierText.get(), false);
    NotificationServer::instance().addObserver(
        gameObject(), "MultiplierUpdated",
        [this](const engine::Value& note) { MultiplierUpdated(note); });
}

void MultiplierDisplay::onDisable() {
    enableLabel(MultiplierText.get(), false);
    NotificationServer::instance().removeObserver(gameObject(), "MultiplierUpdated");
}

void MultiplierDisplay::MultiplierUpdated(const engine::Value& note) {
    engine::Text* label = MultiplierText.get();
    // Tests the payload itself instead of using showNumber, because the label may be revealed only
    // when there is a number to show.
    if (label == nullptr || !isNumber(note)) return;
    label->setText("x" + std::to_string(note.as<int>()));
    label->setEnabled(true);
}

// ---- the challenge counters ----

void ChallengeCounter::show(engine::Text* numberLabel, bool visible) {
    enableLabel(numberLabel, visible);
    enableLabel(LabelText.get(), visible);
}

void ChallengeCounter::moveIn(engine::Text* numberLabel) {
    const int value = ChallengeManager::GetCondition<int>(condition_, -1);
    // A limit of 0 is still shown here, while EnableIndicators asks for more than 0.
    if (value < 0) {
        show(numberLabel, false);
    } else {
        if (numberLabel != nullptr) numberLabel->setText(std::to_string(value));
        show(numberLabel, true);
    }
    // The panel may move in again without having moved out; the flag prevents a second
    // registration. The observer is added even when the labels are hidden, which is harmless to
    // them since showNumber changes text and not visibility.
    if (registered_) return;
    registered_ = true;
    NotificationServer::instance().addObserver(
        gameObject(), notification_,
        [this](const engine::Value& note) { showNumber(number(), note); });
}

void ChallengeCounter::moveOut() {
    // Cleared so that the next moveIn registers again.
    registered_ = false;
    NotificationServer::instance().removeObserver(gameObject(), notification_);
    show(number(), false);
}

void ChallengeCounter::DisableIndicators() {
    show(number(), false);
}

void ChallengeCounter::EnableIndicators() {
    // Only visibility changes: the number keeps the last value reported.
    if (ChallengeManager::GetCondition<int>(condition_, -1) > 0) show(number(), true);
}

// ---- countdown and time limit ----

namespace {
float surviveFor() {
    return ChallengeManager::GetCondition<float>("survive for seconds", -1.0f);
}
}  // namespace

bool CountdownDisplay::active() const {
    return inChallenge() && surviveFor() > 0.0f;
}

void CountdownDisplay::show() {
    setText(countdownText, fmt::format("{:.2f}", countdownTime));
}

void CountdownDisplay::panelWillMoveIn() {
    // Must come before show(), which prints this field. Without a survival time it becomes -1, the
    // idle value.
    countdownTime = surviveFor();
    const bool on = active();
    enableLabel(countdownText.get(), on);
    if (on) show();
    NotificationServer& bus = NotificationServer::instance();
    // Once per showing: the registration ends when the panel moves out or at the first tap.
    bus.removeObserver(gameObject(), "PlayerStartedTap");
    bus.addObserver(gameObject(), "PlayerStartedTap", [this] { BeginCountingDown(); });
}

void CountdownDisplay::panelWillMoveOut() {
    NotificationServer::instance().removeObserver(gameObject(), "PlayerStartedTap");
    enableLabel(countdownText.get(), false);
    countingDown = false;
    countdownTime = -1.0f;
}

void CountdownDisplay::BeginCountingDown() {
    // Outside a survival challenge the tap starts nothing, and the registration stays until the
    // panel moves out.
    if (!active()) return;
    countingDown = true;
    // Read again so that the full time runs from the tap, not from the moment the panel came in.
    countdownTime = surviveFor();
    EnableCountdownTimer();
    // Only the first tap starts it.
    NotificationServer::instance().removeObserver(gameObject(), "PlayerStartedTap");
}

void CountdownDisplay::ResetCountdownTimer() {
    // countingDown is left alone: a running count goes on from the full time, a stopped one stays
    // stopped.
    countdownTime = surviveFor();
    EnableCountdownTimer();
}

void CountdownDisplay::StopCountingDown() {
    countingDown = false;
    countdownTime = surviveFor();
    // Written before the label is hidden, so enabling it later shows the full time rather than the
    // remainder.
    show();
    enableLabel(countdownText.get(), false);
}

void CountdownDisplay::EnableCountdownTimer() {
    enableLabel(countdownText.get(), true);
}

void CountdownDisplay::update() {
    if (!inChallenge() || !countingDown) return;
    EnableCountdownTimer();
    // Held at zero: 0.01 s left and a frame of 0.02 s give "0.00". Reaching zero does not clear
    // countingDown or end the round here.
    countdownTime = std::max(countdownTime - engine::Time::deltaTime(), 0.0f);
    show();
}

std::string TimeLimitDisplay::format(int seconds) {
    // 125 gives 2 and 5, so "02:05"; 6000 gives "100:00". Callers pass no negative values.
    return fmt::format("{:02d}:{:02d}", seconds / 60, seconds % 60);
}

void TimeLimitDisplay::panelWillMoveIn() {
    // A whole number of seconds here; a limit such as 30.5 reads as none for the label.
    const int limit = ChallengeManager::GetCondition<int>("time limit", -1);
    engine::Text* label = timeLimitText.get();
    const bool on = limit > 0 && inChallenge();
    enableLabel(label, on);
    // The whole limit stands here until a game is in progress and update takes over.
    if (on && label != nullptr) label->setText(format(limit));
}

void TimeLimitDisplay::panelDidMoveOut() {
    enableLabel(timeLimitText.get(), false);
}

void TimeLimitDisplay::update() {
    engine::Text* label = timeLimitText.get();
    PlaytimeOverseer* driver = PlaytimeOverseer::find();
    // The label's enabled state doubles as the sign that this challenge has a limit, as decided in
    // panelWillMoveIn; when it is off, failAtTime is not read.
    if (label == nullptr || !label->enabled() || driver == nullptr || !driver->ChallengeMode ||
        !driver->gameInProgress || !driver->Puck)
        return;
    // After the limit has run out the time left is 0, not negative.
    const float left = driver->Puck->failAtTime - engine::Time::time();
    // Fractions are dropped, so 59.9 s left reads "00:59" and the last second reads "00:00".
    label->setText(format(std::max(static_cast<int>(std::trunc(left)), 0)));
}

// ---- the puck's picture and the table's name ----

void DisplayPuck::onEnable() {
    // Registered before the early return below, so later selections are followed even when there
    // is no storage.
    NotificationServer::instance().addObserver(
        gameObject(), "CollectibleWasSelected",
        [this](const engine::Value& note) { CollectibleWasSelected(note); });
    GameSpecificStorage* storage = GameSpecificStorage::find();
    if (storage == nullptr) return;
    const int index = GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0);
    // The saved index may not fit the present list. The sign is tested before the cast, which
    // would turn a negative index into a huge one.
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
    // This id indexes the collection's list, not the storage's icons used in onEnable. An id out
    // of range or an empty slot leaves the picture as it is.
    if (id < 0 || id >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(id)])
        return;
    ChangePuck(list[static_cast<std::size_t>(id)]->icon);
}

void DisplayPuck::ChangePuck(const std::string& icon) {
    // The object may carry either kind of picture component; whichever is present gets the icon.
    if (auto* picture = getComponent<engine::VectorImage>()) picture->setImageName(icon);
    if (auto* image = getComponent<engine::VectorRenderer>()) image->setImageName(icon);
}

void LevelNameDisplay::start() {
    // Switches off the whole object, not just the label. LevelNameChanged sets the text without
    // showing it again.
    gameObject()->setActive(false);
}

void LevelNameDisplay::LevelNameChanged(const engine::Value& note) {
    if (const std::string* text = note.tryGet<std::string>()) setText(LevelNameText, *text);
}

}  // namespace Drumhollow
