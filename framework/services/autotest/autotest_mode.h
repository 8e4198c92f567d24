#pragma once

// What the autotest bot does: nothing, free play of the menus, a test script, or free play
// until a panel's mode changer hands over to the script.
enum class AutotestMode { none = 0, autoplay = 1, scripted = 2, scriptedAutoplay = 3 };

#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace autotest_clock {

// Unscaled seconds now: the bot's clock, which neither a time scale of 0 nor a scene load
// stops or restarts.
inline double now() {
    return engine::Time::unscaledTimeAsDouble();
}

// A routine wait until the unscaled clock reaches `at`; a millionth of a second of slack
// keeps waits that end on a frame boundary from slipping a frame to rounding.
inline engine::WaitUntil until(double at) {
    return engine::waitUntil([at] { return now() >= at - 1e-6; });
}

inline engine::WaitUntil forSeconds(double seconds) {
    return until(now() + seconds);
}

}  // namespace autotest_clock
