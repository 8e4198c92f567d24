/*
 * Loads the player's state at boot, writes it back when it has changed and gives typed static
 * access to it. Boot creates the store, loads it, starts the autosave and makes the unlocker
 * before it reports completion. Setters turn their value into text and pass it to set(), which
 * logs an error when there is no store, while readers then give a fallback. Explicit saves and the
 * autosave both end in writeState(), whose result decides how long the autosave waits next.
 */
#include "framework/core/state/game_state_controller.h"

#include <algorithm>
#include <random>

#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/preferences.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/storage/base64.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/animation/animation_helper.h"

// The store and the unlocker have a single owner and are not copied, so a copy has neither until
// its own bootstrap runs.
GameStateController::GameStateController(const GameStateController& other)
    : SingletonBehaviour<GameStateController>(other),
      IBootable(other),
      saveInterval(other.saveInterval) {}

GameStateController::~GameStateController() = default;

// --- boot

void GameStateController::bootstrap(Completion completion) {
    stateHolder_ = PersistentStorage::storageFromSaveFile();
    // The callback keeps a plain this, so the controller has to live until the load reports. It is
    // mutable so that the completion can be moved on into the next lambda.
    stateHolder_->loadFromDisk([this, completion = std::move(completion)](bool verified) mutable {
        if (!verified) {
            // No verified state: everything kept beside it starts again too.
            engine::Preferences::deleteAll();
            engine::Preferences::save();
            const auto& bad = stateHolder_->lastLoadBadFiles();
            // A first run also arrives here unverified and clears the preferences, but it has no
            // bad files, so nothing is logged.
            if (!bad.empty()) {
                std::string list;
                for (const auto& b : bad) list += (list.empty() ? "" : ", ") + b;
                ZDebug::LogWarning("[GameStateController] No save file could be read (" + list +
                                   "): the saved state and the preference store "
                                   "(preferences.json) were reset");
            }
        }
        // This comes after the load so that a loaded identifier is kept. A new one marks the state
        // changed, which makes the first autosave check write a file even if nothing else was set.
        if (!stateHolder_->hasKey("cgid")) stateHolder_->setString("cgid", newGuid());
        // Started only now, so that the autosave cannot write a state that is still being loaded.
        startRoutine(autosave());
        unlocker_ = std::make_unique<GameStateUnlocker>();
        // The completion runs on the next frame and not inside the store's load callback.
        AnimationHelper::playOnNextFrame(this, [completion = std::move(completion)] {
            if (completion) completion();
        });
    });
}

void GameStateController::bootstrapDidComplete(Completion completion) {
    if (completion) completion();
}

engine::Routine GameStateController::autosave() {
    // Read once, so a later change of saveInterval does not reach a routine that is already
    // running.
    const double interval = saveInterval;
    for (;;) {
        // After a failed write the longer of the two intervals applies: with 0.5 and 10 the next
        // check comes after 10 seconds, and a saveInterval of 30 would stay 30. The choice is made
        // when the wait begins, so an explicit save that succeeds meanwhile does not shorten it.
        co_await engine::waitSeconds(lastSaveFailed_ ? std::max<double>(interval, saveRetryInterval)
                                                     : interval);
        if (stateHolder_ && stateHolder_->stateHasChanged()) {
            // Posted before the write, so that values set by an observer still go into this save.
            // The second notice follows whether or not the write worked; lastSaveFailed() tells
            // which. Saves made through saveState() post neither.
            NotificationServer::instance().postNotification("GameStateWillSave");
            writeState();
            NotificationServer::instance().postNotification("GameStateDidSave");
        }
    }
}

void GameStateController::update() {
    if (stateHolder_) stateHolder_->saveLocationTick();
}

std::string GameStateController::newGuid() {
    static std::random_device device;
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t r = device();
        // Each 32-bit draw fills four bytes, lowest byte first, so four draws make the sixteen.
        for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // The low four bits stay random and the high four become 4: 0xA7 turns into 0x47, and the
    // third group starts with the digit 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10 and six stay random: 0xF5 turns into 0xB5, so the fourth group
    // starts with 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Each byte gives two digits, so these breaks fall after digits 8, 12, 16 and 20.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 15]);
    }
    return out;
}

