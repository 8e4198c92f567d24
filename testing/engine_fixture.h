/*
 * Gives each test an EngineHarness of its own and forwards short calls to it. The harness exists
 * only between SetUp and TearDown, so a derived fixture that overrides them calls the base first
 * in SetUp and last in TearDown. Objects from createObject belong to the engine and must not be
 * used after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "testing/engine_harness.h"

// GoogleTest fixture over EngineHarness:
//   class MyTest : public EngineFixture {};
//   TEST_F(MyTest, X) { auto* o = createObject("o"); ...; runFrames(3); }
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override { harness_ = std::make_unique<EngineHarness>(); }
    // Ends the engine while the members of derived fixtures, which its callbacks may refer to, are
    // still alive.
    void TearDown() override { harness_.reset(); }

    EngineHarness& harness() { return *harness_; }
    engine::Engine& engine() { return harness_->engine(); }
    engine::SceneManager& scenes() { return harness_->scenes(); }
    engine::Scene& scene() { return harness_->scene(); }
    engine::GameObject* createObject(std::string name, engine::GameObject* parent = nullptr) {
        return harness_->createObject(std::move(name), parent);
    }
    void runFrames(int n) { harness_->runFrames(n); }
    bool runUntil(const std::function<bool()>& predicate, int maxFrames = 600) {
        return harness_->runUntil(predicate, maxFrames);
    }
    std::int64_t frame() const { return harness_->frame(); }

  private:
    std::unique_ptr<EngineHarness> harness_;
};
