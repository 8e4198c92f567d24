#pragma once

#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace engine {

namespace detail {
struct BodyEntry2D;
class World2D;
}  // namespace detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
// Force: applied over the next step (mass × acceleration). Impulse: changes the velocity
// at once by impulse / mass.
enum class ForceMode2D { Force, Impulse };
// Continuous: the body is treated as a bullet, swept against moving bodies as well.
enum class CollisionDetectionMode2D { Discrete, Continuous };

// A 2D rigid body on Box2D. It moves its object's transform (x, y and the rotation about
// z) after each physics step; moving the transform from code teleports the body at the
// next step. Angles are in degrees and angular velocity in degrees per second,
// counter-clockwise positive. Every property can be set before the body enters the world.
class Rigidbody2D : public Component {
    ENGINE_COMPONENT(engine, Rigidbody2D)

  public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void setBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void setIsKinematic(bool kinematic);

    // Mass in kilograms (default 1), unless useAutoMass derives it from the colliders'
    // density and area. Must be finite and above 0.
    float mass() const;
    void setMass(float mass);
    bool useAutoMass() const { return useAutoMass_; }
    void setUseAutoMass(bool useAutoMass);
    // Linear and angular damping (0 or more).
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void setCollisionDetectionMode(CollisionDetectionMode2D mode);

    Vector2 velocity() const;
    void setVelocity(const Vector2& velocity);
    float angularVelocity() const;  // degrees per second
    void setAngularVelocity(float degreesPerSecond);

    // The body's place in the world (its object's x, y and rotation about z at the last step).
    Vector2 position() const;
    float rotation() const;  // degrees

    void addForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
    void addForceAtPosition(const Vector2& force, const Vector2& worldPoint,
                            ForceMode2D mode = ForceMode2D::Force);
    // Torque in newton-metres (Force) or an angular impulse (Impulse).
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool isAwake() const;
    void wakeUp();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class detail::World2D;

    bool valid(float v, const char* what) const;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    bool useAutoMass_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1.0f;
    bool freezeRotation_ = false;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    Vector2 velocity_;              // until the body exists
    float angularVelocity_ = 0.0f;  // degrees per second, until the body exists
    detail::BodyEntry2D* entry_ = nullptr;
};

}  // namespace engine
