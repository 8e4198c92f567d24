#pragma once

#include "framework/core/util/singleton_behaviour.h"

// The player's vibration setting: the preference "QXV_vibrate_is_on", 1 on, anything else
// off, missing on. Both statics work on the preference store alone, with or without a
// TactileController in the scene.
class TactileController : public SingletonBehaviour<TactileController> {
    ENGINE_COMPONENT(, TactileController)

  public:
    static constexpr const char* vibrateKey = "QXV_vibrate_is_on";

    static bool isVibrateOn();
    static void toggleVibrate();

    // The device's vibration. This desktop has no motor: the stand-in says it is local
    // and logs each vibration; `deviceVibrates` (default true) sets what it reports.
    static inline bool deviceVibrates = true;
    static bool deviceSupportsVibration() { return deviceVibrates; }
    // Vibrates once when the device can and the player has vibration on.
    static void vibrate();
};
