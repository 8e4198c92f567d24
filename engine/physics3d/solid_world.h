#pragma once

// Internal: the solver side of the 3D layer. While at least one solid body is in the
// world, every solid (non-trigger) collider that is not part of a ballistic body is
// mirrored in a Bullet world: colliders without a body as static objects, kinematic bodies
// as kinematic objects that Bullet gives the speed their transform moved at, solid bodies
// as dynamic objects (one shape, or a compound of their colliders). World3D keeps the
// pair bookkeeping and the callbacks; this class only says which solid pairs touch.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/contact.h"

namespace engine {
class Rigidbody;
}

namespace engine::detail {

class World3D;
struct ColliderEntry3D;
struct SolidObject;
struct BulletParts;
class ShapeCache;

// The touch of one solid pair in the last step, seen from its lower serial.
struct SolidContact {
    std::uint64_t key = 0;               // low serial << 32 | high serial
    std::uint32_t first = 0, count = 0;  // its points (normals from the higher to the lower)
    Vector3 relativeVelocity;            // higher body's minus lower body's, before the step
};

class SolidWorld {
  public:
    explicit SolidWorld(World3D& world);
    ~SolidWorld();
    SolidWorld(const SolidWorld&) = delete;
    SolidWorld& operator=(const SolidWorld&) = delete;

    // Mirrors the colliders, steps Bullet, moves solid bodies' transforms and collects the
    // touching pairs (sorted by key). Does nothing (and drops the Bullet world) while no
    // solid body takes part. Returns whether it ran.
    bool step(float dt);
    const std::vector<SolidContact>& contacts() const { return contacts_; }
    const SolidContact* contact(std::uint64_t key) const;
    std::span<const ContactPoint> points(const SolidContact& c) const {
        return std::span<const ContactPoint>(points_).subspan(c.first, c.count);
    }

    // A body left (disabled or destroyed): its object goes at once; the whole Bullet world
    // goes with the last solid body, so the next one starts from a fresh world.
    void removeBody(Rigidbody* body);
    void clear();

  private:
    void create();
    void destroyObject(SolidObject* object);
    SolidObject* makeObject(int kind, Rigidbody* body);
    void rebuildShape(SolidObject& object);
    void addToWorld(SolidObject& object);
    void removeFromWorld(SolidObject& object);
    void syncStatic(SolidObject& object);
    void syncBody(SolidObject& object, float dt);
    void writeBack(SolidObject& object);
    void collectContacts();

    World3D& world_;
    std::unique_ptr<ShapeCache> shapes_;
    std::unique_ptr<BulletParts> bullet_;
    std::vector<std::unique_ptr<SolidObject>> objects_;
    int dynamicCount_ = 0;
    std::vector<SolidContact> contacts_;
    std::vector<ContactPoint> points_;
    std::vector<std::uint32_t> maskCopy_;
};

}  // namespace engine::detail
