/*
 * Holds a hinge's settings and hands them to a Box2D revolute joint that detail::World2D adds and
 * removes. Connected body, anchors and the collision flag are fixed when the joint is made, so
 * changing one takes the joint out and adds it again; motor and limits are written into the live
 * joint by apply(). While entry_ is null the setters just store their values. Angles are degrees
 * on this side and radians in Box2D.
 */
#include "engine/physics2d/hinge_joint2d.h"

#include <cmath>

#include "engine/core/console.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/world2d.h"

namespace engine {

// entry_ is left out and so starts as null: the copy takes over the settings, not the source's
// joint.
HingeJoint2D::HingeJoint2D(const HingeJoint2D& other)
    : Behaviour(other),
      connectedBody_(other.connectedBody_),
      anchor_(other.anchor_),
      connectedAnchor_(other.connectedAnchor_),
      autoConfigure_(other.autoConfigure_),
      enableCollision_(other.enableCollision_),
      useMotor_(other.useMotor_),
      motor_(other.motor_),
      useLimits_(other.useLimits_),
      limits_(other.limits_) {}

HingeJoint2D::~HingeJoint2D() {
    if (entry_ != nullptr) detail::World2D::instance().removeJoint(this);
}

void HingeJoint2D::onEnable() {
    // The warning does not stop the joint from being added. An entry can exist without a b2joint,
    // which is why apply() and the getters test both pointers.
    if (getComponent<Rigidbody2D>() == nullptr) {
        Console::warning(
            "[Physics2D] HingeJoint2D on '" + name() + "' needs a Rigidbody2D on its object", this);
    }
    detail::World2D::instance().addJoint(this);
}

void HingeJoint2D::onDisable() {
    detail::World2D::instance().removeJoint(this);
}

namespace {
void recreate(HingeJoint2D* joint, bool enabled) {
    // Bodies and anchors are fixed when the joint is made: make it again.
    if (!enabled) return;
    detail::World2D::instance().removeJoint(joint);
    detail::World2D::instance().addJoint(joint);
}
}  // namespace

void HingeJoint2D::setConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    recreate(this, entry_ != nullptr);
}

void HingeJoint2D::setAnchor(const Vector2& anchor) {
    anchor_ = anchor;
    recreate(this, entry_ != nullptr);
}

void HingeJoint2D::setConnectedAnchor(const Vector2& anchor) {
    connectedAnchor_ = anchor;
    recreate(this, entry_ != nullptr);
}

void HingeJoint2D::setEnableCollision(bool enable) {
    enableCollision_ = enable;
    recreate(this, entry_ != nullptr);
}

void HingeJoint2D::setUseMotor(bool use) {
    useMotor_ = use;
    apply();
}

void HingeJoint2D::setMotor(const JointMotor2D& motor) {
    // NaN makes a comparison false, so a range test alone would let it through. A negative speed
    // is valid and drives the hinge clockwise.
    if (!std::isfinite(motor.motorSpeed) || !std::isfinite(motor.maxMotorTorque) ||
        motor.maxMotorTorque < 0.0f) {
        Console::warning(
            "[Physics2D] Motor speed must be finite and torque finite and 0 or more; kept", this);
        return;
    }
    motor_ = motor;
    apply();
}

void HingeJoint2D::setUseLimits(bool use) {
    useLimits_ = use;
    apply();
}

void HingeJoint2D::setLimits(const JointAngleLimits2D& limits) {
    if (!std::isfinite(limits.min) || !std::isfinite(limits.max) || limits.min > limits.max) {
        Console::warning("[Physics2D] Limits must be finite with min <= max; kept", this);
        return;
    }
    limits_ = limits;
    apply();
}

void HingeJoint2D::apply() {
    if (entry_ == nullptr || entry_->b2joint == nullptr) return;
    b2RevoluteJoint* j = entry_->b2joint;
    j->EnableMotor(useMotor_);
    // 90 degrees per second becomes about 1.571 radians per second here.
    j->SetMotorSpeed(motor_.motorSpeed * Mathf::Deg2Rad);
    j->SetMaxMotorTorque(motor_.maxMotorTorque);
    j->EnableLimit(useLimits_);
    j->SetLimits(limits_.min * Mathf::Deg2Rad, limits_.max * Mathf::Deg2Rad);
    // Box2D does not simulate sleeping bodies, so both are woken for the new settings to act.
    j->GetBodyA()->SetAwake(true);
    j->GetBodyB()->SetAwake(true);
}

float HingeJoint2D::jointAngle() const {
    if (entry_ == nullptr || entry_->b2joint == nullptr) return 0.0f;
    return entry_->b2joint->GetJointAngle() * Mathf::Rad2Deg;
}

float HingeJoint2D::jointSpeed() const {
    if (entry_ == nullptr || entry_->b2joint == nullptr) return 0.0f;
    return entry_->b2joint->GetJointSpeed() * Mathf::Rad2Deg;
}

}  // namespace engine
