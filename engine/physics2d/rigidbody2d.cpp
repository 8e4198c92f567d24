/*
 * Keeps every body setting in a field of the component and passes it on to the Box2D body once the
 * world has given the component an entry. Setters check the value, store it and then forward it;
 * changes of mass or body type go through World2D, which knows when Box2D may be altered. The
 * getters for velocity, pose and mass prefer the live body and fall back to the field or the
 * transform. onEnable and onDisable enter and leave the world, which builds the body from the
 * stored fields.
 */
#include "engine/physics2d/rigidbody2d.h"

#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/physics2d/world2d.h"

namespace engine {

namespace {
// Gives null both without an entry and for an entry without a body, so callers need a single test.
b2Body* bodyOf(detail::BodyEntry2D* entry) {
    return entry != nullptr ? entry->body : nullptr;
}
bool finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

// The velocities come through the getters, so a copy of a moving body starts with its current
// speed. entry_ stays null: the copy gets a body of its own when it is enabled.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      bodyType_(other.bodyType_),
      mass_(other.mass_),
      useAutoMass_(other.useAutoMass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      gravityScale_(other.gravityScale_),
      freezeRotation_(other.freezeRotation_),
      detection_(other.detection_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

// The entry points back at this object, so it must leave the world before the memory goes.
Rigidbody2D::~Rigidbody2D() {
    if (entry_ != nullptr) detail::World2D::instance().removeRigidbody(this);
}

void Rigidbody2D::onEnable() {
    detail::World2D::instance().addRigidbody(this);
}
void Rigidbody2D::onDisable() {
    detail::World2D::instance().removeRigidbody(this);
}

bool Rigidbody2D::valid(float v, const char* what) const {
    if (std::isfinite(v)) return true;
    Console::warning(std::string("[Physics2D] ") + what + " must be finite; kept", this);
    return false;
}

// The field is stored first because the world may have no body yet, and then reads it when it
// makes one.
void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    detail::World2D::instance().setBodyType(this, type);
}

void Rigidbody2D::setIsKinematic(bool kinematic) {
    setBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

// Box2D reports a mass of 0 for kinematic and static bodies, so the stored value is returned for
// those.
float Rigidbody2D::mass() const {
    if (b2Body* b = bodyOf(entry_); b != nullptr && b->GetType() == b2_dynamicBody)
        return b->GetMass();
    return mass_;
}

void Rigidbody2D::setMass(float mass) {
    if (!valid(mass, "Mass")) return;
    if (!(mass > 0.0f)) {
        Console::warning("[Physics2D] Mass must be above 0; kept", this);
        return;
    }
    mass_ = mass;
    detail::World2D::instance().massChanged(this);
}

void Rigidbody2D::setUseAutoMass(bool useAutoMass) {
    useAutoMass_ = useAutoMass;
    detail::World2D::instance().massChanged(this);
}

// A negative value is ignored without a warning; one that is not finite gets the warning from
// valid().
void Rigidbody2D::setDrag(float drag) {
    if (!valid(drag, "Drag") || drag < 0.0f) return;
    drag_ = drag;
    if (b2Body* b = bodyOf(entry_)) b->SetLinearDamping(drag);
}

void Rigidbody2D::setAngularDrag(float drag) {
    if (!valid(drag, "Angular drag") || drag < 0.0f) return;
    angularDrag_ = drag;
    if (b2Body* b = bodyOf(entry_)) b->SetAngularDamping(drag);
}

void Rigidbody2D::setGravityScale(float scale) {
    if (!valid(scale, "Gravity scale")) return;
    gravityScale_ = scale;
    if (b2Body* b = bodyOf(entry_)) {
        b->SetGravityScale(scale);
        // A sleeping body is not moved by gravity, so it would not notice the new scale until
        // something else woke it.
        b->SetAwake(true);
    }
}

// SetFixedRotation makes Box2D recompute the mass from the fixtures, so massChanged has to follow
// it to put mass_ back.
void Rigidbody2D::setFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (b2Body* b = bodyOf(entry_)) b->SetFixedRotation(freeze);
    detail::World2D::instance().massChanged(this);
}

void Rigidbody2D::setCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (b2Body* b = bodyOf(entry_)) b->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vector2 Rigidbody2D::velocity() const {
    if (b2Body* b = bodyOf(entry_))
        return Vector2(b->GetLinearVelocity().x, b->GetLinearVelocity().y);
    return velocity_;
}

void Rigidbody2D::setVelocity(const Vector2& velocity) {
    if (!finite(velocity)) {
        Console::warning("[Physics2D] Velocity must be finite; kept", this);
        return;
    }
    velocity_ = velocity;
    if (b2Body* b = bodyOf(entry_)) b->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = bodyOf(entry_)) return b->GetAngularVelocity() * Mathf::Rad2Deg;
    return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (!valid(degreesPerSecond, "Angular velocity")) return;
    angularVelocity_ = degreesPerSecond;
    if (b2Body* b = bodyOf(entry_)) b->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = bodyOf(entry_)) return Vector2(b->GetPosition().x, b->GetPosition().y);
    return Vector2(transform()->position());
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = bodyOf(entry_)) return b->GetAngle() * Mathf::Rad2Deg;
    return transform()->rotation().eulerAngles().z;
}

// Without a body the force is dropped, not kept for later. An impulse of (4, 0) on a mass of 2
// adds (2, 0) to the velocity; the flag true wakes a sleeping body.
void Rigidbody2D::addForce(const Vector2& force, ForceMode2D mode) {
    if (!finite(force)) {
        Console::warning("[Physics2D] Force must be finite; ignored", this);
        return;
    }
    b2Body* b = bodyOf(entry_);
    if (b == nullptr) return;
    const b2Vec2 f(force.x, force.y);
    if (mode == ForceMode2D::Impulse)
        b->ApplyLinearImpulseToCenter(f, true);
    else
        b->ApplyForceToCenter(f, true);
}

// A push that misses the centre of mass also turns the body.
void Rigidbody2D::addForceAtPosition(const Vector2& force, const Vector2& worldPoint,
                                     ForceMode2D mode) {
    if (!finite(force) || !finite(worldPoint)) {
        Console::warning("[Physics2D] Force and point must be finite; ignored", this);
        return;
    }
    b2Body* b = bodyOf(entry_);
    if (b == nullptr) return;
    const b2Vec2 f(force.x, force.y), p(worldPoint.x, worldPoint.y);
    if (mode == ForceMode2D::Impulse)
        b->ApplyLinearImpulse(f, p, true);
    else
        b->ApplyForce(f, p, true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
    if (!valid(torque, "Torque")) return;
    b2Body* b = bodyOf(entry_);
    if (b == nullptr) return;
    if (mode == ForceMode2D::Impulse)
        b->ApplyAngularImpulse(torque, true);
    else
        b->ApplyTorque(torque, true);
}

bool Rigidbody2D::isAwake() const {
    b2Body* b = bodyOf(entry_);
    return b != nullptr && b->IsAwake();
}

void Rigidbody2D::wakeUp() {
    if (b2Body* b = bodyOf(entry_)) b->SetAwake(true);
}

}  // namespace engine
