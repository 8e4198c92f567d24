/*
 * Runs solid bodies through Bullet and turns the resulting manifolds into sorted contact records.
 * Each step() sorts the world's colliders into static, kinematic and dynamic, gathers those of one
 * body into one SolidObject, sends the solver what changed, advances it once and writes poses and
 * velocities back. Every SolidObject remembers the values last exchanged, so a difference means
 * that the game wrote something. The Bullet world exists only while a dynamic body needs it, and
 * clear() tears it down together with all objects.
 */
#include "engine/physics3d/solid_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/game_object.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/physics3d/world3d.h"

namespace engine::detail {

namespace {

// These four helpers only copy components in the same order; axes and units are the same on both
// sides.
btVector3 bt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion bt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vector3 ours(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
Quaternion ours(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}
// Bit-exact comparisons: a value the game wrote differs from the one we keep even when
// the change is tiny.
bool same(const Vector3& a, const Vector3& b) {
    // NaN is unequal even to itself, which rebuildShape() uses to force the first pose through.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// A quaternion and its negation describe one rotation but count as different here, which costs no
// more than a repeated write.
bool same(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Box2D's mixing rules, as in the 2D layer: the larger bounciness, the geometric mean of
// the frictions.
btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // Bounciness 0.2 against 0.8 gives 0.8.
    return std::max(a->getRestitution(), b->getRestitution());
}
btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Frictions 0.4 and 0.9 give 0.6, and a frictionless side makes the whole pair frictionless.
    return std::sqrt(a->getFriction() * b->getFriction());
}

// Continuous bodies are swept and stop at the time of impact; the bounce comes from the
// ordinary contact in the next step at full speed. Bullet's predictive contacts would
// instead brake the body before the wall and lose most of its speed, so there are none.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void createPredictiveContacts(btScalar) override {}
};

// Pairs whose layers do not collide never reach the narrow phase.
class LayerFilter : public btOverlapFilterCallback {
  public:
    explicit LayerFilter(const std::array<std::uint32_t, 32>& mask) : mask_(mask) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        // An installed filter replaces Bullet's own group and mask test, so it is repeated here.
        // It is what keeps static and kinematic objects from pairing with each other.
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
            (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
            return false;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        const int la = oa->getUserIndex() & 31, lb = ob->getUserIndex() & 31;
        // Layers 3 and 5 test bit 5 of row 3. Only the row of the first object is read, so the
        // mask has to be symmetric for the order of a pair not to matter.
        return (mask_[static_cast<std::size_t>(la)] & (1u << lb)) != 0;
    }

  private:
    // Held by reference: the mask must outlive the filter, and changes to it are seen at once.
    const std::array<std::uint32_t, 32>& mask_;
};

}  // namespace

// The world takes pointers to the four members declared above it, so it must be built after them
// and destroyed before them. Keep the order of declaration.
struct BulletParts {
    explicit BulletParts(const std::array<std::uint32_t, 32>& mask)
        : dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration),
          filter(mask) {
        btContactSolverInfo& info = world.getSolverInfo();
        // Overlaps are always undone by moving the bodies apart, never by adding speed, so
        // a bounce reaches the height its restitution gives.
        info.m_splitImpulse = true;
        // Bullet splits the impulse for contacts whose distance is at or below this value. 0
        // therefore covers every overlap, while a negative value would leave shallow ones to be
        // solved through velocity.
        info.m_splitImpulsePenetrationThreshold = 0.0f;
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    LayerFilter filter;
};

// One collider as part of a solver object: its shape and its place in the object's frame.
struct SolidPart {
    ColliderEntry3D* entry = nullptr;
    bool sphere = true;
    float radius = 0.0f;
    Vector3 half;
    Vector3 offset;
    Quaternion rotation;