// --- saving

void GameStateController::save() {
    if (auto* controller = instance()) controller->saveState();
}

void GameStateController::saveState() {
    writeState();
}

void GameStateController::writeState() {
    // Without a store there is nothing to write, and lastSaveFailed_ keeps its earlier value.
    if (!stateHolder_) return;
    stateHolder_->save();
    // A write that fails leaves the state marked changed.
    lastSaveFailed_ = stateHolder_->stateHasChanged();
}

void GameStateController::saveState(bool) {
    saveState();
}

bool GameStateController::dumpState(const std::string& file) {
    return stateHolder_ && stateHolder_->saveToFile(file);
}

std::string GameStateController::base64State() const {
    return stateHolder_ ? Base64::encode(stateHolder_->storeAsString()) : std::string();
}

std::vector<std::string> GameStateController::allStateKeys() const {
    return stateHolder_ ? stateHolder_->allKeys() : std::vector<std::string>{};
}

void GameStateController::deleteAll() {
    // The identifier goes too. Only bootstrap makes a new one, so the state has none until the
    // next boot.
    if (stateHolder_) stateHolder_->deleteAll();
}

// --- typed accessors

PersistentStorage* GameStateController::store() {
    // Null both when there is no controller and when its bootstrap has not yet made the store, so
    // each caller has to test the result.
    auto* controller = instance();
    return controller ? controller->stateHolder_.get() : nullptr;
}

PersistentStorage* GameStateController::storeForWrite(std::string_view theKey) {
    PersistentStorage* s = store();
    // The value is about to be lost, so the key is logged here, while store() itself stays silent.
    if (!s) {
        ZDebug::LogError("[GameStateController] The state has not loaded yet; not storing " +
                         std::string(theKey));
    }
    return s;
}

void GameStateController::set(std::string_view theKey, std::string_view text) {
    if (PersistentStorage* s = storeForWrite(theKey)) s->setString(theKey, text);
}

std::string GameStateController::playerStringForKey(std::string_view theKey,
                                                    std::string_view defaultString) {
    PersistentStorage* s = store();
    return s ? s->stringForKey(theKey, defaultString) : std::string(defaultString);
}

int GameStateController::playerIntForKey(std::string_view theKey, int defaultValue) {
    PersistentStorage* s = store();
    return s ? s->intForKey(theKey, defaultValue) : defaultValue;
}

float GameStateController::playerFloatForKey(std::string_view theKey, float defaultValue) {
    PersistentStorage* s = store();
    return s ? s->floatForKey(theKey, defaultValue) : defaultValue;
}

double GameStateController::playerDoubleForKey(std::string_view theKey, double defaultDouble) {
    PersistentStorage* s = store();
    // The optional form tells a missing key from a key with an empty text. Only the missing key
    // gives the caller's default.
    const auto text = s ? s->stringForKey(theKey) : std::nullopt;
    return text ? MathExtensions::parseDouble(*text, 0.0) : defaultDouble;
}

bool GameStateController::playerBoolForKey(std::string_view theKey, bool defaultValue) {
    PersistentStorage* s = store();
    const auto text = s ? s->stringForKey(theKey) : std::nullopt;
    return text ? MathExtensions::parseBool(*text, false) : defaultValue;
}

engine::DateTime GameStateController::playerDateTimeForKey(std::string_view theKey,
                                                           const engine::DateTime& defaultTime) {
    PersistentStorage* s = store();
    const auto text = s ? s->stringForKey(theKey) : std::nullopt;
    if (!text) {
        ZDebug::LogWarning("[GameStateController] Could not find state for key, return default: " +
                           defaultTime.toString() + " " + std::string(theKey));
        return defaultTime;
    }
    // The stored text names no time zone, so the parsed value is marked as universal time.
    if (auto parsed = engine::DateTime::parse(*text))
        return parsed->withKind(engine::DateTimeKind::Utc);
    ZDebug::LogWarning("[GameStateController] Could not parse Time format: " + *text);
    return CloudTime::nowOrDeviceTime();
}

