#pragma once

#include "engine/core/behaviour.h"

// Tries the configuration scripts without the boot chains: when it starts it registers the
// shared commands and runs the script "bootstrap" whole, in that one call.
class CommandTester : public engine::Behaviour {
    ENGINE_COMPONENT(, CommandTester)

  protected:
    void start() override;
};