    // Any difference makes step() rebuild the shape. The entry counts as well, so a new collider
    // of equal size is a change. Static parts leave offset and rotation at their defaults, so
    // moving a static collider does not rebuild it.
    bool operator==(const SolidPart& o) const {
        return entry == o.entry && sphere == o.sphere && radius == o.radius && same(half, o.half) &&
               same(offset, o.offset) && same(rotation, o.rotation);
    }
};

// One Bullet object with the colliders it stands for. Bullet keeps raw pointers to the shapes and
// to this struct, so the struct owns or shares the shapes and stays at one address on the heap.
struct SolidObject {
    SolidKind kind = SolidKind::Static;
    Rigidbody* body = nullptr;
    // parts describes the shape in use; nextParts is gathered anew in each step and swapped in
    // when the two differ.
    std::vector<SolidPart> parts, nextParts;
    // Set when a collider claims the object during a step; objects left unclaimed are destroyed.
    bool touched = false;
    // Tells collectContacts() whether Bullet's child index names a part.
    bool compound = false;
    bool inWorld = false;
    std::size_t index = 0;                    // in SolidWorld::objects_
    std::shared_ptr<btCollisionShape> shape;  // shared with objects of the same shape
    std::vector<std::shared_ptr<btCollisionShape>> childShapes;
    std::unique_ptr<btCollisionObject> object;
    // No real layer is -1, so the first sync sends the layer; the material below works the same
    // way.
    int layer = -1;
    PhysicsMaterial3D material{-1.0f, -1.0f};
    // What the solver was last told or last answered, to see what the game changed since.
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity, angularVelocity, gravity;
    float mass = 0.0f;
    float ccd = -1.0f;
    Vector3 velocityBefore;  // for the contacts' relative velocity

    // Valid only for kinematic and dynamic objects, as a static one holds a plain
    // btCollisionObject.
    btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
};

namespace {

// The collider's placement relative to its body's object, from the local values along
// the chain (no round trip through world space, so it stays bit-equal between steps).
void placeInBody(const ColliderEntry3D& e, const Transform* bodyTransform, SolidPart& part) {
    const Collider* c = e.collider;
    Vector3 p = c->center();
    Quaternion r = Quaternion::identity;
    for (const Transform* t = c->transform(); t != nullptr && t != bodyTransform; t = t->parent()) {
        p = t->localRotation() * Vector3::scale(t->localScale(), p) + t->localPosition();
        r = t->localRotation() * r;
    }
    part.offset = Vector3::scale(bodyTransform->lossyScale(), p);
    part.rotation = r;
}

// The thinnest measure over all parts: a sphere of radius 0.5 with a box of half sizes (1, 0.2, 1)
// gives 0.2. Expects at least one part.
float smallestHalfSize(const SolidObject& o) {
    float m = std::numeric_limits<float>::max();
    for (const SolidPart& p : o.parts) {
        m = std::min(m, p.sphere ? p.radius : std::min({p.half.x, p.half.y, p.half.z}));
    }
    return m;
}

}  // namespace

// Colliders of the same kind and size share one Bullet shape (a thousand balls, one
// sphere), which keeps the narrow phase's memory small.
class ShapeCache {
  public:
    std::shared_ptr<btCollisionShape> get(const SolidPart& part) {
        // The leading 0 or 1 keeps spheres and boxes apart, so a radius cannot match a box with
        // the same first half size.
        const Key key = part.sphere ? Key{0.0f, part.radius, 0.0f, 0.0f}
                                    : Key{1.0f, part.half.x, part.half.y, part.half.z};
        // The cache holds weak pointers: a shape lives as long as some object uses it, and an
        // expired slot is filled again below.
        std::weak_ptr<btCollisionShape>& slot = shapes_[key];
        if (auto shape = slot.lock()) return shape;
        std::shared_ptr<btCollisionShape> shape;
        if (part.sphere)
            shape = std::make_shared<btSphereShape>(part.radius);
        else
            shape = std::make_shared<btBoxShape>(bt(part.half));
        slot = shape;
        // Waiting for the map to outgrow twice the last live count keeps pruning rare. With 40
        // live shapes the next one comes at 145 entries. The new slot is filled before this line,
        // so it survives.
        if (shapes_.size() > 2 * live_ + 64) prune();
        return shape;
    }