engine::DateTime GameStateController::playerDateTimeForKey(std::string_view theKey) {
    PersistentStorage* s = store();
    const auto text = s ? s->stringForKey(theKey) : std::nullopt;
    if (!text) {
        ZDebug::LogWarning(
            "[GameStateController] Could not find state for key, return cloudtime: " +
            std::string(" ") + std::string(theKey));
        // The time logged comes from utcTime() and the one returned from nowOrDeviceTime(), so the
        // two need not agree.
        ZDebug::LogWarning(
            "[GameStateController] Could not find state for key, return cloudtime: " +
            CloudTime::utcTime().toString());
        return CloudTime::nowOrDeviceTime();
    }
    if (auto parsed = engine::DateTime::parse(*text))
        return parsed->withKind(engine::DateTimeKind::Utc);
    ZDebug::LogWarning("[GameStateController] Could not parse Time format: " + *text);
    return CloudTime::nowOrDeviceTime();
}

bool GameStateController::playerKeyExists(std::string_view theKey) {
    PersistentStorage* s = store();
    return s && s->hasKey(theKey);
}

void GameStateController::removePlayerKey(std::string_view theKey) {
    if (PersistentStorage* s = store()) s->removeKey(theKey);
}

void GameStateController::setPlayerStringForKey(std::string_view theKey,
                                                std::string_view theValue) {
    // Outside play the value is dropped silently, before set() could report a missing store.
    if (engine::Application::isPlaying()) set(theKey, theValue);
}

void GameStateController::setPlayerIntForKey(std::string_view theKey, int theValue) {
    if (engine::Application::isPlaying()) set(theKey, std::to_string(theValue));
}

int GameStateController::incrementPlayerIntForKey(std::string_view theKey, int incrementAmount) {
    // A missing key counts as 0. The sum is returned even when the write is refused, so before
    // boot an increment of 5 gives 5 each time. The sum has to fit an int.
    const int sum = playerIntForKey(theKey, 0) + incrementAmount;
    setPlayerIntForKey(theKey, sum);
    return sum;
}

void GameStateController::setPlayerFloatForKey(std::string_view theKey, float theValue) {
    if (engine::Application::isPlaying()) set(theKey, engine::format::generalFloat(theValue));
}

void GameStateController::setPlayerBoolForKey(std::string_view theKey, bool theValue) {
    if (engine::Application::isPlaying()) set(theKey, theValue ? "yes" : "no");
}

// Fifteen digits do not hold every double exactly: 0.1 + 0.2 is stored as 0.3, so a value read
// back can differ slightly from the one set.
void GameStateController::setPlayerDoubleForKey(std::string_view theKey, double theDouble) {
    set(theKey, engine::format::general(theDouble, 15));
}

// The date is written as it stands, with no conversion, and is read back as universal time, so
// callers have to pass universal time.
void GameStateController::setPlayerDateTimeForKey(std::string_view theKey,
                                                  const engine::DateTime& theDate) {
    set(theKey, theDate.toString());
}

// --- lock flags

bool GameStateController::unlocksAreAvailable() {
    auto* controller = instance();
    return controller && controller->unlocker_;
}

bool GameStateController::itemIsUnlocked(GameStateLocks lockFlag) {
    auto* controller = instance();
    // With no unlocker the answer is false, so itemIsLocked() says true for every item before
    // boot.
    return controller && controller->unlocker_ && controller->unlocker_->itemIsUnlocked(lockFlag);
}

void GameStateController::unlockItem(GameStateLocks lockFlag) {
    auto* controller = instance();
    // Before boot the request is dropped without a log, and nothing repeats it later.
    if (controller && controller->unlocker_) controller->unlocker_->unlockItem(lockFlag, true);
}

void GameStateController::lockItem(GameStateLocks lockFlag) {
    auto* controller = instance();
    if (controller && controller->unlocker_) controller->unlocker_->unlockItem(lockFlag, false);
}

void GameStateController::lockAll() {
    auto* controller = instance();
    if (controller && controller->unlocker_) controller->unlocker_->lockAll();
}
