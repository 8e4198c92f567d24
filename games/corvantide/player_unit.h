#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/corvantide/tunnel_entity.h"

namespace Corvantide {

// The player ship's place on the rim: where it is and the edge point it is heading for.
// The steering, the gun and the hits belong to the ship's own behaviour, which sets these.
class PlayerUnit : public SingletonBehaviour<PlayerUnit>, public ITunnelEntity {
    ENGINE_COMPONENT(Corvantide, PlayerUnit)

  public:
    float currEdgePoint = 0.0f;
    float destEdgePoint = 0.0f;

    engine::Vector2 cylinderPosition() const override {
        return engine::Vector2(currEdgePoint, 0.0f);
    }
    // The ship's edge point, 0 when there is no ship.
    static float currentEdgePoint();
    static float destinationEdgePoint();
};

}  // namespace Corvantide
