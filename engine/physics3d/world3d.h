#pragma once

// Internal: the 3D layer's collider list, broad phase (sweep and prune along x), pair
// bookkeeping and callback delivery. One per process. Pairs with a solid body come from
// the solver (solid_world.h); every other pair from the broad phase here.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/contact.h"
#include "engine/physics3d/physics_material3d.h"
#include "engine/physics3d/solid_world.h"

namespace engine {
class Collider;
class SphereCollider;
class BoxCollider;
class Rigidbody;
struct Ray;
struct RaycastHit;
}  // namespace engine

namespace engine::detail {

// How a collider takes part in the solver (decided at each step while it runs).
enum class SolidKind : std::uint8_t { None, Static, Kinematic, Dynamic };

struct ColliderEntry3D {
    Collider* collider = nullptr;
    ObjectHandle handle;
    // The shape, found once: a collider never changes its kind.
    const SphereCollider* sphereShape = nullptr;
    const BoxCollider* boxShape = nullptr;
    std::uint32_t serial = 0;
    bool dead = false;
    // Refreshed from the transform before each step and query.
    bool sphere = true;
    bool trigger = false;
    bool hasBody = false;
    Rigidbody* body = nullptr;  // valid from the refresh to the end of the step's pair search
    ObjectHandle bodyHandle;    // the same body, for the callbacks (which may destroy it)
    std::uint64_t bodyGeneration = ~0ull;  // World3D::bodyGeneration when body was looked up
    bool bodyOfRoot = false;               // and the collider's object was a root then
    int layer = 0;
    Vector3 center;       // world
    float radius = 0;     // sphere
    Vector3 half;         // box half sizes, world scale
    Quaternion rotation;  // box
    Vector3 lo, hi;       // bounds
    PhysicsMaterial3D material;
    SolidKind solidKind = SolidKind::None;
    SolidObject* solid = nullptr;  // the solver object this collider is (part of)
    // A sphere of a solid body on continuous detection, during a step: where its centre
    // stood when the step began. Its bounds then cover the whole way, and triggers meet it
    // anywhere along that way, so a fast body cannot step over a thin trigger.
    bool swept = false;
    Vector3 sweptFrom;
};

class World3D {
  public:
    static World3D& instance();
    ~World3D();

    void addCollider(Collider* collider);
    void removeCollider(Collider* collider);
    void addBody(Rigidbody* body);
    void removeBody(Rigidbody* body);

    void step(float dt);
    void refresh();
    const std::vector<std::unique_ptr<ColliderEntry3D>>& entries() const { return entries_; }

    static void refresh(ColliderEntry3D& e);
    // Only the placement (centre, turn, bounds) from the transform, for colliders whose
    // body the solver just moved.
    static void place(ColliderEntry3D& e);
    static bool overlaps(const ColliderEntry3D& a, const ColliderEntry3D& b);
    // overlaps, with a swept sphere met by a trigger anywhere along its way in the step.
    static bool touches(const ColliderEntry3D& a, const ColliderEntry3D& b);
    static bool raycast(const ColliderEntry3D& e, const Ray& ray, float maxDistance,
                        RaycastHit& hit);
    static float distanceTo(const ColliderEntry3D& e, const Vector3& p);

    // Changes whenever a Rigidbody comes or goes (made, enabled, disabled, destroyed), so
    // a collider on a root object can keep the body it found.
    static inline std::uint64_t bodyGeneration = 0;

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::array<std::uint32_t, 32> collisionMask;

  private:
    friend class SolidWorld;
    enum class Phase { Exit, Enter, Stay };

    World3D();
    void ensureHooked();
    void findPairs(std::vector<std::uint64_t>& out);
    void sweep(const std::vector<ColliderEntry3D*>& order, bool onlyWithSolver,
               std::vector<std::uint64_t>& out) const;
    ColliderEntry3D* bySerial(std::uint32_t serial) const;
    void deliver(ColliderEntry3D* receiver, ColliderEntry3D* other, bool trigger, Phase phase,
                 std::uint64_t key);
    void compact();
    void compactBodies();

    std::vector<std::unique_ptr<ColliderEntry3D>> entries_;  // by serial
    std::vector<ColliderEntry3D*> order_;                    // by lower x bound
    std::vector<ColliderEntry3D*> plain_, mixed_;            // scratch of findPairs
    // In the order they came; a body that leaves leaves a null behind (found through its
    // bodyIndex_, no search), and the next step closes the gaps keeping the order.
    std::vector<Rigidbody*> bodies_;
    std::size_t bodyGaps_ = 0;
    std::vector<std::uint64_t> pairs_, nextPairs_;  // sorted keys: low serial << 32 | high
    std::uint32_t nextSerial_ = 1;
    bool dispatching_ = false;
    std::weak_ptr<int> hookAlive_;
    SolidWorld solid_{*this};
    bool solidRan_ = false;  // the solver ran in this step: its pairs are in pairs_
    // Scratch of deliver (never re-entered: no step runs inside a callback).
    std::vector<std::pair<ObjectHandle, ContactReceiver*>> targets_;
    Collision collision_;
};

}  // namespace engine::detail
