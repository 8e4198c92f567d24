/*
 * Ties each 3D collider to the shared physics world and guards its settings. Enabling adds the
 * collider to the world and disabling takes it out, while the setters only store a value after
 * refusing bad ones with a warning. The shape maths is left to World3D, which works on a
 * ColliderEntry3D; the queries here refresh such an entry first, so they answer for the current
 * transform.
 */
#include "engine/physics3d/collider.h"

#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/physics3d/physics.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/physics3d/world3d.h"

namespace engine {

// The world entry and the remembered body stay at their null defaults, so a copy does not pass for
// registered or answer with the original's body.
Collider::Collider(const Collider& other)
    : Behaviour(other),
      isTrigger_(other.isTrigger_),
      center_(other.center_),
      material_(other.material_) {}

Collider::~Collider() {
    if (entry_ != nullptr) detail::World3D::instance().removeCollider(this);
}

void Collider::onEnable() {
    detail::World3D::instance().addCollider(this);
}
void Collider::onDisable() {
    detail::World3D::instance().removeCollider(this);
}

void Collider::setCenter(const Vector3& center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        Console::warning("[Physics] Collider centre must be finite; kept", this);
        return;
    }
    center_ = center;
}

void Collider::setSharedMaterial(const PhysicsMaterial3D& material) {
    // The finite tests are needed beside the ranges: NaN < 0 and NaN > 1 are both false, so NaN
    // would otherwise be stored.
    if (!std::isfinite(material.friction) || material.friction < 0.0f ||
        !std::isfinite(material.bounciness) || material.bounciness < 0.0f ||
        material.bounciness > 1.0f) {
        Console::warning(
            "[Physics] Material needs a friction of 0 or more and a bounciness in 0..1; kept",
            this);
        return;
    }
    material_ = material;
}

Rigidbody* Collider::attachedRigidbody() const {
    // Components keep their order and their object, so a live body that was the first on
    // this object still is: the walk (a type test of every component on the way, each
    // physics step) is only needed when there is none or it was destroyed.
    if (ownBody_ != nullptr && Object::resolve(ownBodyHandle_) == ownBody_ &&
        ownBody_->gameObject() == gameObject())
        return ownBody_;
    ownBody_ = nullptr;
    ownBodyHandle_ = ObjectHandle{};
    for (Transform* t = transform(); t != nullptr; t = t->parent()) {
        if (Rigidbody* rb = t->gameObject()->getComponent<Rigidbody>()) {
            // Only a body on this very object is kept. One found on a parent can change with any
            // reparenting, so it is looked up again on each call.
            if (t == transform()) {
                ownBody_ = rb;
                ownBodyHandle_ = rb->handle();
            }
            return rb;
        }
    }
    return nullptr;
}

Collider::Bounds Collider::bounds() const {
    // A temporary entry makes this work for a collider outside the world too. Corners of 1 and 3
    // on an axis give centre 2 and extent 1.
    detail::ColliderEntry3D shape;
    shape.collider = const_cast<Collider*>(this);
    detail::World3D::refresh(shape);
    return Bounds{(shape.lo + shape.hi) * 0.5f, (shape.hi - shape.lo) * 0.5f};
}

bool Collider::raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (entry_ == nullptr) return false;
    detail::World3D::refresh(*entry_);
    // Filled locally, so a miss leaves the caller's hit untouched.
    RaycastHit h;
    if (!detail::World3D::raycast(*entry_, ray, maxDistance, h)) return false;
    h.collider = const_cast<Collider*>(this);
    h.rigidbody = attachedRigidbody();
    h.transform = transform();
    hit = h;
    return true;
}

void SphereCollider::setRadius(float radius) {
    if (!std::isfinite(radius) || !(radius > 0.0f)) {
        Console::warning("[Physics] Sphere radius must be finite and above 0; kept", this);
        return;
    }
    radius_ = radius;
}

void BoxCollider::setSize(const Vector3& size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z) ||
        !(size.x > 0.0f) || !(size.y > 0.0f) || !(size.z > 0.0f)) {
        Console::warning("[Physics] Box size must be finite and above 0; kept", this);
        return;
    }
    size_ = size;
}

}  // namespace engine
