#pragma once

#include <cstdint>
#include <string>

#include "engine/core/clock.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/state/game_state_flags.h"
#include "framework/core/util/singleton_behaviour.h"

// When a game-over panel may offer the "rate us" button, and what the player answered,
// saved under the state key "ratem": the flags, the version rated, the date and level of
// the last prompt.
class RateMeController : public SingletonBehaviour<RateMeController> {
    ENGINE_COMPONENT(, RateMeController)

  public:
    static constexpr const char* kStateKey = "ratem";
    static constexpr std::int32_t BaseLevelIncrement = 5;
    static inline std::string urlConfigKey = "app review url";

    GameStateFlags stateFlags{0};
    bool userDeclinedPermission = false;
    bool userNeedsRateReward = false;
    std::string lastRatedVersion;
    engine::DateTime lastPromptedDate = engine::DateTime::minValue();
    std::int32_t lastPromptedLevel = 0;

    void bootstrap();
    bool canShowRateButtonAfterLevelWin();
    void showRateMe();
    static void showRateMeSite();
    void userWasPrompted();
    void userDeclined();
    void userAgreedToRate();
    bool shouldRewardUser() const { return userNeedsRateReward; }
    void rewardUser();
    int getNextLevelToPromptInSequence() const;
    void saveState();
    static std::string choppedVersion(const std::string& raw);
    bool userHasRatedCurrentVersion() const;
};

// The boot item of RateMeController; without one in the scene the chain stops here.
class RateMeControllerBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, RateMeControllerBooter)

  public:
    void bootstrap(Completion completion) override;
};
