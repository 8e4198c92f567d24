/*
 * Answers time queries from one shared TimeState and validates changes to its settings. The
 * getters hold no state of their own: during a fixed step some of them switch to the fixed clock,
 * while others keep reading the frame's values. Nothing here locks or advances the clocks.
 */
#include "engine/core/time.h"

#include <chrono>

#include "engine/core/console.h"
#include "engine/core/time_state.h"

namespace engine {

namespace detail {
// constinit makes the compiler reject any initialiser that would have to run at startup, so static
// initialisers in other files can already read the clocks.
constinit TimeState timeStateInstance{};
}  // namespace detail

namespace {
detail::TimeState& S() {
    return detail::timeState();
}
}  // namespace

float Time::deltaTime() {
    return static_cast<float>(deltaTimeAsDouble());
}
double Time::deltaTimeAsDouble() {
    return S().inFixedStep ? S().fixedDelta : S().delta;
}
float Time::unscaledDeltaTime() {
    // The unscaled step also becomes the fixed step here, although unscaledTime() does not switch
    // clocks.
    return static_cast<float>(S().inFixedStep ? S().fixedDelta : S().unscaledDelta);
}
double Time::unscaledDeltaTimeAsDouble() {
    return S().inFixedStep ? S().fixedDelta : S().unscaledDelta;
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    return S().inFixedStep ? S().fixedTime : S().time;
}
float Time::unscaledTime() {
    return static_cast<float>(S().unscaledTime);
}
double Time::unscaledTimeAsDouble() {
    return S().unscaledTime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
double Time::realtimeSinceStartupAsDouble() {
    const detail::TimeState& s = S();
    if (!s.measured) return s.unscaledTime;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.startedAt).count();
}
float Time::timeSinceLevelLoad() {
    // Uses the frame's game clock even during a fixed step, so it can differ from time() minus the
    // load time there.
    return static_cast<float>(S().time - S().levelLoadTime);
}
std::int64_t Time::frameCount() {
    return S().frameCount;
}

float Time::timeScale() {
    return static_cast<float>(S().timeScale);
}
void Time::setTimeScale(float scale) {
    // Written as a negated comparison so that NaN is refused too; scale < 0 would let it through.
    if (!(scale >= 0.0f)) {
        Console::error("[Time] timeScale must be zero or positive; ignored");
        return;
    }
    S().timeScale = scale;
}

float Time::fixedDeltaTime() {
    return static_cast<float>(S().fixedDelta);
}
void Time::setFixedDeltaTime(double seconds) {
    // Zero is refused here, unlike for the time scale, and NaN fails the comparison as well.
    if (!(seconds > 0.0)) {
        Console::error("[Time] fixedDeltaTime must be positive; ignored");
        return;
    }
    S().fixedDelta = seconds;
}
double Time::fixedTimeAsDouble() {
    return S().fixedTime;
}
bool Time::inFixedTimeStep() {
    return S().inFixedStep;
}

int Time::targetFrameRate() {
    return S().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
    // Zero and all negative values are stored as -1, the default.
    S().targetFrameRate = fps <= 0 ? -1 : fps;
}
int Time::vSyncCount() {
    return S().vSyncCount;
}
void Time::setVSyncCount(int count) {
    // Out-of-range counts are clamped without an error: -1 becomes 0 and 7 becomes 4.
    S().vSyncCount = count < 0 ? 0 : (count > 4 ? 4 : count);
}

void Time::reset() {
    // Puts the time scale, fixed step and pacing settings back to their defaults along with the
    // clocks. The start time has to be set afterwards, or this assignment would overwrite it.
    S() = detail::TimeState{};
    S().startedAt = std::chrono::steady_clock::now();
}

}  // namespace engine
