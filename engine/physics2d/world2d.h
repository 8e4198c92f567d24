#pragma once

// Internal: the Box2D world behind the 2D components. One per process, created when the
// first body or collider enters it and destroyed at the end of the step (or call) that
// leaves it empty, so every run with the same inputs starts from the same state.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/physics2d/contact2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {
class Component;
class GameObject;
class Collider2D;
class Rigidbody2D;
class HingeJoint2D;
class Transform;
}  // namespace engine

namespace engine::detail {

struct ColliderEntry2D;

// A component that receives contacts, with the interface's place in it.
struct ReceiverTarget2D {
    ObjectHandle handle;
    Component* component = nullptr;
    ContactReceiver2D* receiver = nullptr;
};

// The contact receivers on one object, as found when ContactReceiver2D::generation() had
// the value kept here; valid while no receiver was made or deleted since.
struct ReceiverList2D {
    ObjectHandle object;
    std::uint64_t generation = 0;
    std::vector<ReceiverTarget2D> targets;
};

// Entries come from slabs of their own, so those made one after another (a level's
// objects) stand side by side in the order each step walks them. The fields a step reads
// come first.
struct BodyEntry2D {
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

    b2Body* body = nullptr;
    Transform* transform = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // nullptr: the own static body of a collider
    ObjectHandle owner;                // the rigid body, or the collider of an own static body
    // The transform's pose at the last sync (read back after each step's write).
    b2Vec2 syncedPosition{0.0f, 0.0f};
    Quaternion syncedRotation;
    float syncedRadians = 0.0f;  // the body's angle for syncedRotation
    bool dead = false;
    bool ownerLive = false;  // the owner was alive at the last sync
    bool massDirty = true;
    bool hasPendingType = false;
    b2BodyType pendingType = b2_dynamicBody;
};

struct ColliderEntry2D {
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

    Collider2D* collider = nullptr;
    // The collider's object and transform (a component keeps both for its life).
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    BodyEntry2D* body = nullptr;
    ObjectHandle handle;
    // ContactReceiver2D::generation() when neither object held a receiver (0: not known):
    // while it holds, a callback to this collider reaches nobody and is not made.
    std::uint64_t quietGeneration = 0;
    int layer = 0;
    bool dead = false;
    bool shapeDirty = true;
    bool onBodyTransform = false;  // on its body's own object, as when its fixtures were built
    b2Vec2 builtScale{1.0f, 1.0f};
    // The collider's placement on its body when its fixtures were built.
    b2Vec2 builtOffset{0.0f, 0.0f};
    float builtAngle = 0.0f;
    ObjectHandle rigidbodyHandle;  // none for a static collider
    std::uint64_t serial = 0;
    std::vector<b2Fixture*> fixtures;
    // The receivers on the collider's object [0] and on its body's object [1].
    std::array<ReceiverList2D, 2> receivers;
};

// Contact → index into the world's pair list: open addressing with linear probing, no
// allocation per entry.
class PairIndex2D {
  public:
    // The index stored for a contact, or nullptr.
    std::uint32_t* find(const b2Contact* contact);
    void insert(const b2Contact* contact, std::uint32_t index);
    void erase(const b2Contact* contact);
    void clear();

  private:
    struct Slot {
        const b2Contact* key = nullptr;
        std::uint32_t value = 0;
    };
    std::size_t home(const b2Contact* contact) const;
    void grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

struct JointEntry2D {
    HingeJoint2D* joint = nullptr;
    b2RevoluteJoint* b2joint = nullptr;
    bool dead = false;
};

class World2D : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
  public:
    static World2D& instance();

    void addCollider(Collider2D* collider);
    void removeCollider(Collider2D* collider);
    void addRigidbody(Rigidbody2D* rigidbody);
    void removeRigidbody(Rigidbody2D* rigidbody);
    void addJoint(HingeJoint2D* joint);
    void removeJoint(HingeJoint2D* joint);
    // Applies a body type now, or after the callbacks when they are running.
    void setBodyType(Rigidbody2D* rigidbody, RigidbodyType2D type);
    void massChanged(Rigidbody2D* rigidbody);

