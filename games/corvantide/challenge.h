#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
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

// One numbered button of the challenges menu.
class ChallengeButton : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ChallengeButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(ShowChallenge))

  public:
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::GameObject> completedIndicator;
    engine::Ref<engine::Button> button;
    std::shared_ptr<Challenge> challenge;

    // Keeps the challenge when one is given; shows the number when it is 0 or more; the
    // button is pressable only while the challenge is not completed.
    void Initialise(std::shared_ptr<Challenge> newChallenge, int number);
    void ShowChallenge();
};

// The panel "ChallengesMenu": one button per challenge, the completed count, and the
// popup that describes a challenge and starts it. Its static flag sends the game over
// panel back here after a challenge round.
class ChallengesMenu : public SingletonBehaviour<ChallengesMenu> {
    ENGINE_COMPONENT(Corvantide, ChallengesMenu)
    ENGINE_MESSAGES(SingletonBehaviour<ChallengesMenu>, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(HideChallenge), ENGINE_MESSAGE(StartChallenge))

  public:
    static inline bool shouldReturnToChallengesMenu = false;

    // Scene data.
    engine::Ref<ChallengeButton> buttonTemplate;
    engine::Ref<engine::Transform> buttonParent;
    engine::Ref<engine::GameObject> detailPopup;
    engine::Ref<engine::Text> detailText;
    engine::Ref<engine::Text> progressCountText;
    std::vector<std::string> goalIcons;  // vector image names
    engine::Ref<engine::VectorImage> detailIcon;

    bool initialised = false;
    std::shared_ptr<Challenge> displayedChallenge;
    std::map<const Challenge*, engine::Ref<ChallengeButton>> buttonsByChallenge;

    void panelWillMoveIn();
    void ShowChallenge(const std::shared_ptr<Challenge>& challenge);
    void HideChallenge();
    void StartChallenge();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void challengeCompleted(const engine::Value& payload);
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
