#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

// A named round with altered rules and a finish target. Its conditions (name -> boxed
// int, float, bool or text) are read by the game's components at the start of a round.
class Challenge {
  public:
    using Conditions = std::map<std::string, engine::Value, std::less<>>;

    Challenge(std::string name, std::optional<std::string> iconName, Conditions conditions = {});
    virtual ~Challenge() = default;

    virtual void StartChallenge();
    virtual void EndChallenge() {}

    // The stored completion flag ("<name> challenge complete").
    bool completed() const;
    // Stores the flag, posts "challengeCompleted" with the challenge, logs it.
    void Complete();
    // The localised "<name>_description" with "<1>" replaced by the first of the level,
    // kill and time targets the challenge has.
    std::string localizedDescription() const;
    std::string completionKey() const { return name + " challenge complete"; }

    std::string name;
    std::optional<std::string> goalIconName;
    Conditions conditions;
};

// The tunnel shooter's own challenge list: fifteen built-in challenges, the active one and
// the typed reading of its conditions.
class ChallengeManager : public SingletonBehaviour<ChallengeManager> {
    ENGINE_COMPONENT(Corvantide, ChallengeManager)

  public:
    static inline std::shared_ptr<Challenge> activeChallenge;
    std::string previousChallengeName = "none";
    std::vector<std::shared_ptr<Challenge>> challenges;

    // Observes "endGame" and builds the list.
    void Initialise();
    void EndGame();

    // The active challenge's condition of that name when it holds a value of the asked
    // type; the default otherwise (values are never converted).
    template <class T>
    static T GetCondition(std::string_view name, T defaultValue);
    static std::string GetCondition(std::string_view name, const char* defaultValue) {
        return GetCondition<std::string>(name, std::string(defaultValue));
    }

    static std::vector<std::shared_ptr<Challenge>> builtInChallenges();
    static void resetClassState() { activeChallenge.reset(); }

  protected:
    void onDestroy() override;
};

// Holds the flag that sends the game over panel back to the challenges list; the list
// panel itself belongs with the game's panels.
class ChallengesMenu {
  public:
    static inline bool shouldReturnToChallengesMenu = false;
};

template <class T>
T ChallengeManager::GetCondition(std::string_view name, T defaultValue) {
    const std::shared_ptr<Challenge> challenge = activeChallenge;
    if (!challenge) return defaultValue;
    auto it = challenge->conditions.find(name);
    if (it == challenge->conditions.end()) return defaultValue;
    const engine::Value& v = it->second;
    if constexpr (std::is_same_v<T, bool>) {
        return v.kind() == engine::Value::Kind::Bool ? v.as<bool>() : defaultValue;
    } else if constexpr (std::is_integral_v<T>) {
        return v.kind() == engine::Value::Kind::Int ? static_cast<T>(v.as<std::int64_t>())
                                                    : defaultValue;
    } else if constexpr (std::is_floating_point_v<T>) {
        return v.kind() == engine::Value::Kind::Double ? static_cast<T>(v.as<double>())
                                                       : defaultValue;
    } else {
        return v.kind() == engine::Value::Kind::String ? v.as<std::string>() : defaultValue;
    }
}

}  // namespace Corvantide
