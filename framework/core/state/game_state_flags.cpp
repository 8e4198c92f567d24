/*
 * Keeps up to 32 on/off flags in one integer and, when the set has a key, copies that integer into
 * the game state. setFlag and clear change the integer and then go through save, which does
 * nothing for a set built from a raw value.
 */
#include "framework/core/state/game_state_flags.h"

#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"

GameStateFlags::GameStateFlags(int rawValue) : flagInt_(rawValue) {}

// stateKey_ is declared before flagInt_, so the moved key is already in place when the integer is
// read under it.
GameStateFlags::GameStateFlags(std::string key)
    : stateKey_(std::move(key)), flagInt_(GameStateController::playerIntForKey(*stateKey_, 0)) {}

std::int32_t GameStateFlags::mask(int index) {
    // The shift is unsigned so that index 31 can reach the top bit; flagIsSet and setFlag check
    // the range before calling.
    return static_cast<std::int32_t>(std::uint32_t{1} << static_cast<unsigned>(index));
}

bool GameStateFlags::flagIsSet(int indexNumber) const {
    if (indexNumber < 0 || indexNumber >= maskCount) return false;
    return (flagInt_ & mask(indexNumber)) != 0;
}

void GameStateFlags::setFlag(int indexNumber, bool stateValue) {
    if (indexNumber < 0 || indexNumber >= maskCount) {
        ZDebug::LogError("[GameStateFlags] setFlag - flag " + std::to_string(indexNumber) +
                         " is outside 0 to 31");
        return;
    }
    if (stateValue)
        flagInt_ |= mask(indexNumber);
    else
        flagInt_ &= ~mask(indexNumber);
    save();
}

void GameStateFlags::clear(int value) {
    flagInt_ = value;
    save();
}

void GameStateFlags::save() {
    if (stateKey_) GameStateController::setPlayerIntForKey(*stateKey_, flagInt_);
}

// The flags stay in memory, so a later save writes the key again.
void GameStateFlags::removeFromState() {
    if (stateKey_) GameStateController::removePlayerKey(*stateKey_);
}
