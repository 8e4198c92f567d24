/*
 * Keeps a player's lifetime counters and segment flags in one saved string and rewrites it
 * whenever a static entry point changes one of them. Booting must come first: it loads the string
 * and creates the list and flags objects, and until then saving does nothing and segment queries
 * answer false. The static entry points reach the object through the singleton and do nothing
 * without one. The session counters live in memory alone and go back to zero on a notification.
 */
#include "framework/core/time/segment_controller.h"

#include "engine/core/preferences.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/time/application_pause_controller.h"

namespace {
constexpr const char* kResetSessionStats = "ResetSessionStats";
}

// The copy has no list or flags, so it cannot save until it is bootstrapped itself; its session
// counters start at zero.
SegmentController::SegmentController(const SegmentController& other)
    : SingletonBehaviour<SegmentController>(other),
      IPauseable(other),
      IBootable(other),
      bootCount(other.bootCount),
      gamesStarted(other.gamesStarted),
      gamesEnded(other.gamesEnded),
      freeGiftsAwarded(other.freeGiftsAwarded) {}

void SegmentController::bootstrap(Completion completion) {
    loadState();
    ApplicationPauseController::registerForPauses(this);
    NotificationServer::instance().addObserver(gameObject(), kResetSessionStats,
                                               [this] { resetSessionStats(); });
    if (completion) completion();
}

void SegmentController::loadState() {
    // The reads go by position, so their order must match the pushes in saveState. A missing or
    // unreadable item counts as 0.
    stateList = std::make_unique<GameStateList>("segc");
    stateFlags = std::make_unique<GameStateFlags>(stateList->nextInt(0));
    bootCount = stateList->nextInt(0);
    gamesStarted = stateList->nextInt(0);
    gamesEnded = stateList->nextInt(0);
    freeGiftsAwarded = stateList->nextInt(0);
}

void SegmentController::saveState() {
    if (!stateList || !stateFlags) return;  // not booted: nothing was loaded to save
    stateList->reset();
    stateList->pushState(stateFlags->intValue());
    stateList->pushState(bootCount);
    stateList->pushState(gamesStarted);
    stateList->pushState(gamesEnded);
    stateList->pushState(freeGiftsAwarded);
    stateList->save();
}

// Must follow bootstrap: before it the raised count is not saved, and loadState then overwrites
// it.
void SegmentController::appDidBoot() {
    SegmentController* controller = instance();
    if (controller == nullptr) return;  // the missing singleton was logged
    ++controller->bootCount;
    controller->saveState();
    engine::Preferences::setInt("bootCountOnDevice",
                                engine::Preferences::getInt("bootCountOnDevice", 0) + 1);
}

void SegmentController::gameDidStart(int, std::string_view) {
    SegmentController* controller = instance();
    if (controller == nullptr) return;
    ++controller->gamesStarted;
    ++controller->gamesStartedThisSession;
    controller->saveState();
}

void SegmentController::gameDidEnd() {
    SegmentController* controller = instance();
    if (controller == nullptr) return;
    ++controller->gamesEnded;
    ++controller->gamesEndedThisSession;
    controller->saveState();
}

void SegmentController::freeGiftDidAward() {
    SegmentController* controller = instance();
    if (controller == nullptr) return;
    ++controller->freeGiftsAwarded;
    controller->saveState();
}

namespace {
bool hasBit(PlayerSegment segment) {
    // The unknown segment is -1 and falls outside the 32 bits that the saved integer offers.
    const int bit = static_cast<int>(segment);
    return bit >= 0 && bit < 32;
}
}  // namespace

bool SegmentController::isPlayerInSegment(PlayerSegment segment) {
    SegmentController* controller = instance();
    if (controller == nullptr || !controller->stateFlags || !hasBit(segment)) return false;
    return controller->stateFlags->flagIsSet(static_cast<int>(segment));
}

void SegmentController::setPlayerInSegment(PlayerSegment segment) {
    SegmentController* controller = instance();
    if (controller == nullptr || !controller->stateFlags) return;
    if (!hasBit(segment)) {
        ZDebug::LogWarning("[SegmentController] Segment " +
                           std::to_string(static_cast<int>(segment)) + " has no flag; not set");
        return;
    }
    controller->stateFlags->setFlag(static_cast<int>(segment), true);
    controller->saveState();
}

void SegmentController::resetSessionStats() {
    gamesStartedThisSession = 0;
    gamesEndedThisSession = 0;
}

// The observer captured this object, so it has to go before the object does.
void SegmentController::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kResetSessionStats);
}
