#pragma once

#include <memory>
#include <string_view>

#include "framework/core/lifecycle/i_bootable.h"
#include "framework/core/lifecycle/i_pauseable.h"
#include "framework/core/state/game_state_flags.h"
#include "framework/core/state/game_state_list.h"
#include "framework/core/util/singleton_behaviour.h"

// The segments a player can belong to; the value is the segment's bit in the flags.
enum class PlayerSegment { unknown = -1, menuBarBonusAd = 1, hasEverLoggedIntoFacebook = 2 };

// Facts about the player kept in the saved state under "segc" (the segment flags as one
// integer, then the boots, games started, games ended and free gifts awarded, joined by
// commas), and the boots on this device in the preference "bootCountOnDevice". A boot
// item that loads the saved form; saved again after every change and when the
// application leaves for the background.
class SegmentController : public SingletonBehaviour<SegmentController>,
                          public IPauseable,
                          public IBootable {
    ENGINE_COMPONENT(, SegmentController)

  public:
    SegmentController() = default;
    // A copy holds the counters, not the original's registrations.
    SegmentController(const SegmentController& other);
    SegmentController& operator=(const SegmentController&) = delete;

    std::unique_ptr<GameStateFlags> stateFlags;
    std::unique_ptr<GameStateList> stateList;
    int bootCount = 0;
    int gamesStarted = 0;
    int gamesEnded = 0;
    int gamesStartedThisSession = 0;
    int gamesEndedThisSession = 0;
    int freeGiftsAwarded = 0;

    void prepareForPause() override { saveState(); }
    void appDidReturnFromPause() override {}

    // Loads the saved form, registers for pauses and for "ResetSessionStats", completes
    // at once.
    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override {
        if (completion) completion();
    }
    bool shouldCallBootstrapDidComplete() override { return false; }

    // One more boot: counted in the saved state and on the device.
    static void appDidBoot();
    // The level arguments are not used.
    static void gameDidStart(int levelNumber, std::string_view levelID);
    static void gameDidEnd();
    static void freeGiftDidAward();
    // A segment without a bit of its own (unknown) is never set: false, and refused with
    // a warning.
    static bool isPlayerInSegment(PlayerSegment segment);
    static void setPlayerInSegment(PlayerSegment segment);

    void resetSessionStats();

  protected:
    void onDestroy() override;

  private:
    void loadState();
    void saveState();
};
