#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/math/vector2.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

// One point of a 2D contact, seen from the receiving collider (otherCollider): the
// normal points from the incoming collider (collider) towards the receiving one.
struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
    // Impulses the solver applied at this point in the last step (0 at the first touch).
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    // Velocity of the incoming body minus that of the receiving one.
    Vector2 relativeVelocity;
    Collider2D* collider = nullptr;       // the incoming collider
    Collider2D* otherCollider = nullptr;  // the receiving collider
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
};

// A collision as delivered to one side. `collider`, `rigidbody`, `gameObject` and
// `transform` are the incoming (other) side; `otherCollider` and `otherRigidbody` are
// the receiver's own. Exit collisions carry no contact points.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the incoming body minus that of the receiving one, at the first touch
    // for enter, at the time of the call for stay and exit.
    Vector2 relativeVelocity;
    std::vector<ContactPoint2D> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint2D& getContact(int index) const {
        return contacts.at(static_cast<std::size_t>(index));
    }
};

// Contact and trigger callbacks of the 2D world. A component receives them by deriving
// from this interface; they come after each physics step, to every component of the
// collider's object (and of its rigid body's object when that is another one), enabled
// or not, while the object is active.
class ContactReceiver2D {
  public:
    // Each receiver made or deleted moves this count on, so the world can keep the receivers
    // it found on an object until the count changes.
    static std::uint64_t generation() { return generation_.load(std::memory_order_relaxed); }

    ContactReceiver2D() { changed(); }
    ContactReceiver2D(const ContactReceiver2D&) { changed(); }
    ContactReceiver2D& operator=(const ContactReceiver2D&) = default;
    virtual ~ContactReceiver2D() { changed(); }

    virtual void onCollisionEnter2D(const Collision2D& collision) {}
    virtual void onCollisionStay2D(const Collision2D& collision) {}
    virtual void onCollisionExit2D(const Collision2D& collision) {}
    virtual void onTriggerEnter2D(Collider2D* other) {}
    virtual void onTriggerStay2D(Collider2D* other) {}
    virtual void onTriggerExit2D(Collider2D* other) {}

  private:
    static void changed() { generation_.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<std::uint64_t> generation_{1};
};

}  // namespace engine
