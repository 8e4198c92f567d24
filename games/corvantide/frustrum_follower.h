#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/physics3d/physics.h"
#include "engine/physics3d/ray.h"
#include "engine/render/camera.h"

namespace Corvantide {

// Pins its object to where the camera's ray through a viewport point (default the
// top-right corner) meets the colliders of the given layers, up to 1000 units away.
// It repositions on the next frame after the camera moved or a game began; without a hit
// the object stays. Its own mesh renderer, if any, is switched off: it marks a place.
class FrustrumFollower : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, FrustrumFollower)

  public:
    engine::Vector2 viewportPosition{1.0f, 1.0f};
    engine::Ref<engine::Camera> playerCamera;
    std::uint32_t playerInputMask = engine::LayerMask::kDefaultRaycastLayers;
    engine::Ray raycastRay;
    engine::RaycastHit theHit;

    void updateFrustrumPosition();
    void setFrustrumPosition();

  protected:
    void start() override;
};

// Pins its object to where the camera's ray through a viewport point meets the plane of
// the view at `distance` in front of the camera.
class FrustrumFollowerAtADistance : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, FrustrumFollowerAtADistance)

  public:
    engine::Vector2 viewportPosition{1.0f, 1.0f};
    engine::Ref<engine::Camera> theCamera;
    float distance = 10.0f;
    engine::Ray raycastRay;

    void updateFrustrumPosition();
    void setFrustrumPosition();

  protected:
    void onEnable() override;
    void start() override;
};

}  // namespace Corvantide
