#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/physics_material3d.h"
#include "engine/physics3d/ray.h"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderEntry3D;
class World3D;
}  // namespace detail

struct RaycastHit;

// Base of the 3D colliders: a shape around `center` (in the object's space) that follows
// its transform. It takes part while enabled on an active object. It belongs to the
// first Rigidbody on its object or its parents.
class Collider : public Behaviour {
  public:
    using ThisComponent = Collider;

    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    static std::string_view staticTypeName() { return "engine.Collider"; }
    std::string_view typeName() const override { return staticTypeName(); }

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger) { isTrigger_ = trigger; }
    Vector3 center() const { return center_; }
    // Must be finite; other values are refused with a warning.
    void setCenter(const Vector3& center);

    // Friction and bounciness where this collider touches a solid body. Values must be
    // finite and 0 or more (bounciness at most 1); others are refused with a warning.
    const PhysicsMaterial3D& sharedMaterial() const { return material_; }
    void setSharedMaterial(const PhysicsMaterial3D& material);
    float friction() const { return material_.friction; }
    float bounciness() const { return material_.bounciness; }

    // The first Rigidbody on this object, else on the nearest parent that has one. A body
    // on the collider's own object is remembered: it stays the answer while it lives,
    // whatever is added after it or wherever the object moves.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape as its transform places it now.
    struct Bounds {
        Vector3 center;
        Vector3 extents;  // half the size along each world axis
    };
    Bounds bounds() const;
    // The nearest hit of the ray on this collider alone within maxDistance.
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class detail::World3D;

    bool isTrigger_ = false;
    Vector3 center_;
    PhysicsMaterial3D material_;
    detail::ColliderEntry3D* entry_ = nullptr;
    // The body found on the collider's own object (see attachedRigidbody); a copy starts
    // without one.
    mutable Rigidbody* ownBody_ = nullptr;
    mutable ObjectHandle ownBodyHandle_;
};

// A sphere of `radius`, scaled by the largest of the object's |scale| components.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(engine, SphereCollider)

  public:
    float radius() const { return radius_; }
    // Must be finite and above 0; other values are refused with a warning.
    void setRadius(float radius);

  private:
    float radius_ = 0.5f;
};

// A box of `size`, scaled by the object's scale and turned with it.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(engine, BoxCollider)

  public:
    Vector3 size() const { return size_; }
    // Each side finite and above 0; other values are refused with a warning.
    void setSize(const Vector3& size);

  private:
    Vector3 size_ = Vector3::one;
};

}  // namespace engine
