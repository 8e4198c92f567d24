#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/ray.h"

namespace engine {

class Camera;
class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

// The 3D layer's settings and queries. It steps once per fixed step (Time::fixedDeltaTime()),
// after fixedUpdate(): ballistic bodies move, then trigger and contact callbacks
// (ContactReceiver) are delivered. Queries see colliders where their transforms are now.
class Physics {
  public:
    static Vector3 gravity();
    static void setGravity(const Vector3& gravity);
    // Whether queries report triggers (default true).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);

    static void ignoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool getIgnoreLayerCollision(int layer1, int layer2);

    // Colliders on the mask's layers that overlap the sphere, nearest first (distance from
    // the centre to the collider, 0 inside), ties in the order they were enabled.
    static std::vector<Collider*> overlapSphere(const Vector3& center, float radius,
                                                std::uint32_t layerMask = LayerMask::kAllLayers);
    // The nearest hit within maxDistance. A collider holding the ray's origin is not hit.
    static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    // The ray from the camera through a screen point (pixels from the bottom-left): from
    // the near plane, away from the camera.
    static Ray screenPointToRay(const Camera& camera, const Vector2& screenPoint);
    static bool raycast(const Camera& camera, const Vector2& screenPoint, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity,
                        std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);

    // One step now: bodies move, callbacks run. The frame loop calls it once per fixed step.
    static void simulate(float step);
};

}  // namespace engine
