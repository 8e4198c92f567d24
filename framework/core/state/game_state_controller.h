#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/routine.h"
#include "framework/core/lifecycle/i_bootable.h"
#include "framework/core/state/game_state_unlocker.h"
#include "framework/core/storage/persistent_storage.h"
#include "framework/core/util/singleton_behaviour.h"

// Owner of the player's saved state for the whole process: a boot item that loads the
// save store, an autosave that checks every saveInterval seconds of game time, and the
// typed accessors through which everything reads and writes saved values.
//
// Storage forms: ints as decimal text, floats and doubles in the invariant general form
// (7 and 15 significant digits), booleans "yes"/"no", dates in the invariant general
// form ("MM/dd/yyyy HH:mm:ss", universal time). A missing key reads as the caller's
// default; a present number that does not read gives 0.
class GameStateController : public SingletonBehaviour<GameStateController>, public IBootable {
    ENGINE_COMPONENT(, GameStateController)

  public:
    // Scene data: seconds of game time between autosave checks.
    float saveInterval = 0.5f;
    // Seconds of game time between autosave checks while saves cannot be written.
    float saveRetryInterval = 10.0f;
    static inline bool gameIsPaused = false;
    static inline float gameSpeed = 1.0f;

    GameStateController() = default;
    GameStateController(const GameStateController& other);
    ~GameStateController() override;

    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;
    bool shouldCallBootstrapDidComplete() override { return true; }

    static void save();
    void saveState();
    // The flag has no effect; the pause controller passes true.
    void saveState(bool saveCloud);
    // Whether the last save of this process could not be written (so changes are only in
    // memory); the application's exit status on quit says so.
    static bool lastSaveFailed() { return lastSaveFailed_; }
    bool dumpState(const std::string& file);
    // Base64 of the unscrambled save text.
    std::string base64State() const;
    std::vector<std::string> allStateKeys() const;
    void deleteAll();
    // The store; none before boot.
    PersistentStorage* stateHolder() const { return stateHolder_.get(); }

    static std::string playerStringForKey(std::string_view theKey, std::string_view defaultString);
    static int playerIntForKey(std::string_view theKey, int defaultValue);
    static float playerFloatForKey(std::string_view theKey, float defaultValue);
    static double playerDoubleForKey(std::string_view theKey, double defaultDouble);
    static bool playerBoolForKey(std::string_view theKey, bool defaultValue);
    // A text that does not parse gives TimeController::timeNow (with a warning), a missing
    // key the default (with a warning).
    static engine::DateTime playerDateTimeForKey(std::string_view theKey,
                                                 const engine::DateTime& defaultTime);
    // A missing key also gives TimeController::timeNow.
    static engine::DateTime playerDateTimeForKey(std::string_view theKey);
    static bool playerKeyExists(std::string_view theKey);
    static void removePlayerKey(std::string_view theKey);

    static void setPlayerStringForKey(std::string_view theKey, std::string_view theValue);
    static void setPlayerIntForKey(std::string_view theKey, int theValue);
    static int incrementPlayerIntForKey(std::string_view theKey, int incrementAmount);
    static void setPlayerFloatForKey(std::string_view theKey, float theValue);
    static void setPlayerBoolForKey(std::string_view theKey, bool theValue);
    static void setPlayerDoubleForKey(std::string_view theKey, double theDouble);
    static void setPlayerDateTimeForKey(std::string_view theKey, const engine::DateTime& theDate);

    static bool unlocksAreAvailable();
    static bool itemIsUnlocked(GameStateLocks lockFlag);
    static bool itemIsLocked(GameStateLocks lockFlag) { return !itemIsUnlocked(lockFlag); }
    static void unlockItem(GameStateLocks lockFlag);
    static void lockItem(GameStateLocks lockFlag);
    static void lockAll();

    // A new version-4 GUID: 32 lower-case hexadecimal digits in groups 8-4-4-4-12.
    static std::string newGuid();

  protected:
    void update() override;

  private:
    static PersistentStorage* store();
    static PersistentStorage* storeForWrite(std::string_view theKey);
    static void set(std::string_view theKey, std::string_view text);
    engine::Routine autosave();
    void writeState();
    static inline bool lastSaveFailed_ = false;

    std::unique_ptr<PersistentStorage> stateHolder_;
    std::unique_ptr<GameStateUnlocker> unlocker_;
};
