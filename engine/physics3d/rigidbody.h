#pragma once

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

namespace detail {
class World3D;
class SolidWorld;
struct SolidObject;
}  // namespace detail

// Force and Acceleration act over the next step; Impulse and VelocityChange change the
// velocity at once (Impulse and Force are divided by the mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Discrete: collisions are found where bodies stand after each step. Continuous: a solid
// body that would move further than its smallest half size in one step is swept and
// stops where it first meets a collider, so fast bodies do not pass through thin walls.
enum class CollisionDetectionMode { Discrete, Continuous };

// A 3D body. Three kinds:
// - kinematic: moves only with its transform; it pushes solid bodies (with the speed its
//   transform moved at) and is not pushed.
// - ballistic (not kinematic, not solid; the default): gravity, drag, velocity and spin
//   move its transform once per physics step; it passes through other colliders and
//   reports contacts.
// - solid (not kinematic, `setIsSolid(true)`): simulated by the solver (Bullet): it
//   bounces off colliders and other solid bodies with the friction and bounciness of their
//   materials, and its transform follows. It needs a solid (non-trigger) collider; without
//   one it is refused with a warning and moves as a ballistic body.
// Angular velocity is in radians per second (world axes); spin turns the body about its
// own position.
class Rigidbody : public Component {
    ENGINE_COMPONENT(engine, Rigidbody)

  public:
    Rigidbody();
    // Copies the settings and velocities; the copy joins the world when it is enabled.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool kinematic);
    bool isSolid() const { return isSolid_; }
    void setIsSolid(bool solid) { isSolid_ = solid; }
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
    void setCollisionDetectionMode(CollisionDetectionMode mode) { collisionDetection_ = mode; }
    // Whether a solid body may fall asleep when it comes to rest (default false: it stays
    // awake, as a ball that is never still should). A sleeping body wakes when it is moved,
    // pushed, given a velocity or a force, or hit.
    bool canSleep() const { return canSleep_; }
    void setCanSleep(bool canSleep) { canSleep_ = canSleep; }
    bool isSleeping() const { return sleeping_; }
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
    friend class detail::SolidWorld;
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
    bool isSolid_ = false;
    bool canSleep_ = false;
    bool sleeping_ = false;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
    // Bookkeeping of the world, never copied.
    bool registered_ = false;
    std::size_t bodyIndex_ = 0;     // its place in the world's body list while registered
    int solidParts_ = 0;            // solid colliders found at the start of this step
    bool refusedReported_ = false;  // the missing collider was reported
    detail::SolidObject* solid_ = nullptr;
};

}  // namespace engine
