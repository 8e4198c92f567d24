#pragma once

#include "testing/engine_fixture.h"

// Brings the process-wide state of the framework back to a fresh start, as at the start
// of a new process: the environment store and its caches, the log level and format, the
// notification bus, the shared command dispatcher (registry and queues), the boot's and
// network time's class state, the class flags of analytics, internet reachability and the
// game state, and the platform services a test may have installed (remote settings,
// analytics). Singleton caches need no reset: they are weak handles that read as none
// once their objects are gone.
void resetFrameworkState();

// EngineFixture with the framework state reset before and after each test:
//   class MyTest : public FrameworkFixture {};
class FrameworkFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetFrameworkState();
    }
    void TearDown() override {
        resetFrameworkState();
        EngineFixture::TearDown();
    }
};
