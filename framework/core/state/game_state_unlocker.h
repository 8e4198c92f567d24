#pragma once

#include "framework/core/state/game_state_flags.h"

// The named lock flags; the value is the flag's bit.
enum class GameStateLocks : int {
    lifeRefillFirstTime = 0,
    interstitials = 1,
    axeTutorial = 2,
    scopeTutorial = 3,
    bombTutorial = 4,
    slingshotTutorial = 5,
    sharpAxeTutorial = 6,
    warningTutorial = 7,
    collectableTutorial = 8,
    // 9 is reserved and has no meaning.
    firstLevelTutorialComplete = 10,
    initialOnboardingComplete = 11,
    allItemTutorialsHaveBeenSeen = 12,
    bombButton = 13,
    canOfBallsButton = 14,
    freezeButton = 15,
    heartShopPromo = 16,
    freeGifts = 17,
    newAvatarAvailable = 18,
    dailyChallenge = 19,
    dynamicDifficulty = 20,
};

// The flag set of the lock flags, saved under the state key "GSUNLK".
class GameStateUnlocker {
  public:
    GameStateUnlocker() { loadState(); }

    void loadState() { stateFlags_ = GameStateFlags(std::string("GSUNLK")); }
    void saveState() { stateFlags_.save(); }
    bool itemIsUnlocked(GameStateLocks flag) const {
        return stateFlags_.flagIsSet(static_cast<int>(flag));
    }
    void unlockItem(GameStateLocks flag, bool isUnlocked) {
        stateFlags_.setFlag(static_cast<int>(flag), isUnlocked);
        saveState();
    }
    void lockAll() { stateFlags_.clear(0); }

  private:
    GameStateFlags stateFlags_{0};
};
