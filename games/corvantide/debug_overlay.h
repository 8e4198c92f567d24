#pragma once

#include "engine/core/behaviour.h"

namespace Corvantide {

// With the application's debug lines on (--debug-draw): a ring of arrows around the ship's
// collider pointing out, a cross on every live enemy and the tube's axis. Nothing when off.
class DebugOverlay : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, DebugOverlay)

  protected:
    void lateUpdate() override;
};

}  // namespace Corvantide
