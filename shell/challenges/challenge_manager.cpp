/*
 * Turns script commands into Challenge objects and tracks which one is active. Condition values
 * are stored as text and converted on demand by toInt, toFloat and toBool, which return nothing
 * for text they cannot read in full. Completion is not kept in the object but as a player flag in
 * the game state, under a key built from the challenge's name. The end of a game, or quitting it,
 * clears the active challenge.
 */
#include "shell/challenges/challenge_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/value.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "shell/challenges/challenge_analytics.h"

namespace {

// Returns a view into the caller's buffer, so that buffer must outlive the result. Text of blanks
// only becomes empty.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, so the
// result always has a first element. The parts are views into the input.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t at = text.find(separator, begin);
        parts.push_back(
            text.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin));
        if (at == std::string_view::npos) break;
        begin = at + 1;
    }
    return parts;
}

}  // namespace

// ---- Challenge ----------------------------------------------------------------------------

Challenge::Challenge(std::string name, std::vector<std::pair<std::string, std::string>> conditions,
                     std::vector<std::string> levelNames, std::string locKey)
    : name(std::move(name)),
      conditions(std::move(conditions)),
      levelNames(std::move(levelNames)),
      locKey(std::move(locKey)) {}

// Saved games hold this exact text, so changing the format or renaming a challenge loses its
// completion. With prefix "abc" and name "Sprint" the key is "abc_Sprint challenge complete".
std::string Challenge::completionKey() const {
    return fmt::format("{}_{} challenge complete", EnvironmentController::gamePrefix(), name);
}

bool Challenge::completed() const {
    return GameStateController::playerBoolForKey(completionKey(), false);
}

// The flag is set before the notification goes out, so an observer that asks completed() already
// gets true.
void Challenge::Complete() {
    GameStateController::setPlayerBoolForKey(completionKey(), true);
    // The payload keeps the challenge alive while observers hold it.
    NotificationServer::instance().postNotification("challengeCompleted", engine::Value::of(this));
    ChallengeAnalytics::challengeComplete(name);
    ZDebug::Log(fmt::format("[CHALLENGE] '{}' completed", name));
}

// Null means the condition is absent, which differs from a condition with an empty value. The
// pointer refers into conditions and is valid only while that list is unchanged.
const std::string* Challenge::conditionValue(std::string_view conditionName) const {
    for (const auto& [key, value] : conditions) {
        if (key == conditionName) return &value;
    }
    return nullptr;
}

// Cuts the value at the decimal point without rounding: "12.5" gives "12". An index out of range,
// or a value whose leading part is no integer, such as "fast" or ".5", gives an empty string.
std::string Challenge::GetGoalValueForLoc(int conditionIndex) const {
    if (conditionIndex < 0 || conditionIndex >= static_cast<int>(conditions.size())) return {};
    const std::string& value = conditions[static_cast<std::size_t>(conditionIndex)].second;
    const std::string whole = value.substr(0, value.find('.'));
    return ChallengeManager::toInt(whole) ? whole : std::string();
}

// ---- ChallengeManager ---------------------------------------------------------------------

