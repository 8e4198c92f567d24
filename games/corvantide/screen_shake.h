#pragma once

#include "engine/math/vector3.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

// Shakes the local position of its object (a parent of the game camera): each jolt raises
// the intensity, weighted by how far from the ship it happened, and the intensity decays.
class ScreenShake : public SingletonBehaviour<ScreenShake> {
    ENGINE_COMPONENT(Corvantide, ScreenShake)

  public:
    float frequency = 20.0f;
    float damping = 1.0f;
    float xyHalfScaleDist = 1.0f;
    float zHalfScaleDist = 1.0f;
    engine::Vector3 amplitudeScale = engine::Vector3::one;
    float currIntensity = 0.0f;
    float lastJoltTime = -1000.0f;
    engine::Vector3 nextTarget;
    engine::Vector3 velocity;

    void Shake(float intensity, const engine::Vector3& source);

  protected:
    void update() override;
};

}  // namespace Corvantide
