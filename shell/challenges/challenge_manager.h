#pragma once

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/util/singleton_behaviour.h"

class Command;

// One challenge of a game: a named variant of its rules ("challengeConfig" line) with its
// conditions, level names and description key. Names and values come lower-cased from
// the script.
class Challenge {
  public:
    Challenge(std::string name, std::vector<std::pair<std::string, std::string>> conditions,
              std::vector<std::string> levelNames, std::string locKey);

    std::string name;
    // Condition name to value, in the order of the line.
    std::vector<std::pair<std::string, std::string>> conditions;
    std::vector<std::string> levelNames;
    std::string locKey;

    // The saved player boolean "<prefix>_<name> challenge complete".
    bool completed() const;
    std::string completionKey() const;
    // Saves the completion, posts "challengeCompleted" with the challenge, logs the
    // analytics event and the log line; repeated completions repeat all of it.
    void Complete();
    // The integer part (before any ".") of the condition value at that position, as
    // written; empty when there is none or it is not an integer.
    std::string GetGoalValueForLoc(int conditionIndex) const;
    const std::string* conditionValue(std::string_view conditionName) const;
};

// The challenges of the game scene: defined by "challengeConfig" lines, hidden by
// "disableChallenge" lines, one of them active while it is played.
class ChallengeManager : public SingletonBehaviour<ChallengeManager> {
    ENGINE_COMPONENT(, ChallengeManager)

  public:
    std::vector<std::shared_ptr<Challenge>> challenges;
    std::vector<std::string> disabledChallenges;
    std::string activeChallengeName = "none";

    // Registers "challengeConfig" and "disableChallenge" with the shared dispatcher; the
    // game calls it before its configuration script runs.
    void registerCommands();
    // A line with fewer than four fields, a condition without ":" or a repeated condition
    // name defines nothing (error line).
    void AddChallenge(Command& command);
    void DisableChallenge(Command& command);
    bool isDisabled(const Challenge& challenge) const;

    const std::shared_ptr<Challenge>& activeChallenge() const { return activeChallenge_; }
    void setActiveChallenge(std::shared_ptr<Challenge> challenge);
    // Ends challenge play: no active challenge, name "none".
    void EndGame();

    // The active challenge's condition converted to T (bool, int, float, std::string); the
    // default when there is no active challenge, no such condition or it does not convert.
    template <class T>
    static T GetCondition(std::string_view conditionName, T defaultValue);

    // Conversions of a condition text; none when it does not convert.
    static std::optional<int> toInt(std::string_view text);
    static std::optional<float> toFloat(std::string_view text);
    static std::optional<bool> toBool(std::string_view text);

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    std::shared_ptr<Challenge> activeChallenge_;
};

template <class T>
T ChallengeManager::GetCondition(std::string_view conditionName, T defaultValue) {
    ChallengeManager* manager = instance();
    if (manager == nullptr || !manager->activeChallenge_) return defaultValue;
    const std::string* value = manager->activeChallenge_->conditionValue(conditionName);
    if (value == nullptr) return defaultValue;
    std::optional<T> converted;
    if constexpr (std::is_same_v<T, bool>) {
        converted = toBool(*value);
    } else if constexpr (std::is_same_v<T, int>) {
        converted = toInt(*value);
    } else if constexpr (std::is_same_v<T, float>) {
        converted = toFloat(*value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        converted = *value;
    }
    return converted.value_or(defaultValue);
}
