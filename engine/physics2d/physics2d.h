#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    // Distance over the ray's length (0 for a ray starting inside the collider).
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
};

// The 2D world's settings and queries. The world steps once per fixed step
// (Time::fixedDeltaTime(), which keeps its value across scene loads), after
// fixedUpdate(), and then delivers contact and trigger callbacks (ContactReceiver2D).
// Settings are process-wide and outlive scenes.
class Physics2D {
  public:
    static Vector2 gravity();
    static void setGravity(const Vector2& gravity);
    static int velocityIterations();
    static void setVelocityIterations(int iterations);
    static int positionIterations();
    static void setPositionIterations(int iterations);
    // Whether queries report triggers (default true).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);
    // Whether a ray starting inside a collider hits that collider at its origin (distance
    // 0, normal opposite to the ray); when false such colliders are passed through.
    static bool queriesStartInColliders();
    static void setQueriesStartInColliders(bool start);

    // Layer-collision matrix: pairs of layers whose colliders never touch (symmetric).
    static void ignoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool getIgnoreLayerCollision(int layer1, int layer2);

    // Colliders on the mask's layers overlapping the circle, nearest first (distance from
    // the centre to the collider, 0 for those holding it), ties in the order the colliders
    // entered the world.
    static Collider2D* overlapCircle(const Vector2& point, float radius,
                                     std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    static std::vector<Collider2D*> overlapCircleAll(
        const Vector2& point, float radius,
        std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    // The first collider (in the order they entered the world) holding the point.
    static Collider2D* overlapPoint(const Vector2& point,
                                    std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    // The nearest hit along the ray within distance (capped at 100000 units).
    static RaycastHit2D raycast(const Vector2& origin, const Vector2& direction,
                                float distance = Mathf::Infinity,
                                std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);

    // Runs one physics step now with the given length: transforms to bodies, the step,
    // bodies to transforms, callbacks. The frame loop calls it once per fixed step.
    static void simulate(float step);
    // Moves every collider to its transform now (otherwise done at the next step).
    static void syncTransforms();
};

}  // namespace engine