    b2World* world() { return world_.get(); }
    bool dispatching() const { return dispatching_; }

    void step(float dt);
    void syncTransforms();

    // Live fixtures passing the mask and trigger filter.
    bool accepts(const b2Fixture* fixture, std::uint32_t layerMask) const;
    static ColliderEntry2D* entryOf(const b2Fixture* fixture) {
        // GetUserData has no const overload in Box2D 2.4.
        return reinterpret_cast<ColliderEntry2D*>(
            const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }

    // Settings.
    b2Vec2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    std::array<std::uint32_t, 32> collisionMask;  // bit j of entry i: layers i and j touch

    // b2ContactListener, b2ContactFilter, b2DestructionListener.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}

  private:
    World2D();

    struct Pair {
        b2Contact* contact = nullptr;
        bool trigger = false;
        bool fresh = true;  // began in this step: no stay yet
        ObjectHandle colliderA, colliderB;
        // The fixtures' entries; they live at least as long as the contact.
        ColliderEntry2D* entryA = nullptr;
        ColliderEntry2D* entryB = nullptr;
    };
    struct Event {
        bool begin = true;
        bool trigger = false;
        ObjectHandle colliderA, colliderB;
        // A side that was quiet when the event came, while no receiver was made or deleted
        // and no collider left its entry since (the generation and count kept here).
        bool quietA = false, quietB = false;
        std::uint64_t generation = 0, detaches = 0;
        // Filled for collision begins: points from A's point of view, normal from A to B.
        std::array<ContactPoint2D, b2_maxManifoldPoints> points;
        int pointCount = 0;
        b2Vec2 normalAToB{0.0f, 0.0f};
        Vector2 velocityA, velocityB;
    };

    void ensureWorld();
    BodyEntry2D* bodyFor(Rigidbody2D* rigidbody);
    BodyEntry2D* newStaticBody(Collider2D* collider);
    void attach(ColliderEntry2D* entry);
    void detach(ColliderEntry2D* entry);
    void rebuildFixtures(ColliderEntry2D* entry);
    void applyMass(BodyEntry2D* body);
    void createJoint(JointEntry2D* entry);
    void reattachCollidersOf(Rigidbody2D* rigidbody, bool leaving);
    void collectGarbage();
    void syncBodies();
    void writeBack();
    void dispatch();
    const std::vector<ReceiverTarget2D>& receiversOn(ColliderEntry2D* entry, int slot,
                                                     GameObject* object);
    void deliver(const ObjectHandle& receiver, const ObjectHandle& other, bool trigger, int phase,
                 const Event* begin, b2Contact* contact, bool receiverIsA);
    Collision2D collisionFor(Collider2D* receiver, Collider2D* other, const Event* begin,
                             b2Contact* contact, bool receiverIsA) const;
    void ensureHooked();
    bool quiet(const ColliderEntry2D* entry) const {
        return !entry->dead && entry->quietGeneration == ContactReceiver2D::generation();
    }
    void stampQuiet(Event& ev, const ColliderEntry2D* a, const ColliderEntry2D* b) const;
    bool stillQuiet(const Event& ev) const {
        return ev.generation == ContactReceiver2D::generation() && ev.detaches == detaches_;
    }

    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    std::vector<std::unique_ptr<BodyEntry2D>> bodies_;
    std::vector<std::unique_ptr<ColliderEntry2D>> colliders_;
    std::vector<std::unique_ptr<JointEntry2D>> joints_;
    std::vector<Pair> pairs_;
    PairIndex2D pairIndex_;
    std::vector<Event> events_;
    std::vector<Event> dispatched_;  // the events of the dispatch under way (kept for its room)
    ReceiverList2D uncached_;        // deliver()'s receivers of an object whose collider left
    std::uint64_t nextSerial_ = 1;
    std::uint64_t detaches_ = 0;  // colliders that left an entry, ever
    // Something for collectGarbage to do: an entry died, a body is new, its type or mass
    // changed.
    bool garbage_ = false;
    bool dispatching_ = false;
    bool stepping_ = false;
    std::weak_ptr<int> hookAlive_;
};

}  // namespace engine::detail
