#pragma once

#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// The shared random generator (xoshiro128**, seeded through splitmix32), so a seed gives
// the same sequence on every compiler and standard library. Seeded from the system at
// first use unless seed() is called. Main thread only.
class Random {
  public:
    static void seed(std::uint32_t seed);

    // Integer in [lo, hi); lo when hi <= lo.
    static int range(int lo, int hi);
    // Float between a and b, both ends included (a and b may come in either order).
    static float range(float a, float b);
    // Float in [0, 1], both ends included.
    static float value();

    // Uniform point of the unit disc (boundary included).
    static Vector2 insideUnitCircle();
    // Uniform direction: a point on the unit sphere.
    static Vector3 onUnitSphere();
    // Uniform point of the unit ball (boundary included).
    static Vector3 insideUnitSphere();

    // Next raw 32 bits of the sequence.
    static std::uint32_t nextUInt();
};

}  // namespace engine
