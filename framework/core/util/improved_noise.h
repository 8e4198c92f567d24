#pragma once

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

// Ken Perlin's improved gradient noise (2002): the reference permutation, the fade curve
// 6t^5 - 15t^4 + 10t^3, twelve edge gradients and trilinear blending. Values lie in
// about -1..1 and are 0 at every lattice point.
class ImprovedNoise {
  public:
    static double noise(double x, double y, double z);
    static float noisef(float x, float y, float z);
    // Three samples at offset coordinates, one per component.
    static engine::Vector3 noisev(float x, float y, float z);
    // A unit direction in the plane whose angle is one sample times a full turn.
    static engine::Vector2 noiseAngle(float x, float y, float z);
};
