#pragma once

#include "engine/core/behaviour.h"
#include "framework/core/log/zdebug.h"

// Chooses the running game's log level when the component is created (awake).
class SetZDebug : public engine::Behaviour {
    ENGINE_COMPONENT(, SetZDebug)

  public:
    SetZDebug() = default;
    explicit SetZDebug(ZDebug::LogLevel buildTimeLevel) : buildTimeLogLevel(buildTimeLevel) {}

    // The level inside the editor; kept as scene data, unused by the running game.
    ZDebug::LogLevel editorLogLevel = ZDebug::LogLevel::All;
    // The level the running game logs at (scene data).
    ZDebug::LogLevel buildTimeLogLevel = ZDebug::LogLevel::None;

  protected:
    void awake() override { ZDebug::SetLogLevel(buildTimeLogLevel); }
};
