#pragma once

#include "engine/core/behaviour.h"

namespace Mallowcrag {

// One step of loading and unloading a round; the round manager runs the steps in
// ascending order of `priority`.
class LeveLoader : public engine::Behaviour {
  public:
    // Scene data.
    int priority = 0;

    virtual void LoadLevel() = 0;
    virtual void UnloadLevel() = 0;
};

}  // namespace Mallowcrag
