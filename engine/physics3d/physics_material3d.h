#pragma once

namespace engine {

// Surface of a 3D collider. Two touching colliders use the geometric mean of their
// frictions and the larger of their bouncinesses (the same rules as the 2D layer).
struct PhysicsMaterial3D {
    float friction = 0.6f;
    // 0: no bounce; 1: the speed along the normal is kept.
    float bounciness = 0.0f;
};

}  // namespace engine
