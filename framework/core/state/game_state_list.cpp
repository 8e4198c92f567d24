/*
 * Keeps an ordered list of texts that is split from, and joined into, one comma-separated string
 * in the game state. Pushed items go to the end and stay in memory until save. The typed readers
 * share one cursor through next, so they must be called in the order in which the items were
 * pushed; loading or resetting rewinds it.
 */
#include "framework/core/state/game_state_list.h"

#include <algorithm>

#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/util/math_extensions.h"

GameStateList::GameStateList(std::string key) : stateKey_(std::move(key)) {
    // Room for eight items up front; clearing the vector in load does not give this capacity back.
    gameState_.reserve(8);
    load();
}

GameStateList::GameStateList(std::string key, std::string_view rawSave)
    : stateKey_(std::move(key)) {
    gameState_.reserve(8);
    load(rawSave);
}

void GameStateList::load() {
    load(GameStateController::playerStringForKey(stateKey_, ""));
}

void GameStateList::load(std::string_view rawFile) {
    // The old items and the cursor go first, so empty text leaves an empty list instead of the
    // previous one.
    reset();
    if (rawFile.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = rawFile.find(separatorChar, start);
        // Empty pieces are kept to hold positions: "5,,7" gives "5", "" and "7", and "5," gives
        // "5" and "".
        gameState_.emplace_back(rawFile.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

void GameStateList::save() {
    std::string joined;
    for (std::size_t i = 0; i < gameState_.size(); ++i) {
        if (i > 0) joined += separatorString;
        joined += gameState_[i];
    }
    GameStateController::setPlayerStringForKey(stateKey_, joined);
}

void GameStateList::reset() {
    gameState_.clear();
    readIndex_ = 0;
}

void GameStateList::removeFromState() {
    GameStateController::removePlayerKey(stateKey_);
}

void GameStateList::pushText(std::string text) {
    // Without this, an item such as "1,5" would come back as two items and shift every later read;
    // it is stored as "15".
    if (text.find(separatorChar) != std::string::npos) {
        ZDebug::LogError("[GameStateList] " + stateKey_ +
                         ": an item cannot hold a comma; dropping the commas of \"" + text + "\"");
        std::erase(text, separatorChar);
    }
    gameState_.push_back(std::move(text));
}

const std::string* GameStateList::next() {
    // The cursor moves even when nothing is left, so a null answer also uses up a step. The
    // pointer is good only until the list changes.
    const int index = readIndex_++;
    return index >= 0 && index < stateCount() ? &gameState_[static_cast<std::size_t>(index)]
                                              : nullptr;
}

std::string GameStateList::nextString(std::string_view defaultValue) {
    const std::string* item = next();
    return item ? *item : std::string(defaultValue);
}

int GameStateList::nextInt(int defaultValue) {
    const std::string* item = next();
    // The default covers only a list that has run out; an item that is there but does not parse
    // gives 0. The float, double and bool readers follow the same rule with 0 and false.
    return item ? MathExtensions::parseInt(*item, 0) : defaultValue;
}

float GameStateList::nextFloat(float defaultValue) {
    const std::string* item = next();
    return item ? MathExtensions::parseFloat(*item, 0.0f) : defaultValue;
}

double GameStateList::nextDouble(double defaultValue) {
    const std::string* item = next();
    return item ? MathExtensions::parseDouble(*item, 0.0) : defaultValue;
}

bool GameStateList::nextBool(bool defaultValue) {
    const std::string* item = next();
    return item ? MathExtensions::parseBool(*item, false) : defaultValue;
}

engine::DateTime GameStateList::nextDate(const engine::DateTime& defaultValue) {
    const std::string* item = next();
    if (!item) return defaultValue;
    // A parsed date is marked as UTC. Unlike the number readers, an unreadable date gives the
    // caller's default, and the cursor has still moved past it.
    if (auto parsed = engine::DateTime::parse(*item))
        return parsed->withKind(engine::DateTimeKind::Utc);
    ZDebug::LogWarning("[GameStateList] Could not parse time format: " + *item);
    return defaultValue;
}
