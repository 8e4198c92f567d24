#pragma once

#include "engine/math/vector2.h"

namespace Corvantide {

// Anything that has a cylinder point (edge point, depth).
class ITunnelEntity {
  public:
    virtual ~ITunnelEntity() = default;
    virtual engine::Vector2 cylinderPosition() const = 0;
};

}  // namespace Corvantide
