/*
 * Runs the press cycle of the option toggles: a press flips the setting, then both icons are
 * redrawn from a new read of it. The base class fixes that order, while each subclass says where
 * its setting is read and flipped. No button keeps its own copy of the setting, so the icons
 * follow whatever the owner of the setting answers.
 */
#include "framework/presentation/options/toggle_buttons.h"

#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/options/tactile_controller.h"
#include "framework/presentation/sound/sound_controller.h"

namespace {
constexpr const char* kPowerSavingKey = "ps";
}

void ToggleButton::buttonWasPressed() {
    toggle();
    updateDisplay();
}

void ToggleButton::updateDisplay() {
    engine::GameObject* on = onIcon();
    engine::GameObject* off = offIcon();
    // The setting is asked once per redraw, so both icons follow the same answer; either icon may
    // be unassigned.
    if (isOn()) {
        if (off != nullptr) off->setActive(false);
        if (on != nullptr) on->setActive(true);
    } else {
        if (off != nullptr) off->setActive(true);
        if (on != nullptr) on->setActive(false);
    }
}

bool MusicButton::isOn() const {
    return SoundController::isMusicOn();
}
void MusicButton::toggle() {
    SoundController::toggleMusic();
}
bool SoundButton::isOn() const {
    return SoundController::isSoundOn();
}
void SoundButton::toggle() {
    SoundController::toggleSound();
}
bool VibrateButton::isOn() const {
    return TactileController::isVibrateOn();
}
void VibrateButton::toggle() {
    TactileController::toggleVibrate();
}

bool PowerSavingButton::powerSavingIsOn() {
    return GameStateController::playerBoolForKey(kPowerSavingKey, false);
}

void PowerSavingButton::togglePowerSaving() {
    GameStateController::setPlayerBoolForKey(kPowerSavingKey, !powerSavingIsOn());
    // Must follow the store, because it reads the setting again rather than taking the new value.
    applyPowerSavingSetting();
}

void PowerSavingButton::applyPowerSavingSetting() {
    const bool saving = powerSavingIsOn();
    engine::Time::setVSyncCount(saving ? 2 : 1);
    engine::Time::setTargetFrameRate(saving ? 30 : 60);
}

bool ShakeButton::shakeSettingIsOn() {
    // An empty std::function throws when called, so each hook is tested before use.
    if (isShakeOn) return isShakeOn();
    return engine::Preferences::getInt(shakeKey, 1) == 1;
}

void ShakeButton::flipShakeSetting() {
    if (toggleShake) {
        toggleShake();
        // Returning here keeps the preference from being flipped as well when a hook owns the
        // setting.
        return;
    }
    engine::Preferences::setInt(shakeKey, engine::Preferences::getInt(shakeKey, 1) == 1 ? 0 : 1);
}

void ShakeButton::start() {
    // Only later enablings show the found availability: the first one came before this.
    shakeAvailable = activeShakeExists ? activeShakeExists() : false;
}

bool ShakeButton::isOn() const {
    // Without an active shake the button shows off, whatever is stored.
    return shakeAvailable && shakeSettingIsOn();
}

void ShakeButton::toggle() {
    // With no shake available a press leaves the stored setting alone; the base class still
    // redraws the icons.
    if (shakeAvailable) flipShakeSetting();
}