  private:
    using Key = std::array<float, 4>;
    void prune() {
        std::erase_if(shapes_, [](const auto& entry) { return entry.second.expired(); });
        live_ = shapes_.size();
    }
    std::map<Key, std::weak_ptr<btCollisionShape>> shapes_;
    std::size_t live_ = 0;
};

SolidWorld::SolidWorld(World3D& world) : world_(world), shapes_(std::make_unique<ShapeCache>()) {}

SolidWorld::~SolidWorld() {
    clear();
}

void SolidWorld::create() {
    // Both callbacks are globals of Bullet and so apply to every Bullet world in the process.
    gCalculateCombinedRestitutionCallback = &combinedRestitution;
    gCalculateCombinedFrictionCallback = &combinedFriction;
    bullet_ = std::make_unique<BulletParts>(world_.collisionMask);
    bullet_->world.setGravity(btVector3(0, 0, 0));  // each body carries its own
    maskCopy_.clear();                              // the layer filter is set up at the first step
}

// Objects go before the Bullet world, because each has to leave it and reset the pointers that
// bodies and entries hold. Taking the last one each time avoids moving others. The shape cache
// stays for the next create().
void SolidWorld::clear() {
    while (!objects_.empty()) destroyObject(objects_.back().get());
    bullet_.reset();
    contacts_.clear();
    points_.clear();
    dynamicCount_ = 0;
}

// Binary search, which relies on collectContacts() leaving the records sorted by key. The result
// points into contacts_ and holds until the next step() or clear(); null means that the pair did
// not touch.
const SolidContact* SolidWorld::contact(std::uint64_t key) const {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const SolidContact& c, std::uint64_t k) { return c.key < k; });
    return it != contacts_.end() && it->key == key ? &*it : nullptr;
}

// Creates only the record. Its parts are empty, so the first comparison with nextParts makes
// rebuildShape() build the Bullet object.
SolidObject* SolidWorld::makeObject(int kind, Rigidbody* body) {
    auto o = std::make_unique<SolidObject>();
    o->kind = static_cast<SolidKind>(kind);
    o->body = body;
    o->index = objects_.size();
    if (body != nullptr) body->solid_ = o.get();
    if (o->kind == SolidKind::Dynamic) ++dynamicCount_;
    objects_.push_back(std::move(o));
    return objects_.back().get();
}

// Unlinks the object from Bullet, its entries and its body before freeing it. An entry is reset
// only if it still points here, since it may already belong to another object.
void SolidWorld::destroyObject(SolidObject* o) {
    removeFromWorld(*o);
    for (SolidPart& p : o->parts) {
        if (p.entry != nullptr && p.entry->solid == o) {
            p.entry->solid = nullptr;
            p.entry->solidKind = SolidKind::None;
        }
    }
    for (SolidPart& p : o->nextParts) {
        if (p.entry != nullptr && p.entry->solid == o) p.entry->solid = nullptr;
    }
    if (o->body != nullptr) {
        o->body->solid_ = nullptr;
        o->body->sleeping_ = false;
    }
    if (o->kind == SolidKind::Dynamic) --dynamicCount_;
    const std::size_t i = o->index;
    // The last object fills the gap, so removal takes constant time but changes the order. With
    // five objects, removing index 1 puts the one from index 4 there, and its index must follow.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->index = i;
    }
    objects_.pop_back();
}

// When the last dynamic body goes, nothing is left to simulate, so the static and kinematic
// objects are dropped too.
void SolidWorld::removeBody(Rigidbody* body) {
    if (body->solid_ == nullptr) return;
    destroyObject(body->solid_);
    if (dynamicCount_ == 0) clear();
}

// Does nothing for an object that is already out, so callers need not check. Leaving the world
// also discards the object's pairs, which layer changes depend on.
void SolidWorld::removeFromWorld(SolidObject& o) {
    if (!o.inWorld || !bullet_) return;
    if (o.kind == SolidKind::Static)
        bullet_->world.removeCollisionObject(o.object.get());
    else
        bullet_->world.removeRigidBody(o.rigid());
    o.inWorld = false;
}

