#pragma once

#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// A point where two colliders meet, seen from the receiver: the normal points from the
// incoming collider towards the receiving one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;  // negative: depth of the overlap along the normal, approximately
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact between two solid colliders as delivered to one side; `collider`,
// `rigidbody`, `gameObject` and `transform` are the incoming (other) side. Solid bodies
// are pushed apart by the solver; kinematic and ballistic bodies pass through.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the incoming body minus that of the receiving one (for a pair with a
    // solid body: as they were before the step that reported it).
    Vector3 relativeVelocity;
    // The points where they touch on enter and stay (one for pairs without a solid
    // body, up to four from the solver); none on exit.
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

// Trigger and contact callbacks of the 3D layer, after each physics step, to every
// component of the collider's object (and of its rigid body's object when that is
// another one), enabled or not, while the object is active. Pairs of colliders report
// only when at least one of them has a Rigidbody; a pair with a trigger reports trigger
// callbacks, a pair of solid colliders collision callbacks: enter, stay at every later
// step while they still touch, exit.
class ContactReceiver {
  public:
    virtual ~ContactReceiver() = default;

    virtual void onTriggerEnter(Collider* other) {}
    virtual void onTriggerExit(Collider* other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onCollisionStay(const Collision& collision) {}
    virtual void onCollisionExit(const Collision& collision) {}
};

}  // namespace engine
