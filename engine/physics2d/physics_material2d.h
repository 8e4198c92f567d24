#pragma once

namespace engine {

// Surface of a 2D collider. Two touching colliders use the geometric mean of their
// frictions and the larger of their bouncinesses.
struct PhysicsMaterial2D {
    float friction = 0.4f;
    // 0: no bounce; 1: the speed along the normal is kept.
    float bounciness = 0.0f;
};

}  // namespace engine