// Bullet picks the collision group and computes the bounds on entry, so flags, mass, shape, pose
// and layer must be set before this.
void SolidWorld::addToWorld(SolidObject& o) {
    if (o.kind == SolidKind::Static)
        bullet_->world.addCollisionObject(o.object.get());
    else
        bullet_->world.addRigidBody(o.rigid());
    o.inWorld = true;
}

void SolidWorld::rebuildShape(SolidObject& o) {
    // Bounds and cached contacts belong to the old shape, so the object leaves first; the sync
    // that follows puts it back.
    removeFromWorld(o);
    o.parts.swap(o.nextParts);
    // From here until setCollisionShape() the Bullet object may still point to a released shape,
    // so nothing in between may use it.
    o.childShapes.clear();
    const SolidPart& first = o.parts.front();
    // A plain shape sits at the object's origin without rotation, so a single part that is shifted
    // or turned also needs a compound.
    o.compound = o.parts.size() > 1 || !same(first.offset, Vector3::zero) ||
                 !same(first.rotation, Quaternion::identity);
    if (!o.compound) {
        o.shape = shapes_->get(first);
    } else {
        auto compound = std::make_shared<btCompoundShape>(true, static_cast<int>(o.parts.size()));
        for (const SolidPart& p : o.parts) {
            o.childShapes.push_back(shapes_->get(p));
            // Children are added in the order of parts, which lets collectContacts() use Bullet's
            // child index as a part index.
            compound->addChildShape(btTransform(bt(p.rotation), bt(p.offset)),
                                    o.childShapes.back().get());
        }
        o.shape = std::move(compound);
    }
    if (!o.object) {
        if (o.kind == SolidKind::Static) {
            o.object = std::make_unique<btCollisionObject>();
        } else {
            // Starts with mass 0 and no motion state. syncBody() sets the real mass of a dynamic
            // body, and poses are written and read directly.
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, o.shape.get());
            auto rigid = std::make_unique<btRigidBody>(info);
            if (o.kind == SolidKind::Kinematic) {
                rigid->setCollisionFlags(rigid->getCollisionFlags() |
                                         btCollisionObject::CF_KINEMATIC_OBJECT);
                // A kinematic body must stay awake for its motion to be turned into a speed in
                // every step.
                rigid->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                // Without this flag, adding the body would replace its own gravity with the zero
                // gravity of the world.
                rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                o.velocity = o.body->velocity_;
                o.angularVelocity = o.body->angularVelocity_;
                rigid->setLinearVelocity(bt(o.velocity));
                rigid->setAngularVelocity(bt(o.angularVelocity));
            }
            o.object = std::move(rigid);
        }
        // collectContacts() finds its way back from a manifold through this pointer.
        o.object->setUserPointer(&o);
        o.position = Vector3(NAN, NAN, NAN);  // the pose is set below, in the sync
    }
    o.object->setCollisionShape(o.shape.get());
    // The values from here down match no real setting, so the next sync sends mass, sweep size,
    // layer and material again.
    o.mass = -1.0f;  // inertia follows the new shape
    o.ccd = -1.0f;
    o.layer = -1;
    o.material = PhysicsMaterial3D{-1.0f, -1.0f};
    // With the pose set here, syncStatic() sees no move, and entering the world computes the
    // bounds from it.
    if (o.kind == SolidKind::Static) {
        const ColliderEntry3D& e = *first.entry;
        o.position = e.center;
        o.rotation = e.sphere ? Quaternion::identity : e.rotation;
        o.object->setWorldTransform(btTransform(bt(o.rotation), bt(o.position)));
    }
}

