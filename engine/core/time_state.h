#pragma once

// Internal: the clocks behind engine::Time, advanced by the frame loop.

#include <chrono>
#include <cstdint>

namespace engine::detail {

struct TimeState {
    double delta = 0.0;
    double unscaledDelta = 0.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double levelLoadTime = 0.0;
    double fixedDelta = 0.02;
    double fixedTime = 0.0;
    double timeScale = 1.0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    bool measured = false;
    int targetFrameRate = -1;
    int vSyncCount = 0;
    std::chrono::steady_clock::time_point startedAt{};  // set by Time::reset()
};

// Constant-initialised, so reading it needs no guard.
extern TimeState timeStateInstance;
inline TimeState& timeState() {
    return timeStateInstance;
}

}  // namespace engine::detail
