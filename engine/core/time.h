#pragma once

#include <cstdint>

namespace engine {

// The engine's clocks, advanced once at the start of every frame. All values are those
// of the current frame; during fixedUpdate() deltaTime() and time() answer the fixed
// step and the fixed clock. Clocks are kept in double; float getters are there for code
// that works in floats.
class Time {
  public:
    // Scaled step of this frame: unscaledDeltaTime() × timeScale().
    static float deltaTime();
    static double deltaTimeAsDouble();
    // The step of this frame: fixed in headless runs, measured otherwise.
    static float unscaledDeltaTime();
    static double unscaledDeltaTimeAsDouble();
    // Game clock: sum of scaled steps, this frame's included.
    static float time();
    static double timeAsDouble();
    // Sum of unscaled steps, this frame's included.
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    // Real time since the engine started; the unscaled clock in fixed-step runs, so
    // that tests stay deterministic.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Game clock since the last scene finished loading.
    static float timeSinceLevelLoad();
    // Frames begun so far: 1 during the first frame, 0 before it.
    static std::int64_t frameCount();

    // Multiplies every later frame's step; 0 stops game time (no fixed steps, scaled
    // waits stand still). Negative values are refused with an error.
    static float timeScale();
    static void setTimeScale(float scale);

    // Length of a fixed step (default 0.02 s); fixed steps run as many times per frame
    // as the scaled clock asks.
    static float fixedDeltaTime();
    static void setFixedDeltaTime(double seconds);
    static double fixedTimeAsDouble();
    static bool inFixedTimeStep();

    // Frame pacing of real-time runs (Engine::framePeriod()): frames per second to aim at
    // (-1: the default, 60) and display refreshes per frame (0: no vertical sync; 1 to 4
    // wins over the target frame rate).
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static int vSyncCount();
    static void setVSyncCount(int count);

  private:
    friend class Runtime;
    friend class Engine;
    static void reset();
};

}  // namespace engine
