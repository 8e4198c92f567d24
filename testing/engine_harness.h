#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

// A fresh engine for one test (or benchmark): every process-wide engine state reset,
// an empty loaded scene "TestScene" made active, a fixed frame step, the UTC clock and
// the time zone injected (the clock moves on by each frame's unscaled step), the shared
// random source seeded, and the data and documents folders in a new temporary folder
// that is removed afterwards.
class EngineHarness {
  public:
    static constexpr double kDefaultStep = 1.0 / 60.0;
    static constexpr std::uint32_t kDefaultSeed = 12345;
    // 2024-01-15 12:00:00 UTC, time zone UTC.
    static engine::DateTime defaultUtcNow();

    explicit EngineHarness(double step = kDefaultStep);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::SceneManager& scenes() { return engine_->sceneManager(); }
    engine::Scene& scene() { return *scene_; }

    // A new active object in the test scene, or under parent.
    engine::GameObject* createObject(std::string name, engine::GameObject* parent = nullptr);

    // Steps n frames.
    void runFrames(int n);
    // Steps frames until the predicate holds; false if it did not within maxFrames.
    bool runUntil(const std::function<bool()>& predicate, int maxFrames = 600);
    // Frames begun so far.
    std::int64_t frame() const { return engine::Time::frameCount(); }

    void setStep(double seconds);
    void setUtcNow(const engine::DateTime& utc);
    void setTimeZoneOffsetMinutes(int minutes);
    // Whether each frame moves the injected UTC clock on by its unscaled step (default on).
    void setClockFollowsFrames(bool follow) { clockFollowsFrames_ = follow; }
    void seedRandom(std::uint32_t seed);

    const std::string& dataFolder() const { return dataFolder_; }

  private:
    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
    std::string tempRoot_;
    std::string dataFolder_;
    bool clockFollowsFrames_ = true;
};
