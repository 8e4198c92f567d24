/*
 * Keeps the motion state of a body, checks the values written to it and moves ballistic bodies by
 * explicit integration. Force and Acceleration gather in force_ and torque_, which integrate()
 * spends and zeroes once per step, while the other modes change the velocities at once. Solid
 * bodies use the same fields, but SolidWorld reads them and writes the solved velocities back. The
 * world learns of a body when it is enabled and is told to drop it on disable and on destruction.
 */
#include "engine/physics3d/rigidbody.h"

#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/world3d.h"

namespace engine {

namespace {
// A single NaN or infinity would spread through velocity into the transform, so vector inputs pass
// this test before they are stored.
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// Forces still waiting for the next step are copied too. The sleeping flag, list index and solver
// object keep their defaults, so the copy shares no solver state with the original.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      isKinematic_(other.isKinematic_),
      useGravity_(other.useGravity_),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_),
      force_(other.force_),
      torque_(other.torque_),
      isSolid_(other.isSolid_),
      canSleep_(other.canSleep_),
      collisionDetection_(other.collisionDetection_) {
    ++detail::World3D::bodyGeneration;
}

Rigidbody::Rigidbody() {
    ++detail::World3D::bodyGeneration;
}

Rigidbody::~Rigidbody() {
    detail::World3D::instance().removeBody(this);
}

void Rigidbody::onEnable() {
    detail::World3D::instance().addBody(this);
}
void Rigidbody::onDisable() {
    detail::World3D::instance().removeBody(this);
}

// Any call drops the gathered force and torque, even one that repeats the current value, so
// nothing collected before a switch acts after it. The velocities stay.
void Rigidbody::setIsKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    force_ = Vector3::zero;
    torque_ = Vector3::zero;
}

void Rigidbody::setMass(float mass) {
    // Mass is a divisor in addForce() and integrate(), so 0 must not get in.
    if (!std::isfinite(mass) || !(mass > 0.0f)) {
        Console::warning("[Physics] Mass must be finite and above 0; kept", this);
        return;
    }
    mass_ = mass;
}

void Rigidbody::setDrag(float drag) {
    // With drag at 0 or more, the divisor 1 + drag * dt stays at 1 or above.
    if (!std::isfinite(drag) || drag < 0.0f) {
        Console::warning("[Physics] Drag must be finite and 0 or more; kept", this);
        return;
    }
    drag_ = drag;
}

void Rigidbody::setAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        Console::warning("[Physics] Angular drag must be finite and 0 or more; kept", this);
        return;
    }
    angularDrag_ = drag;
}

void Rigidbody::setVelocity(const Vector3& v) {
    if (!finite(v)) {
        Console::warning("[Physics] Velocity must be finite; kept", this);
        return;
    }
    velocity_ = v;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!finite(w)) {
        Console::warning("[Physics] Angular velocity must be finite; kept", this);
        return;
    }
    angularVelocity_ = w;
}

// With mass 2, force 10 and dt 0.02, Force adds 0.1 to the velocity over the step and Acceleration
// 0.2, while Impulse adds 5 and VelocityChange 10 at once.
void Rigidbody::addForce(const Vector3& force, ForceMode mode) {
    if (!finite(force)) {
        Console::warning("[Physics] Force must be finite; ignored", this);
        return;
    }
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            // The factor cancels the later division by mass. The mass is the one at the time of
            // the call, so a later setMass() changes the result.
            force_ += force * mass_;
            break;
        case ForceMode::Impulse:
            velocity_ += force / mass_;
            break;
        case ForceMode::VelocityChange:
            velocity_ += force;
            break;
    }
}

void Rigidbody::addTorque(const Vector3& torque, ForceMode mode) {
    if (!finite(torque)) {
        Console::warning("[Physics] Torque must be finite; ignored", this);
        return;
    }
    if (isKinematic_) return;
    const float inertiaValue = inertia();
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            torque_ += torque * inertiaValue;
            break;
        case ForceMode::Impulse:
            angularVelocity_ += torque / inertiaValue;
            break;
        case ForceMode::VelocityChange:
            angularVelocity_ += torque;
            break;
    }
}

void Rigidbody::addForceAtPosition(const Vector3& force, const Vector3& point, ForceMode mode) {
    // Both vectors are tested first, so a bad point cannot leave the push applied without its
    // torque.
    if (!finite(force) || !finite(point)) {
        Console::warning("[Physics] Force and point must be finite; ignored", this);
        return;
    }
    addForce(force, mode);
    addTorque(Vector3::cross(point - transform()->position(), force), mode);
}

float Rigidbody::inertia() const {
    const Vector3 s = transform()->lossyScale();
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (auto* sphere = getComponentInChildren<SphereCollider>()) {
        const float r = sphere->radius() * scale;
        return std::max(1e-6f, 0.4f * mass_ * r * r);
    }
    if (auto* box = getComponentInChildren<BoxCollider>()) {
        const Vector3 h = box->size() * 0.5f * scale;
        return std::max(1e-6f, 2.0f / 9.0f * mass_ * h.sqrMagnitude());
    }
    // Without a collider the body spins like a sphere of radius 0.5, as 0.4 * 0.25 = 0.1.
    return 0.1f * mass_;
}

void Rigidbody::integrate(float dt, const Vector3& gravity) {
    if (isKinematic_) return;
    velocity_ += (force_ / mass_) * dt;
    if (useGravity_) velocity_ += gravity * dt;
    // Dividing by 1 + drag * dt slows the body but cannot reverse it, however large the drag. The
    // position below uses this new velocity, not the old one.
    velocity_ *= 1.0f / (1.0f + drag_ * dt);
    force_ = Vector3::zero;
    if (torque_.sqrMagnitude() > 0.0f) angularVelocity_ += torque_ * (dt / inertia());
    torque_ = Vector3::zero;
    angularVelocity_ *= 1.0f / (1.0f + angularDrag_ * dt);
    Transform* t = transform();
    t->setPosition(t->position() + velocity_ * dt);
    const float w = angularVelocity_.magnitude();
    if (w > 0.0f) {
        // The test above keeps the axis division off zero. A spin of pi over dt 0.5 turns 90
        // degrees; multiplying on the left makes the axis a world axis.
        t->setRotation(Quaternion::angleAxis(w * dt * Mathf::Rad2Deg, angularVelocity_ / w) *
                       t->rotation());
    }
}

}  // namespace engine