std::optional<int> ChallengeManager::toInt(std::string_view text) {
    text = trimmed(text);
    // std::from_chars accepts a minus sign but no leading plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "12a" stops at the "a" and is refused, as is a number too
    // large for int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<float> ChallengeManager::toFloat(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0.0f;
    // The fixed format reads no exponent, so "1e5" stops after the 1 and fails the end check
    // below. The finite check is needed because std::from_chars also accepts "inf" and "nan".
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Anything but "true" or "false" in any letter case, "1" and "yes" included, gives no value, so
// callers can tell unreadable text from false.
std::optional<bool> ChallengeManager::toBool(std::string_view text) {
    std::string lower(trimmed(text));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

void ChallengeManager::awake() {
    NotificationServer::instance().addObserver(gameObject(), "endGame", [this] { EndGame(); });
}

// This observer follows the enabled state and is removed in onDisable, whereas the "endGame" one
// from awake is not removed there.
void ChallengeManager::onEnable() {
    NotificationServer::instance().addObserver(gameObject(), "GameWasQuit", [this] { EndGame(); });
}

void ChallengeManager::onDisable() {
    NotificationServer::instance().removeObserver(gameObject(), "GameWasQuit");
}

void ChallengeManager::registerCommands() {
    CommandDispatch& dispatch = CommandDispatch::dispatcher();
    dispatch.registerFunction("challengeConfig",
                              [this](Command& command) { AddChallenge(command); });
    dispatch.registerFunction("disableChallenge",
                              [this](Command& command) { DisableChallenge(command); });
}

void ChallengeManager::AddChallenge(Command& command) {
    // The count includes the command word at index 0, so five means that indices 1 to 4 can be
    // read below.
    if (command.argCount() < 5) {
        ZDebug::LogError(
            fmt::format("[ChallengeManager] challengeConfig needs a name, conditions (or --), "
                        "level names and a "
                        "description key; line ignored: {}",
                        command.rawCommand()));
        return;
    }
    const std::string name(*command[1]);
    std::vector<std::pair<std::string, std::string>> conditions;
    // Without this test "--" would be taken for a condition lacking its ':' and the line would be
    // refused.
    if (*command[2] != "--") {
        for (std::string_view entry : split(*command[2], ',')) {
            const std::vector<std::string_view> parts = split(trimmed(entry), ':');
            // One bad entry drops the whole line, and nothing has been added to challenges by
            // then. A trailing comma counts as well: "time:30," yields a second, empty entry.
            if (parts.size() < 2) {
                ZDebug::LogError(fmt::format(
                    "[ChallengeManager] Condition '{}' of challenge '{}' has no ':'; line ignored",
                    entry, name));
                return;
            }
            std::string key(trimmed(parts[0]));
            // conditionValue returns the first match, so a second condition with the same key
            // could never be read. Keys are compared with their letter case.
            const bool repeated =
                std::any_of(conditions.begin(), conditions.end(),
                            [&](const auto& condition) { return condition.first == key; });
            if (repeated) {
                ZDebug::LogError(
                    fmt::format("[ChallengeManager] Condition '{}' appears twice in challenge "
                                "'{}'; line ignored",
                                key, name));
                return;
            }
            conditions.emplace_back(std::move(key), std::string(trimmed(parts[1])));
        }
    }
    std::vector<std::string> levelNames;
    // An empty field still yields one level name, the empty string.
    for (std::string_view level : split(*command[3], ',')) levelNames.emplace_back(trimmed(level));
    std::string locKey(trimmed(*command[4]));
    challenges.push_back(std::make_shared<Challenge>(name, std::move(conditions),
                                                     std::move(levelNames), std::move(locKey)));
    ZDebug::Log(fmt::format("Added challenge: {}", name));
}

// Only the name is recorded, in lower case, so the command works before or after the
// challengeConfig line it refers to.
void ChallengeManager::DisableChallenge(Command& command) {
    if (!command[1]) {
        ZDebug::LogError("[ChallengeManager] disableChallenge names no challenge");
        return;
    }
    std::string name(*command[1]);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    disabledChallenges.push_back(std::move(name));
}

// Folds the challenge's name like DisableChallenge does. Both sides must use the same folding, or
// "Sprint" would no longer match a stored "sprint".
bool ChallengeManager::isDisabled(const Challenge& challenge) const {
    std::string name = challenge.name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return std::find(disabledChallenges.begin(), disabledChallenges.end(), name) !=
           disabledChallenges.end();
}

// Keeps activeChallengeName in step with the pointer, so changes should go through here. The name
// is read from the member because the parameter is empty after the move; no challenge and an
// unnamed one both read "none".
void ChallengeManager::setActiveChallenge(std::shared_ptr<Challenge> challenge) {
    activeChallenge_ = std::move(challenge);
    activeChallengeName =
        activeChallenge_ && !activeChallenge_->name.empty() ? activeChallenge_->name : "none";
}

// Runs for both "endGame" and "GameWasQuit"; a second call changes nothing.
void ChallengeManager::EndGame() {
    setActiveChallenge(nullptr);
}
