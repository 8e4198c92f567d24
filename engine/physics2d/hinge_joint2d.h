#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"

namespace engine {

class Rigidbody2D;
namespace detail {
struct JointEntry2D;
class World2D;
}  // namespace detail

struct JointMotor2D {
    float motorSpeed = 0.0f;          // degrees per second, counter-clockwise positive
    float maxMotorTorque = 10000.0f;  // newton-metres
};

struct JointAngleLimits2D {
    float min = 0.0f;  // degrees
    float max = 0.0f;  // degrees
};

// A revolute joint between the Rigidbody2D on its own object and `connectedBody` (or a
// fixed point of the world when none). The joint angle is the own body's angle minus the
// connected body's, measured from where they stood when the joint was made; the motor
// drives it at motorSpeed, limited by maxMotorTorque. The joint exists while it is enabled
// on an active object and both bodies are in the world.
class HingeJoint2D : public Behaviour {
    ENGINE_COMPONENT(engine, HingeJoint2D)

  public:
    HingeJoint2D() = default;
    HingeJoint2D(const HingeJoint2D& other);
    ~HingeJoint2D() override;

    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody2D* body);
    // The pivot in the own object's space.
    Vector2 anchor() const { return anchor_; }
    void setAnchor(const Vector2& anchor);
    // The pivot in the connected body's space (world space without one); computed from
    // anchor when the joint is made while autoConfigureConnectedAnchor is set.
    Vector2 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(const Vector2& anchor);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void setAutoConfigureConnectedAnchor(bool automatic) { autoConfigure_ = automatic; }
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool enable);

    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool use);
    const JointMotor2D& motor() const { return motor_; }
    void setMotor(const JointMotor2D& motor);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool use);
    const JointAngleLimits2D& limits() const { return limits_; }
    void setLimits(const JointAngleLimits2D& limits);

    // Degrees and degrees per second; 0 while the joint does not exist.
    float jointAngle() const;
    float jointSpeed() const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class detail::World2D;
    void apply();

    Ref<Rigidbody2D> connectedBody_;
    Vector2 anchor_;
    Vector2 connectedAnchor_;
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
    bool useMotor_ = false;
    JointMotor2D motor_;
    bool useLimits_ = false;
    JointAngleLimits2D limits_;
    detail::JointEntry2D* entry_ = nullptr;
};

}  // namespace engine
