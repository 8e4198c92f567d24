/*
 * Turns a sorted text map into one comma-joined string in the game state and back again. The
 * constructor loads at once; after that the typed readers and store work on the map alone, and
 * changes reach the state only through save. The readers share find and fall back on the caller's
 * default when the key is missing.
 */
#include "framework/core/state/game_state_hash.h"

#include <algorithm>
#include <vector>

#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/util/math_extensions.h"

GameStateHash::GameStateHash(std::string key) : stateKey_(std::move(key)) {
    load();
}

void GameStateHash::load() {
    // Clearing comes first, so loading again discards unsaved changes even when the state has no
    // text.
    gameState_.clear();
    const std::string raw = GameStateController::playerStringForKey(stateKey_, "");
    if (raw.empty()) return;
    // The parts are views into raw, so raw must stay alive and unchanged until the pairs are
    // copied into the map.
    std::vector<std::string_view> parts;
    std::string_view rest = raw;
    for (;;) {
        const auto comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Parts are taken two at a time: "a,1,b" gives a = 1, and the lone b is dropped. A key that
    // occurs twice keeps its last value.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        gameState_[std::string(parts[i])] = std::string(parts[i + 1]);
}

void GameStateHash::save() {
    std::string saveString;
    saveString.reserve(32);
    for (const auto& [k, v] : gameState_) {
        // The text is empty only before the first entry, because even an entry with empty key and
        // value adds its inner separator.
        if (!saveString.empty()) saveString += separator;
        saveString += k;
        saveString += separator;
        saveString += v;
    }
    GameStateController::setPlayerStringForKey(stateKey_, saveString);
}

void GameStateHash::removeFromState() {
    GameStateController::removePlayerKey(stateKey_);
}

// Null means the key is missing. Otherwise the pointer leads into the map and is good only until
// that entry is removed or the map is cleared.
const std::string* GameStateHash::find(std::string_view key) const {
    auto it = gameState_.find(key);
    return it == gameState_.end() ? nullptr : &it->second;
}

std::string GameStateHash::stringForKey(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = find(key);
    return v ? *v : std::string(defaultValue);
}

int GameStateHash::intForKey(std::string_view key, int defaultValue) const {
    const std::string* v = find(key);
    return v ? MathExtensions::parseInt(*v, defaultValue) : defaultValue;
}

float GameStateHash::floatForKey(std::string_view key, float defaultValue) const {
    const std::string* v = find(key);
    return v ? MathExtensions::parseFloat(*v, defaultValue) : defaultValue;
}

double GameStateHash::doubleForKey(std::string_view key, double defaultValue) const {
    const std::string* v = find(key);
    return v ? MathExtensions::parseDouble(*v, defaultValue) : defaultValue;
}

bool GameStateHash::boolForKey(std::string_view key, bool defaultValue) const {
    const std::string* v = find(key);
    return v ? MathExtensions::parseBool(*v, defaultValue) : defaultValue;
}

void GameStateHash::store(std::string key, std::string value) {
    // The key is cleaned as well as the value, so "a,b" is stored as "ab" and replaces an entry
    // already named "ab".
    for (std::string* text : {&key, &value}) {
        if (text->find(',') == std::string::npos) continue;
        ZDebug::LogError("[GameStateHash] " + stateKey_ +
                         ": keys and values cannot hold a comma; dropping the commas of \"" +
                         *text + "\"");
        std::erase(*text, ',');
    }
    gameState_[std::move(key)] = std::move(value);
}

void GameStateHash::removeKey(std::string_view key) {
    auto it = gameState_.find(key);
    if (it != gameState_.end()) gameState_.erase(it);
}
