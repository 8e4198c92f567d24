#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/layer_mask.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

class Camera;
class GameObject;

// Lets the event system's pointers reach 3D colliders: on an object with a Camera (the
// event camera), it casts the camera's ray through a pointer's screen point with
// Physics::raycast against `eventMask` when no interface element is hit there. The
// collider's object is then the raycast target, and pointer enter, exit, down, up, click
// and drag events go to its handlers as to an interface element's.
class PhysicsRaycaster : public Behaviour {
    ENGINE_COMPONENT(engine, PhysicsRaycaster)

  public:
    std::uint32_t eventMask = LayerMask::kDefaultRaycastLayers;
    float maxDistance = Mathf::Infinity;

    // The camera on this object; none when there is none or it is off.
    Camera* eventCamera() const;
    // The collider's object hit through the screen point; none when the point lies
    // outside the camera's view or the ray hits nothing.
    GameObject* raycast(const Vector2& screenPoint) const;

    // Over every running raycaster, the hit of the one whose camera draws last (the
    // highest depth, then the one enabled last); none when none hits.
    static GameObject* raycastAll(const Vector2& screenPoint);

  protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
