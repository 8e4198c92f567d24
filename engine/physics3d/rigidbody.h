#pragma once

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

namespace detail {
class World3D;
}

// Force and Acceleration act over the next step; Impulse and VelocityChange change the
// velocity at once (Impulse and Force are divided by the mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A 3D body without a solver. A kinematic body moves only with its transform. A
// ballistic (non-kinematic) body flies: gravity, drag, velocity and spin move its
// transform once per physics step; it passes through other colliders and reports
// contacts. Angular velocity is in radians per second (world axes); spin turns the body
// about its own position.
class Rigidbody : public Component {
    ENGINE_COMPONENT(engine, Rigidbody)

  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other) = default;
    ~Rigidbody() override;

    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use) { useGravity_ = use; }
    // Above 0, finite.
    float mass() const { return mass_; }
    void setMass(float mass);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);

    Vector3 velocity() const { return velocity_; }
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(const Vector3& radiansPerSecond);

    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // The force also turns the body: torque = (point - position) × force.
    void addForceAtPosition(const Vector3& force, const Vector3& point,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // Moment of inertia used for spin (one value for every axis), from the first collider:
    // 0.4 m r² for a sphere, 2/9 m (x² + y² + z²) of the half sizes for a box.
    float inertia() const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class detail::World3D;
    void integrate(float dt, const Vector3& gravity);

    bool isKinematic_ = false;
    bool useGravity_ = true;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Vector3 velocity_;
    Vector3 angularVelocity_;
    Vector3 force_;   // accumulated for the next step
    Vector3 torque_;  // accumulated for the next step
    bool registered_ = false;
};

}  // namespace engine
