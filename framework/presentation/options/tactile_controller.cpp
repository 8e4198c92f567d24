/*
 * Keeps a vibration on/off setting in the preference store and logs a vibration only when the
 * device flag and the setting both allow it.
 */
#include "framework/presentation/options/tactile_controller.h"

#include "engine/core/preferences.h"
#include "framework/core/log/zdebug.h"

bool TactileController::isVibrateOn() {
    return engine::Preferences::getInt(vibrateKey, 1) == 1;
}

void TactileController::toggleVibrate() {
    // A missing key reads as 1, so the first toggle stores 0.
    engine::Preferences::setInt(vibrateKey,
                                engine::Preferences::getInt(vibrateKey, 1) == 1 ? 0 : 1);
}

void TactileController::vibrate() {
    if (!deviceSupportsVibration() || !isVibrateOn()) return;
    ZDebug::Log(
        "[TactileController] vibrate (local stand-in: this desktop has no vibration motor)");
}