void SolidWorld::syncStatic(SolidObject& o) {
    const ColliderEntry3D& e = *o.parts.front().entry;
    const Quaternion rotation = e.sphere ? Quaternion::identity : e.rotation;
    const int layer = e.layer;
    const bool moved = !same(e.center, o.position) || !same(rotation, o.rotation);
    if (moved) {
        o.position = e.center;
        o.rotation = rotation;
        o.object->setWorldTransform(btTransform(bt(rotation), bt(e.center)));
    }
    // Taking the object out and adding it again makes the broadphase look for pairs under the new
    // layer.
    const bool relayer = layer != o.layer;
    if (relayer) {
        removeFromWorld(o);
        o.layer = layer;
        o.object->setUserIndex(layer);
    }
    if (!same(Vector3(e.material.friction, e.material.bounciness, 0),
              Vector3(o.material.friction, o.material.bounciness, 0))) {
        o.material = e.material;
        o.object->setFriction(e.material.friction);
        o.object->setRestitution(e.material.bounciness);
    }
    if (!o.inWorld) addToWorld(o);
    // Comes after addToWorld() because the update needs the broadphase proxy that the object gets
    // there.
    if (moved) bullet_->world.updateSingleAabb(o.object.get());
}

// Sends the solver what the game changed since the last writeBack(). Kinematic bodies pass on only
// pose, layer and material. For dynamic ones the solver is also given mass, velocities, gravity,
// forces, sweep size and sleep mode before the body enters the world.
void SolidWorld::syncBody(SolidObject& o, float dt) {
    Rigidbody& b = *o.body;
    btRigidBody* rigid = o.rigid();
    Transform* t = b.transform();
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    const int layer = b.gameObject()->layer() & 31;
    if (layer != o.layer) {
        removeFromWorld(o);
        o.layer = layer;
        rigid->setUserIndex(layer);
    }
    // The first part's material covers the whole body, whatever the other colliders carry.
    const PhysicsMaterial3D& m = o.parts.front().entry->material;
    if (m.friction != o.material.friction || m.bounciness != o.material.bounciness) {
        o.material = m;
        rigid->setFriction(m.friction);
        rigid->setRestitution(m.bounciness);
    }
    if (o.kind == SolidKind::Kinematic) {
        // Bullet derives the kinematic body's speed from this move.
        rigid->setWorldTransform(btTransform(bt(rotation), bt(position)));
        if (!o.inWorld) {
            // Bullet measures speed from the interpolation pose to the current one. Making them
            // equal on entry keeps the first step from seeing a jump from the origin as a huge
            // speed.
            rigid->setInterpolationWorldTransform(rigid->getWorldTransform());
            addToWorld(o);
        }
        o.position = position;
        o.rotation = rotation;
        return;
    }

    bool wake = false;
    // The kept pose is the one writeBack() last read, so a difference means that the transform was
    // moved from outside.
    if (!same(position, o.position) || !same(rotation, o.rotation)) {
        const btTransform pose(bt(rotation), bt(position));
        rigid->setWorldTransform(pose);
        rigid->setInterpolationWorldTransform(pose);
        o.position = position;
        o.rotation = rotation;
        wake = true;
    }
    if (b.mass_ != o.mass) {
        btVector3 inertia(0, 0, 0);
        // The solver gets the inertia of the actual shape, not the single value of
        // Rigidbody::inertia().
        o.shape->calculateLocalInertia(b.mass_, inertia);
        rigid->setMassProps(b.mass_, inertia);
        // The world-space tensor depends on rotation as well, so the pose is set before this.
        rigid->updateInertiaTensor();
        o.mass = b.mass_;
    }
    // Drag as for ballistic bodies: v /= 1 + drag·dt each step.
    if (b.drag_ > 0.0f) b.velocity_ *= 1.0f / (1.0f + b.drag_ * dt);
    // Drag changes the body's own values before they are compared below, so the slowed speed
    // reaches Bullet as a change. Drag 2 with dt 0.1 turns a speed of 6 into 5.
    if (b.angularDrag_ > 0.0f) b.angularVelocity_ *= 1.0f / (1.0f + b.angularDrag_ * dt);
    if (!same(b.velocity_, o.velocity)) {
        rigid->setLinearVelocity(bt(b.velocity_));
        o.velocity = b.velocity_;
        wake = true;
    }
    if (!same(b.angularVelocity_, o.angularVelocity)) {
        rigid->setAngularVelocity(bt(b.angularVelocity_));
        o.angularVelocity = b.angularVelocity_;
    }
    const Vector3 gravity = b.useGravity_ ? world_.gravity : Vector3::zero;
    if (!same(gravity, o.gravity)) {
        rigid->setGravity(bt(gravity));
        o.gravity = gravity;
    }
    // Bullet clears its forces after the step and ours are zeroed here, so each force acts for one
    // step. Impulses need no code of their own: they arrive as a changed velocity.
    if (b.force_.sqrMagnitude() > 0.0f) {
        rigid->applyCentralForce(bt(b.force_));
        b.force_ = Vector3::zero;
        wake = true;
    }
    if (b.torque_.sqrMagnitude() > 0.0f) {
        rigid->applyTorque(bt(b.torque_));
        b.torque_ = Vector3::zero;
        wake = true;
    }
    // A threshold of 0 turns the sweep off. A sphere of radius 0.1 at speed 50 moves 1.0 in a step
    // of 0.02 and is swept; at speed 4 it moves 0.08 and is not.
    const float ccd =
        b.collisionDetection_ == CollisionDetectionMode::Continuous ? smallestHalfSize(o) : 0.0f;
    if (ccd != o.ccd) {
        rigid->setCcdMotionThreshold(ccd);
        rigid->setCcdSweptSphereRadius(ccd);
        o.ccd = ccd;
    }
    if (!b.canSleep_ && rigid->getActivationState() != DISABLE_DEACTIVATION) {
        // Bullet's ordinary state setter does not leave DISABLE_DEACTIVATION, so switching back
        // below needs the forced call too. The timer is reset there so that the wait for sleep
        // starts afresh.
        rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else if (b.canSleep_ && rigid->getActivationState() == DISABLE_DEACTIVATION) {
        rigid->forceActivationState(ACTIVE_TAG);
        rigid->setDeactivationTime(0.0f);
    }
    if (!o.inWorld) addToWorld(o);
    if (wake) rigid->activate(true);
    // Taken after drag and the game's changes but before the solver acts, so contacts report the
    // speed of arrival and not that of the bounce.
    o.velocityBefore = b.velocity_;
}

void SolidWorld::writeBack(SolidObject& o) {
    Rigidbody& b = *o.body;
    btRigidBody* rigid = o.rigid();
    if (o.kind == SolidKind::Kinematic) {
        // The game owns a kinematic transform, so only the speed Bullet derived is kept, for the
        // contacts.
        o.velocityBefore = ours(rigid->getLinearVelocity());
        return;
    }
    const btTransform& pose = rigid->getWorldTransform();
    Transform* t = b.transform();
    t->setPosition(ours(pose.getOrigin()));
    t->setRotation(ours(pose.getRotation()));
    // Read back from the transform because a parent chain can round the value. Keeping Bullet's
    // own number could look like a move in the next step and wake the body.
    o.position = t->position();
    o.rotation = t->rotation();
    o.velocity = b.velocity_ = ours(rigid->getLinearVelocity());
    o.angularVelocity = b.angularVelocity_ = ours(rigid->getAngularVelocity());
    b.sleeping_ = rigid->getActivationState() == ISLAND_SLEEPING;
    for (SolidPart& p : o.parts) World3D::place(*p.entry);
}

// Returns true only if the solver ran. The phases depend on their order: classify colliders, drop
// unclaimed objects, rebuild and sync, simulate, write back, collect contacts.
bool SolidWorld::step(float dt) {
    contacts_.clear();
    points_.clear();
    // One registered body that is solid, not kinematic and has a solid collider is enough to need
    // Bullet; otherwise everything is released.
    bool any = false;
    for (Rigidbody* b : world_.bodies_) {
        if (b->isSolid_ && !b->isKinematic_ && b->solidParts_ > 0) {
            any = true;
            break;
        }
    }
    if (!any) {
        if (bullet_ || !objects_.empty()) clear();
        return false;
    }
    if (!bullet_) create();
    if (maskCopy_.empty() ||
        !std::equal(maskCopy_.begin(), maskCopy_.end(), world_.collisionMask.begin())) {
        // Layers that met may no longer: pairs are found again under the new rule. While
        // every layer meets every other, Bullet needs no filter.
        maskCopy_.assign(world_.collisionMask.begin(), world_.collisionMask.end());
        const bool all = std::all_of(maskCopy_.begin(), maskCopy_.end(),
                                     [](std::uint32_t row) { return row == 0xFFFFFFFFu; });
        // With no filter Bullet falls back on its group and mask test alone, which gives the same
        // result when every row is full.
        bullet_->world.getPairCache()->setOverlapFilterCallback(all ? nullptr : &bullet_->filter);
        for (auto& o : objects_) {
            if (o->inWorld)
                bullet_->world.getPairCache()->cleanProxyFromPairs(o->object->getBroadphaseHandle(),
                                                                   &bullet_->dispatcher);
        }
    }

    for (auto& o : objects_) {
        o->touched = false;
        o->nextParts.clear();
    }
    for (auto& up : world_.entries_) {
        ColliderEntry3D& e = *up;
        SolidKind kind = SolidKind::None;
        // Dead entries, triggers and colliders of ballistic bodies stay None and take no part. A
        // collider whose body is not registered counts as kinematic: it still blocks others and
        // follows its transform.
        if (!e.dead && !e.trigger && e.collider != nullptr) {
            if (e.body == nullptr)
                kind = SolidKind::Static;
            else if (e.body->isKinematic_ || !e.body->registered_)
                kind = SolidKind::Kinematic;
            else if (e.body->isSolid_)
                kind = SolidKind::Dynamic;
        }
        e.solidKind = kind;
        SolidObject* own = e.solid;
        if (kind == SolidKind::None || kind != SolidKind::Static) {
            if (own != nullptr && own->kind == SolidKind::Static) destroyObject(own);
            e.solid = nullptr;
        }
        if (kind == SolidKind::None) continue;
        SolidPart part;
        part.entry = &e;
        part.sphere = e.sphere;
        part.radius = e.radius;
        part.half = e.half;
        // Each static collider gets an object of its own, with no body behind it.
        if (kind == SolidKind::Static) {
            if (e.solid == nullptr || e.solid->kind != SolidKind::Static)
                e.solid = makeObject(static_cast<int>(SolidKind::Static), nullptr);
            e.solid->nextParts.push_back(part);
            e.solid->touched = true;
            continue;
        }
        SolidObject* o = e.body->solid_;
        // Kinematic and dynamic bodies are set up differently when created, so a change of kind
        // needs a new object.
        if (o != nullptr && o->kind != kind) {
            destroyObject(o);
            o = nullptr;
        }
        if (o == nullptr) o = makeObject(static_cast<int>(kind), e.body);
        placeInBody(e, e.body->transform(), part);
        o->nextParts.push_back(part);
        o->touched = true;
        e.solid = o;
    }
    // Going backwards suits the swap in destroyObject(): the object moved into the gap comes from
    // the end and has already been checked.
    for (std::size_t i = objects_.size(); i-- > 0;) {
        if (i >= objects_.size()) continue;
        SolidObject* o = objects_[i].get();
        if (!o->touched) destroyObject(o);
    }
    if (dynamicCount_ == 0) {
        clear();
        return false;
    }
    for (auto& up : objects_) {
        SolidObject& o = *up;
        // Must come before the sync, which reads the first part and the Bullet object. A new
        // object has no parts yet and so passes through here.
        if (o.parts != o.nextParts) rebuildShape(o);
        if (o.kind == SolidKind::Static)
            syncStatic(o);
        else
            syncBody(o, dt);
    }

    // With 0 substeps Bullet takes one step of exactly dt instead of dividing time into its own
    // fixed steps.
    bullet_->world.stepSimulation(dt, 0);

    for (auto& up : objects_) {
        if (up->kind != SolidKind::Static) writeBack(*up);
    }
    // Has to follow writeBack(), which fills in the velocities of kinematic bodies used here.
    collectContacts();
    return true;
}

// Reads every manifold, keeps the touching points and groups them by collider pair. Each pair is
// described from the side of the lower serial, so the result does not depend on which object
// Bullet lists first.
void SolidWorld::collectContacts() {
    // Points go to points_ in the solver's order, one record per run of points of one pair
    // (a manifold holds one pair: compound shapes have a manifold per child).
    btCollisionDispatcher& dispatcher = bullet_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int n = manifold->getNumContacts();
        if (n == 0) continue;
        auto* a = static_cast<SolidObject*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<SolidObject*>(manifold->getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr) continue;
        const Vector3 va = a->kind == SolidKind::Static ? Vector3() : a->velocityBefore;
        const Vector3 vb = b->kind == SolidKind::Static ? Vector3() : b->velocityBefore;
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& pt = manifold->getContactPoint(i);
            // Touching: overlapping when the step began, or pushed apart by it.
            if (pt.getDistance() > 0.0f && pt.getAppliedImpulse() <= 0.0f) continue;
            // For a plain shape Bullet's index does not name a part, so its only part, 0, is
            // taken.
            const int ia = a->compound ? pt.m_index0 : 0;
            const int ib = b->compound ? pt.m_index1 : 0;
            if (ia < 0 || ib < 0 || ia >= static_cast<int>(a->parts.size()) ||
                ib >= static_cast<int>(b->parts.size()))
                continue;
            const ColliderEntry3D* ea = a->parts[static_cast<std::size_t>(ia)].entry;
            const ColliderEntry3D* eb = b->parts[static_cast<std::size_t>(ib)].entry;
            const bool aLower = ea->serial < eb->serial;
            const std::uint64_t lo = std::min(ea->serial, eb->serial);
            const std::uint64_t hi = std::max(ea->serial, eb->serial);
            // The lower serial fills the upper half: 3 and 7 give 12884901895 in either order.
            // Serials must fit in 32 bits to keep keys distinct.
            const std::uint64_t key = lo << 32 | hi;
            ContactPoint p;
            p.point = ours((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 towards body 0.
            p.normal = ours(pt.m_normalWorldOnB);
            // After this the normal points towards the collider with the lower serial. The
            // relative velocity below is that of the higher serial minus the lower, so its dot
            // product with the normal is positive while the two approach.
            if (!aLower) p.normal = p.normal * -1.0f;
            p.separation = pt.getDistance();
            if (contacts_.empty() || contacts_.back().key != key ||
                contacts_.back().first + contacts_.back().count != points_.size()) {
                contacts_.push_back(SolidContact{key, static_cast<std::uint32_t>(points_.size()), 0,
                                                 aLower ? vb - va : va - vb});
            }
            points_.push_back(p);
            ++contacts_.back().count;
        }
    }
    // Only the records move. Their first index still leads to the right points, and records with
    // equal keys keep the solver's order.
    std::stable_sort(contacts_.begin(), contacts_.end(),
                     [](const SolidContact& x, const SolidContact& y) { return x.key < y.key; });
    // Runs of one pair from different manifolds (not expected; kept correct all the same)
    // are joined into one record.
    bool split = false;
    for (std::size_t i = 1; i < contacts_.size() && !split; ++i)
        split = contacts_[i].key == contacts_[i - 1].key;
    if (!split) return;
    std::vector<ContactPoint> joined;
    std::vector<SolidContact> records;
    // Copies the points in record order so that each pair owns one unbroken range: runs of 2 and 1
    // points become one record with count 3. The relative velocity of the first run is kept.
    for (const SolidContact& c : contacts_) {
        if (records.empty() || records.back().key != c.key)
            records.push_back(SolidContact{c.key, static_cast<std::uint32_t>(joined.size()), 0,
                                           c.relativeVelocity});
        for (std::uint32_t k = 0; k < c.count; ++k) joined.push_back(points_[c.first + k]);
        records.back().count += c.count;
    }
    points_.swap(joined);
    contacts_.swap(records);
}

}  // namespace engine::detail
