/*
 * Runs a Box2D world behind the engine's 2D components, with an entry object between a component
 * and its Box2D counterpart. A step copies moved transforms into the bodies, rebuilds changed
 * fixtures, advances Box2D, writes the poses back and then runs the contact callbacks from the
 * events that Box2D's listener calls have queued. Removing a component only marks its entry dead;
 * collectGarbage frees entries and Box2D objects later, outside steps and callbacks, and drops the
 * world when nothing is left. The flags stepping_ and dispatching_ hold it back, and garbage_ must
 * be set by whatever leaves it work.
 */
#include "engine/physics2d/world2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <exception>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/component_pool.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/hinge_joint2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine::detail {

namespace {

b2Vec2 toB2(const Vector2& v) {
    return b2Vec2(v.x, v.y);
}
Vector2 fromB2(const b2Vec2& v) {
    return Vector2(v.x, v.y);
}

// Dynamic leaves the switch for the last return, so a value outside the enum also becomes a
// dynamic body.
b2BodyType toB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// The angle about z in radians of a rotation. A rotation about z alone (what the 2D layer
// writes, and what 2D scenes set) is read directly; any other through its Euler angles.
float zRadians(const Quaternion& q) {
    // A turn by t about z has z = sin(t/2) and w = cos(t/2), so atan2 gives half the angle. For 90
    // degrees both are 0.7071, atan2 gives 0.7854 and the result is 1.5708.
    if (q.x == 0.0f && q.y == 0.0f) return 2.0f * std::atan2(q.z, q.w);
    return q.eulerAngles().z * Mathf::Deg2Rad;
}

// The rotation about z by an angle in radians.
Quaternion aboutZ(float radians) {
    return Quaternion(0.0f, 0.0f, std::sin(0.5f * radians), std::cos(0.5f * radians));
}

// Exact comparison without a tolerance, since the synced rotation is a copy of what the transform
// held. q and -q count as different here although they describe the same turn.
bool sameRotation(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A transform's world pose; a root's (most bodies') without a call into the hierarchy.
Vector3 worldPosition(const Transform* t) {
    return t->parent() == nullptr ? t->localPosition() : t->position();
}
Quaternion worldRotation(const Transform* t) {
    return t->parent() == nullptr ? t->localRotation() : t->rotation();
}
Vector3 worldScale(const Transform* t) {
    return t->parent() == nullptr ? t->localScale() : t->lossyScale();
}

// A transform's 2D pose: x, y and the rotation about z in degrees.
void poseOf(const Transform* t, b2Vec2& position, float& degrees) {
    const Vector3 p = t->position();
    position.Set(p.x, p.y);
    degrees = zRadians(t->rotation()) * Mathf::Rad2Deg;
}

// Reads a body's pose from its transform into the entry.
void readPose(BodyEntry2D& entry) {
    // The synced pose is the last one on which transform and body agreed. syncTransforms compares
    // against it to find transforms that were moved from code.
    const Vector3 p = worldPosition(entry.transform);
    entry.syncedPosition.Set(p.x, p.y);
    entry.syncedRotation = worldRotation(entry.transform);
    entry.syncedRadians = zRadians(entry.syncedRotation);
}

// The live collider behind a handle that a collider gave (no cast needed: the handle's
// generation names that very object).
Collider2D* colliderOf(const ObjectHandle& handle) {
    return static_cast<Collider2D*>(Object::resolve(handle));
}

// The contact receiver inside a component, or nullptr when its class is none. The cast is
// made once per class; the receiver's place inside an object of that class is remembered.
ContactReceiver2D* receiverOf(Component* comp) {
    // Marks a class that is no receiver. 0 cannot serve for this, as it is a possible distance
    // between the two bases.
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    // Keyed by the class's type information itself (a lookup hashes no name), with a small
    // direct-mapped cache in front for the few classes a scene's colliders carry.
    struct Slot {
        // Null equals no class's type information, so an unused slot misses on its first lookup.
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNone;
    };
    static std::array<Slot, 32> recent;
    static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(*comp);
    // The low four bits are dropped because aligned addresses hardly differ there. Two classes
    // that share a slot merely replace each other and are refilled from offsets.
    Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % recent.size()];
    if (slot.type != type) {
        auto it = offsets.find(type);
        if (it == offsets.end()) {
            // A cast sideways from one base to another. The distance between the two bases is the
            // same in every object of the same complete class, so if the receiver part starts 64
            // bytes after the component, 64 serves for all later objects of that class.
            auto* r = dynamic_cast<ContactReceiver2D*>(comp);
            const std::ptrdiff_t offset = r == nullptr ? kNone
                                                       : reinterpret_cast<const char*>(r) -
                                                             reinterpret_cast<const char*>(comp);
            it = offsets.emplace(type, offset).first;
        }
        slot = {type, it->second};
    }
    if (slot.offset == kNone) return nullptr;
    return reinterpret_cast<ContactReceiver2D*>(reinterpret_cast<char*>(comp) + slot.offset);
}

// The first live Rigidbody2D on the collider's object or its parents, skipping `excluded`.
Rigidbody2D* findRigidbody(const Collider2D* collider, const Rigidbody2D* excluded) {
    // The walk starts at the collider's own object, so the nearest body wins. Bodies on inactive
    // objects are returned too and callers must check for that; `excluded` lets a body that is
    // leaving be passed over while it is still on its object.
    for (Transform* t = collider->transform(); t != nullptr; t = t->parent()) {
        for (Rigidbody2D* rb : t->gameObject()->getComponents<Rigidbody2D>()) {
            if (rb != excluded && !rb->isDestroyed()) return rb;
        }
    }
    return nullptr;
}

// Twice the signed area of a point list (0 for a degenerate one).
float doubleArea(const std::vector<b2Vec2>& pts) {
    // Shoelace sum over the edges, with the last point joined to the first. The unit square (0,0),
    // (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2; in clockwise order it gives -2, so callers that
    // only want the size take the absolute value.
    float a = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const b2Vec2& p = pts[i];
        const b2Vec2& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - p.y * q.x;
    }
    return a;
}

}  // namespace

namespace {

// Fixed-size blocks for one entry type, carved in order from chunks kept for the process; a
// freed block is reused first. Under the address sanitizer each entry is a heap allocation
// of its own, so that a use after free is still caught.
template <class T>
class EntrySlab {
  public:
    // The pool serves exactly sizeof(T), and anything else goes to the heap. release() repeats
    // this test to tell where the memory came from, so the pool setting has to stay the same for
    // as long as an entry lives.
    static void* allocate(std::size_t size) {
        if (size != sizeof(T) || !componentPoolEnabled()) return ::operator new(size);
        EntrySlab& s = instance();
        if (s.free_ != nullptr) {
            Block* b = s.free_;
            s.free_ = b->next;
            return b;
        }
        // used_ counts within the last chunk only; the earlier ones are full. After 256 blocks the
        // next call adds a chunk and starts again at 0.
        if (s.chunks_.empty() || s.used_ == kPerChunk) {
            s.chunks_.push_back(std::make_unique<Block[]>(kPerChunk));
            s.used_ = 0;
        }
        return &s.chunks_.back()[s.used_++];
    }
    static void release(void* memory, std::size_t size) {
        if (size != sizeof(T) || !componentPoolEnabled()) {
            ::operator delete(memory);
            return;
        }
        EntrySlab& s = instance();
        Block* b = static_cast<Block*>(memory);
        // The link is kept in the freed block's own bytes, so the free list needs no storage and
        // release() allocates nothing.
        b->next = s.free_;
        s.free_ = b;
    }

  private:
    // Sized and aligned for the larger of the link and the entry, so one block can hold either in
    // turn.
    union Block {
        Block* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static constexpr std::size_t kPerChunk = 256;
    // Never destroyed: the world, a static itself, may free entries at exit.
    static EntrySlab& instance() {
        static EntrySlab* slab = new EntrySlab;
        return *slab;
    }
    // Growing this vector moves the pointers to the chunks but not the blocks, so entries keep
    // their addresses.
    std::vector<std::unique_ptr<Block[]>> chunks_;
    std::size_t used_ = 0;
    Block* free_ = nullptr;
};

}  // namespace

// make_unique picks up these class operators by itself, so the places that create entries need not
// know of the pool.
void* BodyEntry2D::operator new(std::size_t size) {
    return EntrySlab<BodyEntry2D>::allocate(size);
}
void BodyEntry2D::operator delete(void* memory, std::size_t size) {
    EntrySlab<BodyEntry2D>::release(memory, size);
}
void* ColliderEntry2D::operator new(std::size_t size) {
    return EntrySlab<ColliderEntry2D>::allocate(size);
}
void ColliderEntry2D::operator delete(void* memory, std::size_t size) {
    EntrySlab<ColliderEntry2D>::release(memory, size);
}

std::size_t PairIndex2D::home(const b2Contact* contact) const {
    // Fibonacci hashing of the address; its low bits are alignment.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(contact));
    // The upper half of the product is well mixed. The mask works only for a power-of-two size,
    // such as 63 for 64 slots, and the table must not be empty.
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

// Linear probing from the home slot. The loop ends because insert() keeps at least half of the
// slots empty. The pointer returned holds only until the next insert, erase or clear.
std::uint32_t* PairIndex2D::find(const b2Contact* contact) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(contact);; i = (i + 1) & mask) {
        if (slots_[i].key == contact) return &slots_[i].value;
        if (slots_[i].key == nullptr) return nullptr;
    }
}

void PairIndex2D::insert(const b2Contact* contact, std::uint32_t index) {
    // Grows before the table gets more than half full: 64 slots take 32 contacts and the 33rd
    // doubles them. An empty table also passes this test, as 2 > 0, and gets its first slots here.
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(contact);
    while (slots_[i].key != nullptr && slots_[i].key != contact) i = (i + 1) & mask;
    // A contact already present keeps its slot and gets the new index, so it is not counted twice.
    if (slots_[i].key == nullptr) ++size_;
    slots_[i] = {contact, index};
}

// Forgetting an unknown contact does nothing. No deleted marker is left behind, which is why the
// run after the gap has to be repaired.
void PairIndex2D::erase(const b2Contact* contact) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(contact);
    while (slots_[i].key != contact) {
        if (slots_[i].key == nullptr) return;
        i = (i + 1) & mask;
    }
    --size_;
    // Backward shift: later entries of the run move into the gap unless that would put
    // them before their home slot.
    for (std::size_t j = i;;) {
        j = (j + 1) & mask;
        if (slots_[j].key == nullptr) break;
        const std::size_t k = home(slots_[j].key);
        // An entry stays if its home k lies after the gap i and up to its place j, going round the
        // end. With i = 5 and j = 6, home 6 stays and home 5 moves. With i = 62 and j = 1, home 0
        // stays and home 62 moves, because a search from 62 would stop at the gap.
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    // The gap has moved to the end of the run, and emptying it there lets searches stop.
    slots_[i] = Slot{};
}

void PairIndex2D::clear() {
    slots_.clear();
    size_ = 0;
}

// A home slot depends on the table size, so every entry is inserted anew instead of being copied.
// size_ restarts at 0 because insert() counts them again, and the doubled table has room for all
// of them without growing again.
void PairIndex2D::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 64 : old.size() * 2);
    size_ = 0;
    for (const Slot& s : old) {
        if (s.key != nullptr) insert(s.key, s.value);
    }
}

World2D& World2D::instance() {
    static World2D world;
    return world;
}

World2D::World2D() {
    // All 32 bits set in every row: at the start, each layer collides with every layer.
    collisionMask.fill(0xFFFFFFFFu);
}

// With no current engine nothing is hooked, and the next component that enters the world tries
// again.
void World2D::ensureHooked() {
    if (!hookAlive_.expired()) return;
    Engine* engine = Engine::current();
    if (engine == nullptr) return;
    // The hook owns the token, so the token dies with the engine's hook list: a new engine
    // gets a new hook.
    auto token = std::make_shared<int>(0);
    hookAlive_ = token;
    engine->addHook(FramePhase::PhysicsStep, [token] {
        World2D::instance().step(static_cast<float>(Time::fixedDeltaTime()));
    });
}

// The world is made on first need, and again after collectGarbage has dropped it. The listeners
// are set before any body exists, so no contact goes unseen.
void World2D::ensureWorld() {
    if (world_) return;
    world_ = std::make_unique<b2World>(gravity);
    world_->SetContactListener(this);
    world_->SetContactFilter(this);
    world_->SetDestructionListener(this);
    // A default definition is a static body at the origin. It carries no fixtures and serves as
    // the other end of joints without a connected body.
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
}

// Returns the existing entry if there is one, so a collider and its rigidbody may be enabled in
// either order: whichever comes first creates the body and the other finds it.
BodyEntry2D* World2D::bodyFor(Rigidbody2D* rb) {
    if (rb->entry_ != nullptr) return rb->entry_;
    ensureWorld();
    auto entry = std::make_unique<BodyEntry2D>();
    garbage_ = true;
    entry->rigidbody = rb;
    entry->transform = rb->transform();
    entry->owner = rb->handle();
    readPose(*entry);
    // Everything that was set on the component before it had a body enters Box2D here, with the
    // angular velocity turned from degrees into radians.
    b2BodyDef def;
    def.type = toB2(rb->bodyType_);
    def.position = entry->syncedPosition;
    def.angle = entry->syncedRadians;
    def.linearVelocity = toB2(rb->velocity_);
    def.angularVelocity = rb->angularVelocity_ * Mathf::Deg2Rad;
    def.linearDamping = rb->drag_;
    def.angularDamping = rb->angularDrag_;
    def.gravityScale = rb->gravityScale_;
    def.fixedRotation = rb->freezeRotation_;
    def.bullet = rb->detection_ == CollisionDetectionMode2D::Continuous;
    entry->body = world_->CreateBody(&def);
    // A plain pointer is enough because bodies_ owns the entry through a unique_ptr, so the
    // address holds while the vector grows.
    rb->entry_ = entry.get();
    bodies_.push_back(std::move(entry));
    return rb->entry_;
}

// A collider without a usable rigidbody gets a static body of its own. The entry's rigidbody stays
// null and its owner is the collider, by which collectGarbage knows to free the body together with
// that collider.
BodyEntry2D* World2D::newStaticBody(Collider2D* collider) {
    ensureWorld();
    auto entry = std::make_unique<BodyEntry2D>();
    garbage_ = true;
    entry->transform = collider->transform();
    entry->owner = collider->handle();
    readPose(*entry);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = entry->syncedPosition;
    def.angle = entry->syncedRadians;
    entry->body = world_->CreateBody(&def);
    bodies_.push_back(std::move(entry));
    return bodies_.back().get();
}

void World2D::addCollider(Collider2D* collider) {
    if (collider->entry_ != nullptr) return;
    ensureHooked();
    auto entry = std::make_unique<ColliderEntry2D>();
    entry->collider = collider;
    entry->object = collider->gameObject();
    entry->transform = collider->transform();
    entry->handle = collider->handle();
    entry->serial = nextSerial_++;
    // Kept here so that the contact filter need not ask the object. syncTransforms notices when
    // the object's layer has changed.
    entry->layer = collider->gameObject()->layer();
    collider->entry_ = entry.get();
    ColliderEntry2D* e = entry.get();
    colliders_.push_back(std::move(entry));
    attach(e);
}

// Picks the body that carries the collider. A rigidbody on an inactive object does not count, and
// the collider then stands on its own static body until addRigidbody moves it over.
void World2D::attach(ColliderEntry2D* entry) {
    Rigidbody2D* rb = findRigidbody(entry->collider, nullptr);
    if (rb != nullptr && rb->isRunning()) {
        entry->body = bodyFor(rb);
        entry->rigidbodyHandle = rb->handle();
    } else if (rb != nullptr && rb->gameObject()->activeInHierarchy()) {
        // The body's own onEnable comes later in this activation.
        entry->body = bodyFor(rb);
        entry->rigidbodyHandle = rb->handle();
    } else {
        entry->body = newStaticBody(entry->collider);
        entry->rigidbodyHandle = {};
    }
    entry->shapeDirty = true;
    rebuildFixtures(entry);
}

// The component is cut loose at once, but the entry stays in colliders_ because fixtures and pairs
// still hold its address. Events are stamped with detaches_, so a count that has moved on shows
// that entries were detached after they were raised.
void World2D::detach(ColliderEntry2D* entry) {
    if (entry->collider != nullptr) entry->collider->entry_ = nullptr;
    entry->collider = nullptr;
    entry->dead = true;
    garbage_ = true;
    ++detaches_;
}

void World2D::removeCollider(Collider2D* collider) {
    if (collider->entry_ == nullptr) return;
    detach(collider->entry_);
    // Does nothing during a step or a dispatch; the end of step() then collects the entry.
    collectGarbage();
}

// The body is made even when no collider belongs to it. After that, colliders on this object or
// below it that stood on a static body or on a body higher up are taken over.
void World2D::addRigidbody(Rigidbody2D* rb) {
    ensureHooked();
    bodyFor(rb);
    reattachCollidersOf(rb, false);
    collectGarbage();
}

void World2D::removeRigidbody(Rigidbody2D* rb) {
    BodyEntry2D* entry = rb->entry_;
    if (entry == nullptr) return;
    if (entry->body != nullptr) {
        // Saved so that a body that is enabled again goes on with the same motion. This has to
        // come before entry_ is cleared, and the fields also answer the velocity getters from then
        // on.
        rb->velocity_ = fromB2(entry->body->GetLinearVelocity());
        rb->angularVelocity_ = entry->body->GetAngularVelocity() * Mathf::Rad2Deg;
    }
    // The colliders must move while the entry is still alive and linked; once it is dead, the
    // collection below frees its body.
    reattachCollidersOf(rb, true);
    entry->dead = true;
    garbage_ = true;
    entry->rigidbody = nullptr;
    rb->entry_ = nullptr;
    collectGarbage();
}

// Moves colliders to another body when rb enters or leaves. Entering takes those whose nearest
// rigidbody is now rb; leaving moves those that carry its handle.
void World2D::reattachCollidersOf(Rigidbody2D* rb, bool leaving) {
    Transform* rbTransform = rb->transform();
    // Fixed before the loop because replacements are appended to the same vector and must not be
    // visited themselves.
    const std::size_t count = colliders_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ColliderEntry2D* e = colliders_[i].get();
        if (e->dead || e->collider == nullptr) continue;
        Collider2D* c = e->collider;
        if (leaving) {
            if (e->rigidbodyHandle != rb->handle()) continue;
        } else {
            if (e->rigidbodyHandle == rb->handle()) continue;
            if (!c->transform()->isChildOf(rbTransform)) continue;
            // A collider below rb may have a nearer rigidbody in between, and it then stays with
            // that one.
            if (findRigidbody(c, nullptr) != rb) continue;
        }
        // A fresh entry on the new body; the old one leaves with the garbage.
        detach(e);
        auto entry = std::make_unique<ColliderEntry2D>();
        entry->collider = c;
        entry->object = c->gameObject();
        entry->transform = c->transform();
        entry->handle = c->handle();
        entry->serial = nextSerial_++;
        entry->layer = c->gameObject()->layer();
        c->entry_ = entry.get();
        ColliderEntry2D* ne = entry.get();
        colliders_.push_back(std::move(entry));
        if (leaving) {
            // rb is still on its object, so it has to be skipped by name. Without another active
            // body further up, the collider gets a static body where it stands.
            Rigidbody2D* next = findRigidbody(c, rb);
            if (next != nullptr && next->gameObject()->activeInHierarchy()) {
                ne->body = bodyFor(next);
                ne->rigidbodyHandle = next->handle();
            } else {
                ne->body = newStaticBody(c);
            }
            ne->shapeDirty = true;
            rebuildFixtures(ne);
        } else {
            ne->body = bodyFor(rb);
            ne->rigidbodyHandle = rb->handle();
            rebuildFixtures(ne);
        }
    }
}

// The entry is kept even if the Box2D joint cannot be made yet; syncTransforms tries again at each
// step.
void World2D::addJoint(HingeJoint2D* joint) {
    if (joint->entry_ != nullptr) return;
    ensureHooked();
    auto entry = std::make_unique<JointEntry2D>();
    entry->joint = joint;
    joint->entry_ = entry.get();
    joints_.push_back(std::move(entry));
    createJoint(joint->entry_);
}

void World2D::removeJoint(HingeJoint2D* joint) {
    JointEntry2D* entry = joint->entry_;
    if (entry == nullptr) return;
    entry->joint = nullptr;
    entry->dead = true;
    garbage_ = true;
    joint->entry_ = nullptr;
    collectGarbage();
}

// May be called again and again: it builds at most one Box2D joint, and returns without a word
// while either rigidbody has no body in the world.
void World2D::createJoint(JointEntry2D* entry) {
    if (entry->dead || entry->b2joint != nullptr || entry->joint == nullptr) return;
    HingeJoint2D* h = entry->joint;
    Rigidbody2D* own = h->getComponent<Rigidbody2D>();
    if (own == nullptr || own->entry_ == nullptr) return;
    Rigidbody2D* connected = h->connectedBody();
    b2Body* bodyA = ground_;
    if (connected != nullptr) {
        if (connected->entry_ == nullptr) return;  // waits for the connected body
        bodyA = connected->entry_->body;
    }
    b2Body* bodyB = own->entry_->body;
    const Vector3 worldAnchor3 =
        h->transform()->transformPoint(Vector3(h->anchor().x, h->anchor().y, 0.0f));
    const b2Vec2 worldAnchor(worldAnchor3.x, worldAnchor3.y);
    b2RevoluteJointDef def;
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    // The connected anchor is placed where the joint's own anchor is now, so the two ends meet
    // from the start. With body A unturned at (2, 0) and the anchor at (3, 1) it becomes (1, 1),
    // which is also stored in the component.
    if (h->autoConfigureConnectedAnchor()) {
        def.localAnchorA = bodyA->GetLocalPoint(worldAnchor);
        h->connectedAnchor_ = fromB2(def.localAnchorA);
    } else {
        def.localAnchorA = toB2(h->connectedAnchor());
    }
    def.localAnchorB = bodyB->GetLocalPoint(worldAnchor);
    // Makes the joint angle 0 in the current pose, and the limits count from there. With bodies at
    // 10 and 30 degrees the reference is 20, so limits of -45 and 45 allow a difference between
    // -25 and 65 degrees.
    def.referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
    def.collideConnected = h->enableCollision();
    def.enableMotor = h->useMotor();
    def.motorSpeed = h->motor().motorSpeed * Mathf::Deg2Rad;
    def.maxMotorTorque = h->motor().maxMotorTorque;
    def.enableLimit = h->useLimits();
    def.lowerAngle = h->limits().min * Mathf::Deg2Rad;
    def.upperAngle = h->limits().max * Mathf::Deg2Rad;
    entry->b2joint = static_cast<b2RevoluteJoint*>(world_->CreateJoint(&def));
}

// Without an entry there is nothing to do, because bodyFor reads the type from the component
// later.
void World2D::setBodyType(Rigidbody2D* rb, RigidbodyType2D type) {
    BodyEntry2D* entry = rb->entry_;
    if (entry == nullptr) return;
    if (dispatching_) {
        // Changing the type destroys the body's contacts, which the callbacks are reading.
        entry->hasPendingType = true;
        garbage_ = true;
        // Applied by collectGarbage after the callbacks. If several types are set during one
        // dispatch, the last one holds.
        entry->pendingType = toB2(type);
        return;
    }
    entry->body->SetType(toB2(type));
    // SetType recomputes the mass from the fixtures, so the component's own mass has to be applied
    // again.
    entry->massDirty = true;
    garbage_ = true;
    applyMass(entry);
}

// Setting a mass leaves the contacts alone, so unlike a type change it is not put off during
// callbacks.
void World2D::massChanged(Rigidbody2D* rb) {
    if (rb->entry_ == nullptr) return;
    rb->entry_->massDirty = true;
    garbage_ = true;
    applyMass(rb->entry_);
}

// Replaces all fixtures of a collider. Destroying a fixture ends its touching contacts, so after a
// rebuild receivers get an exit, and an enter if the new shape touches at the next step.
void World2D::rebuildFixtures(ColliderEntry2D* entry) {
    Collider2D* c = entry->collider;
    BodyEntry2D* body = entry->body;
    if (c == nullptr || body == nullptr || body->body == nullptr) return;
    for (b2Fixture* f : entry->fixtures) body->body->DestroyFixture(f);
    entry->fixtures.clear();

    // The collider's placement on its body.
    const Vector3 s3 = c->transform()->lossyScale();
    b2Vec2 offset(0.0f, 0.0f);
    float angle = 0.0f;
    entry->onBodyTransform = c->transform() == body->transform;
    if (!entry->onBodyTransform) {
        b2Vec2 cp, bp;
        float ca, ba;
        poseOf(c->transform(), cp, ca);
        poseOf(body->transform, bp, ba);
        // The distance in world space is turned back by the body's angle to give a place in the
        // body's frame. For a body at (1, 0) turned by 90 degrees and a collider at (1, 2), the
        // distance (0, 2) becomes the offset (2, 0).
        offset = b2MulT(b2Rot(ba * Mathf::Deg2Rad), cp - bp);
        angle = ca - ba;
    }
    // What the fixtures were built from, for syncTransforms to compare with later.
    entry->builtOffset = offset;
    entry->builtAngle = angle;
    entry->builtScale.Set(s3.x, s3.y);
    entry->shapeDirty = false;
    const b2Transform place(offset, b2Rot(angle * Mathf::Deg2Rad));
    // Scales a point first and then turns and shifts it. A Box2D fixture has no transform of its
    // own, so the placement must go into the points themselves.
    auto map = [&](const Vector2& p) { return b2Mul(place, b2Vec2(p.x * s3.x, p.y * s3.y)); };

    std::vector<Shape2D> shapes;
    c->describe(shapes);
    b2FixtureDef def;
    def.density = c->density();
    def.friction = c->friction();
    def.restitution = c->bounciness();
    def.isSensor = c->isTrigger();
    // The fixture carries the address of its entry, so an entry must not be freed before its
    // fixtures are destroyed.
    def.userData.pointer = reinterpret_cast<uintptr_t>(entry);
    // Box2D copies the shape inside CreateFixture, so the local shapes below may go out of scope
    // afterwards.
    auto add = [&](const b2Shape& shape) {
        def.shape = &shape;
        entry->fixtures.push_back(body->body->CreateFixture(&def));
    };
    for (const Shape2D& s : shapes) {
        switch (s.kind) {
            case Shape2D::Kind::Circle: {
                // A circle cannot become an ellipse, so the larger scale counts: radius 0.5 at
                // scale (2, 3) gives 1.5. The absolute value covers mirrored objects.
                const float r = s.radius * std::max(std::fabs(s3.x), std::fabs(s3.y));
                // Written as a negated comparison so that a radius that is not a number is left
                // out as well.
                if (!(r > b2_linearSlop * 0.5f)) {
                    Console::warning("[Physics2D] Collider on '" + c->name() +
                                     "' is too small; left out");
                    continue;
                }
                b2CircleShape circle;
                circle.m_p = map(s.center);
                circle.m_radius = r;
                add(circle);
                break;
            }
            case Shape2D::Kind::Polygon: {
                std::vector<b2Vec2> pts;
                for (const Vector2& p : s.points) pts.push_back(map(p));
                // Box2D welds corners closer than its slop and cannot build a polygon
                // of fewer than three corners, so such a shape (a box scaled nearly to
                // nothing, as by a grow or shrink animation) is left out like one
                // without area.
                bool cornersTooClose = false;
                for (std::size_t i = 0; i < pts.size() && !cornersTooClose; ++i) {
                    for (std::size_t j = i + 1; j < pts.size(); ++j) {
                        if (b2DistanceSquared(pts[i], pts[j]) < b2_linearSlop * b2_linearSlop) {
                            cornersTooClose = true;
                            break;
                        }
                    }
                }
                // Tested before Set, which asserts that the number of corners is between 3 and
                // b2_maxPolygonVertices. The sign of the area is ignored because a negative scale
                // on one axis reverses the order of the corners.
                if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices || cornersTooClose ||
                    std::fabs(doubleArea(pts)) < 1e-6f) {
                    Console::warning("[Physics2D] Collider on '" + c->name() +
                                     "' has no area; left out");
                    continue;
                }
                b2PolygonShape polygon;
                polygon.Set(pts.data(), static_cast<int32>(pts.size()));
                add(polygon);
                break;
            }
            case Shape2D::Kind::Edge: {
                // A line of n points gives n - 1 edges. Comparing i + 1 with the size also covers
                // an empty list, where size() - 1 would wrap round to a huge number.
                for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
                    const b2Vec2 a = map(s.points[i]);
                    const b2Vec2 b = map(s.points[i + 1]);
                    // A segment shorter than the slop is skipped without a warning, and the rest
                    // of the line is still built.
                    if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) continue;
                    b2EdgeShape edge;
                    edge.SetTwoSided(a, b);
                    add(edge);
                }
                break;
            }
        }
    }
    // Adding and destroying fixtures changes the mass that Box2D worked out, so the body's mass is
    // set again.
    body->massDirty = true;
    garbage_ = true;
    applyMass(body);
}

// Brings a dynamic body's mass in line with its component. The mark is cleared even for other
// types, since a later change to dynamic sets it again.
void World2D::applyMass(BodyEntry2D* entry) {
    if (!entry->massDirty || entry->body == nullptr) return;
    entry->massDirty = false;
    Rigidbody2D* rb = entry->rigidbody;
    if (rb == nullptr || entry->body->GetType() != b2_dynamicBody) return;
    // Derives mass, centre and inertia from the fixtures' densities. With automatic mass this is
    // already the result.
    entry->body->ResetMassData();
    if (rb->useAutoMass_) return;
    b2MassData md;
    entry->body->GetMassData(&md);
    // The shapes keep deciding the centre and how the mass is spread; only the amount changes. If
    // the fixtures give mass 4 and inertia 2 and mass_ is 1, the inertia becomes 2 * 1 / 4 = 0.5.
    if (md.mass > 0.0f && entry->body->GetFixtureList() != nullptr) {
        md.I *= rb->mass_ / md.mass;
    } else {
        // With no shape to spread the mass over, the body is treated as a point at its origin. An
        // inertia of 0 means that torque does not turn it.
        md.center.SetZero();
        md.I = 0.0f;
    }
    md.mass = rb->mass_;
    entry->body->SetMassData(&md);
}

// Filter for queries: dead entries are passed over, triggers count only if queriesHitTriggers is
// set, and the layer's bit must be in the mask. Layer 3 tests bit 8; the & 31 keeps the shift
// within 32 bits.
bool World2D::accepts(const b2Fixture* fixture, std::uint32_t layerMask) const {
    const ColliderEntry2D* e = entryOf(fixture);
    if (e == nullptr || e->dead || e->collider == nullptr) return false;
    if (fixture->IsSensor() && !queriesHitTriggers) return false;
    return (layerMask & (1u << (e->layer & 31))) != 0;
}

// Reads the row of a and the bit of b only. Box2D decides which fixture is a, so the rows of two
// layers have to agree. Dead entries make no new contacts while they wait to be collected.
bool World2D::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const ColliderEntry2D* ea = entryOf(a);
    const ColliderEntry2D* eb = entryOf(b);
    if (ea == nullptr || eb == nullptr) return false;
    if (ea->dead || eb->dead) return false;
    return (collisionMask[static_cast<std::size_t>(ea->layer & 31)] & (1u << (eb->layer & 31))) !=
           0;
}

// Called by Box2D during the step, when the world is locked, so it only records. The pair feeds
// the stay callbacks for as long as the contact lasts, and the event becomes one enter callback
// for each side.
void World2D::BeginContact(b2Contact* contact) {
    const ColliderEntry2D* ea = entryOf(contact->GetFixtureA());
    const ColliderEntry2D* eb = entryOf(contact->GetFixtureB());
    if (ea == nullptr || eb == nullptr) return;
    Pair pair;
    pair.contact = contact;
    pair.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    pair.colliderA = ea->handle;
    pair.colliderB = eb->handle;
    pair.entryA = const_cast<ColliderEntry2D*>(ea);
    pair.entryB = const_cast<ColliderEntry2D*>(eb);
    // The index is the pair's future place in pairs_, so this has to come before the push_back.
    pairIndex_.insert(contact, static_cast<std::uint32_t>(pairs_.size()));
    pairs_.push_back(pair);

    Event ev;
    ev.begin = true;
    ev.trigger = pair.trigger;
    ev.colliderA = ea->handle;
    ev.colliderB = eb->handle;
    stampQuiet(ev, ea, eb);
    // The points and velocities are copied now because the solver changes them before the event is
    // delivered: after the step, a bounce would already have turned the velocity round. A trigger
    // has no contact points to copy.
    if (!ev.trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        ev.pointCount = contact->GetManifold()->pointCount;
        ev.normalAToB = wm.normal;
        for (int i = 0; i < ev.pointCount; ++i) {
            ev.points[i].point = fromB2(wm.points[i]);
            ev.points[i].separation = wm.separations[i];
        }
        ev.velocityA = fromB2(contact->GetFixtureA()->GetBody()->GetLinearVelocity());
        ev.velocityB = fromB2(contact->GetFixtureB()->GetBody()->GetLinearVelocity());
    }
    events_.push_back(ev);
}

// Notes which sides are already known to have no receiver. The receiver generation and the detach
// count go with it, as either may have moved on by the time the event is delivered.
void World2D::stampQuiet(Event& ev, const ColliderEntry2D* a, const ColliderEntry2D* b) const {
    ev.quietA = quiet(a);
    ev.quietB = quiet(b);
    ev.generation = ContactReceiver2D::generation();
    ev.detaches = detaches_;
}

// Contacts that BeginContact did not record are not in the index and are ignored. This also runs
// outside a step, when a fixture or body is destroyed; the event then waits for the next dispatch.
void World2D::EndContact(b2Contact* contact) {
    const std::uint32_t* index = pairIndex_.find(contact);
    if (index == nullptr) return;
    Pair& pair = pairs_[*index];
    Event ev;
    ev.begin = false;
    ev.trigger = pair.trigger;
    ev.colliderA = pair.colliderA;
    ev.colliderB = pair.colliderB;
    stampQuiet(ev, pair.entryA, pair.entryB);
    events_.push_back(ev);
    // The pair is only emptied. Removing it would shift the others away from their indexes, so
    // dispatch() closes the gaps once its loops are done.
    pair.contact = nullptr;
    pairIndex_.erase(contact);
}

// Box2D calls this when a joint goes because one of its bodies is destroyed. With the pointer
// cleared, createJoint builds the joint anew once both bodies are back.
void World2D::SayGoodbye(b2Joint* joint) {
    for (auto& j : joints_) {
        if (j->b2joint == joint) j->b2joint = nullptr;
    }
}

void World2D::collectGarbage() {
    // Box2D must not be altered during its step, and a dispatch still uses contacts and entries.
    // In both cases garbage_ stays set for the call at the end of step().
    if (dispatching_ || stepping_ || !world_ || !garbage_) return;
    garbage_ = false;
    // Joints go first, while the bodies at both ends still exist.
    for (auto& j : joints_) {
        if (j->dead && j->b2joint != nullptr) {
            world_->DestroyJoint(j->b2joint);
            j->b2joint = nullptr;
        }
    }
    std::erase_if(joints_, [](const auto& j) { return j->dead; });

    // Colliders go before bodies because a dead entry still points at its body entry. Destroying
    // the fixtures also queues the exit events, which carry handles and so do not need the entry
    // later.
    for (auto& e : colliders_) {
        if (!e->dead) continue;
        if (e->body != nullptr && e->body->body != nullptr) {
            for (b2Fixture* f : e->fixtures) e->body->body->DestroyFixture(f);
            e->body->massDirty = true;
            // A static body that was made for this collider alone goes with it.
            if (e->body->rigidbody == nullptr && e->body->owner == e->handle) e->body->dead = true;
        }
        e->fixtures.clear();
    }
    std::erase_if(colliders_, [](const auto& e) { return e->dead; });

    for (auto& b : bodies_) {
        if (b->dead && b->body != nullptr) {
            world_->DestroyBody(b->body);
            b->body = nullptr;
        } else if (!b->dead) {
            // Carries out a type change that was asked for during callbacks. The mass follows in
            // the same pass.
            if (b->hasPendingType) {
                b->hasPendingType = false;
                b->body->SetType(b->pendingType);
                b->massDirty = true;
            }
            applyMass(b.get());
        }
    }
    std::erase_if(bodies_, [](const auto& b) { return b->dead; });

    // With nothing left the whole world is dropped. The pairs hold contacts of that world, so they
    // go too, as do events not yet delivered; ensureWorld makes a new world when one is needed.
    if (bodies_.empty() && colliders_.empty() && joints_.empty()) {
        world_.reset();
        ground_ = nullptr;
        pairs_.clear();
        pairIndex_.clear();
        events_.clear();
    }
}

// Carries changes made from code into Box2D before a step. Joints come last because createJoint
// measures anchors and angles from the bodies' poses, which have to be up to date by then.
void World2D::syncTransforms() {
    if (!world_) return;
    for (auto& b : bodies_) {
        // No callback runs between here and the write after the step, so what is found here
        // holds for that write too.
        b->ownerLive = Object::resolve(b->owner) != nullptr;
        if (b->dead || b->body == nullptr || !b->ownerLive) continue;
        // The angle is worked out only when the rotation changed since the last sync.
        const Vector3 p3 = worldPosition(b->transform);
        const b2Vec2 p(p3.x, p3.y);
        // Starts from the synced value, so an unchanged rotation compares equal below without any
        // trigonometry.
        float a = b->syncedRadians;
        const Quaternion q = worldRotation(b->transform);
        if (!sameRotation(q, b->syncedRotation)) {
            a = zRadians(q);
            b->syncedRotation = q;
        }
        // Differs only if code moved the transform, since writeBack stores the pose it wrote.
        // SetTransform moves the body but keeps its velocity, and waking it keeps it from sleeping
        // on in mid-air.
        if (p.x != b->syncedPosition.x || p.y != b->syncedPosition.y || a != b->syncedRadians) {
            b->body->SetTransform(p, a);
            b->body->SetAwake(true);
            b->syncedPosition = p;
            b->syncedRadians = a;
        }
    }
    for (auto& e : colliders_) {
        if (e->dead || e->collider == nullptr || e->body == nullptr) continue;
        const int layer = e->object->layer();
        if (layer != e->layer) {
            // Must be stored before Refilter, which makes Box2D ask ShouldCollide again, and that
            // reads this field.
            e->layer = layer;
            for (b2Fixture* f : e->fixtures) f->Refilter();
        }
        bool rebuild = e->shapeDirty;
        if (!rebuild) {
            const Vector3 s = worldScale(e->transform);
            rebuild = s.x != e->builtScale.x || s.y != e->builtScale.y;
        }
        // A collider on another object than its body may have been moved relative to it. A small
        // tolerance is needed because the offset comes from two world poses whose rounding varies
        // as the body travels; an exact test would keep rebuilding the fixtures.
        if (!rebuild && !e->onBodyTransform) {
            b2Vec2 cp, bp;
            float ca, ba;
            poseOf(e->transform, cp, ca);
            poseOf(e->body->transform, bp, ba);
            const b2Vec2 offset = b2MulT(b2Rot(ba * Mathf::Deg2Rad), cp - bp);
            rebuild = std::fabs(offset.x - e->builtOffset.x) > 1e-5f ||
                      std::fabs(offset.y - e->builtOffset.y) > 1e-5f ||
                      std::fabs(Mathf::deltaAngle(ca - ba, e->builtAngle)) > 1e-3f;
        }
        if (rebuild) rebuildFixtures(e.get());
    }
    for (auto& j : joints_) createJoint(j.get());
}

// Copies body poses to the transforms. Static and sleeping bodies have not been moved by the step
// and are skipped. ownerLive comes from syncTransforms, which must have run just before.
void World2D::writeBack() {
    for (auto& b : bodies_) {
        if (b->dead || b->rigidbody == nullptr || b->body == nullptr) continue;
        const b2Body* body = b->body;
        if (!b->ownerLive || body->GetType() == b2_staticBody || !body->IsAwake()) continue;
        Transform* t = b->transform;
        const b2Vec2 p = body->GetPosition();
        // The rotation is written when the body turned (or the transform holds more than a
        // turn about z, which the body's angle replaces).
        const float angle = body->GetAngle();
        const bool flat = b->syncedRotation.x == 0.0f && b->syncedRotation.y == 0.0f;
        // With fixed rotation the transform's own rotation is left as it is, even one that is not
        // flat.
        const bool turn = !body->IsFixedRotation() && (angle != b->syncedRadians || !flat);
        if (t->parent() == nullptr) {
            // A root holds exactly what is written, so the synced pose is that (reading the
            // transform back right after the stores would only wait for them).
            Vector3 position = t->localPosition();
            // Only x and y are replaced, so the object keeps its depth in z.
            position.x = p.x;
            position.y = p.y;
            t->setLocalPosition(position);
            b->syncedPosition = p;
            if (turn) {
                const Quaternion q = aboutZ(angle);
                t->setLocalRotation(q);
                b->syncedRotation = q;
                // Stores the body's own angle, which goes on counting past a full turn. Reading
                // the rotation back would turn 7 radians into about -5.57, and the next sync would
                // take that for a move.
                b->syncedRadians = angle;
            }
            continue;
        }
        Vector3 position = t->position();
        position.x = p.x;
        position.y = p.y;
        t->setPosition(position);
        if (turn) {
            t->setRotation(aboutZ(angle));
            b->syncedRadians = angle;
        }
        // Read back: on a child the transform's world pose may round differently.
        const Vector3 back = t->position();
        b->syncedPosition.Set(back.x, back.y);
        b->syncedRotation = t->rotation();
    }
}

void World2D::step(float dt) {
    // The negated comparison also catches a length that is not a number.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        Console::warning("[Physics2D] A physics step needs a length above 0; step skipped");
        return;
    }
    if (!world_) return;
    // A callback may call for a step while one is being delivered. It is refused, since events and
    // pairs are in use at that point.
    if (stepping_ || dispatching_) {
        Console::error("[Physics2D] simulate() called from inside a physics step; ignored");
        return;
    }
    // Passed on at every step, so a change of gravity takes effect without rebuilding the world.
    world_->SetGravity(gravity);
    syncTransforms();
    // Held through writeBack too, so that a removal during the writes cannot free the entries it
    // is going through.
    stepping_ = true;
    world_->Step(dt, velocityIterations, positionIterations);
    writeBack();
    stepping_ = false;
    // Runs after stepping_ is cleared and sets its own flag, so callbacks may change bodies while
    // freeing still waits for the collection below.
    dispatch();
    collectGarbage();
}

// Describes a contact as one side sees it. An enter uses the copy taken when the contact began, a
// stay reads the live contact, and an exit passes neither and so has no points.
Collision2D World2D::collisionFor(Collider2D* receiver, Collider2D* other, const Event* begin,
                                  b2Contact* contact, bool receiverIsA) const {
    Collision2D c;
    c.collider = other;
    c.otherCollider = receiver;
    c.rigidbody = other->attachedRigidbody();
    c.otherRigidbody = receiver->attachedRigidbody();
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    if (begin != nullptr) {
        const Vector2 vA = begin->velocityA, vB = begin->velocityB;
        // The other's velocity minus the receiver's. If A moves at (3, 0) and B rests, A is told
        // (-3, 0) and B is told (3, 0).
        c.relativeVelocity = receiverIsA ? vB - vA : vA - vB;
        const Vector2 n = fromB2(begin->normalAToB);
        for (int i = 0; i < begin->pointCount; ++i) {
            ContactPoint2D p = begin->points[static_cast<std::size_t>(i)];
            // The stored normal points from A to B and is turned to point at the receiver. For a
            // ball A on a floor B it is (0, -1), so the ball gets (0, 1).
            p.normal = receiverIsA ? -n : n;
            c.contacts.push_back(p);
        }
    } else {
        // A side without a rigidbody counts as being at rest.
        const Vector2 vR = c.otherRigidbody ? c.otherRigidbody->velocity() : Vector2();
        const Vector2 vO = c.rigidbody ? c.rigidbody->velocity() : Vector2();
        c.relativeVelocity = vO - vR;
        if (contact != nullptr) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            const b2Manifold* m = contact->GetManifold();
            const Vector2 n = fromB2(wm.normal);
            for (int i = 0; i < m->pointCount; ++i) {
                ContactPoint2D p;
                p.point = fromB2(wm.points[i]);
                p.separation = wm.separations[i];
                p.normal = receiverIsA ? -n : n;
                // The solver has run by now, so its impulses can be given. Points of an enter
                // event were copied before solving and do not have them.
                p.normalImpulse = m->points[i].normalImpulse;
                p.tangentImpulse = m->points[i].tangentImpulse;
                c.contacts.push_back(p);
            }
        }
    }
    for (ContactPoint2D& p : c.contacts) {
        p.collider = c.collider;
        p.otherCollider = c.otherCollider;
        p.rigidbody = c.rigidbody;
        p.otherRigidbody = c.otherRigidbody;
        p.relativeVelocity = c.relativeVelocity;
    }
    return c;
}

namespace {
// The values pick the column in the table of callbackName, so the two orders must match.
enum Phase { kEnter, kStay, kExit };

const char* callbackName(bool trigger, int phase) {
    static const char* names[2][3] = {
        {"onCollisionEnter2D", "onCollisionStay2D", "onCollisionExit2D"},
        {"onTriggerEnter2D", "onTriggerStay2D", "onTriggerExit2D"}};
    return names[trigger ? 1 : 0][phase];
}

bool live(const ObjectHandle& h, const GameObject* go) {
    // The handle is resolved first so that the pointer is not touched once the object is gone.
    return Object::resolve(h) != nullptr && go->activeInHierarchy();
}
}  // namespace

// Finds the contact receivers on an object and remembers them in the collider's entry: slot 0 for
// the collider's own object, slot 1 for its rigidbody's. A list is used again while both the
// object and the receiver generation match.
const std::vector<ReceiverTarget2D>& World2D::receiversOn(ColliderEntry2D* entry, int slot,
                                                          GameObject* object) {
    const std::uint64_t generation = ContactReceiver2D::generation();
    // A collider removed during the dispatch has no entry any more; its list goes into one shared
    // place and is built anew at each call.
    ReceiverList2D& list =
        entry != nullptr ? entry->receivers[static_cast<std::size_t>(slot)] : uncached_;
    if (entry != nullptr && list.object == object->handle() && list.generation == generation)
        return list.targets;
    list.object = object->handle();
    list.generation = generation;
    list.targets.clear();
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* comp = object->componentAt(i);
        if (comp->isDestroyed()) continue;
        if (auto* r = receiverOf(comp)) list.targets.push_back({comp->handle(), comp, r});
    }
    return list.targets;
}

// Calls one side's receivers, first on the collider's object and then on its rigidbody's. Handles
// are passed rather than pointers because earlier callbacks may have destroyed either collider.
// The receiver must be active, while the other collider only has to exist.
void World2D::deliver(const ObjectHandle& receiverHandle, const ObjectHandle& otherHandle,
                      bool trigger, int phase, const Event* begin, b2Contact* contact,
                      bool receiverIsA) {
    Collider2D* receiver = colliderOf(receiverHandle);
    if (receiver == nullptr || !receiver->gameObject()->activeInHierarchy()) return;
    Collider2D* other = colliderOf(otherHandle);
    if (other == nullptr) return;

    GameObject* objects[2] = {receiver->gameObject(), nullptr};
    if (Rigidbody2D* rb = receiver->attachedRigidbody()) {
        // When both are the same object it is listed once, so that its receivers are not called
        // twice.
        if (rb->gameObject() != objects[0]) objects[1] = rb->gameObject();
    }
    bool built = false;
    bool nobody = true;  // every object was looked at and held no receiver
    Collision2D collision;
    for (int slot = 0; slot < 2; ++slot) {
        GameObject* go = objects[slot];
        if (go == nullptr) continue;
        const ObjectHandle goHandle = go->handle();
        if (!live(goHandle, go)) {
            // This object was not searched, so nothing may be noted about it having no receivers.
            nobody = false;
            continue;
        }
        // Deliveries never nest (a step cannot start inside one), and entries outlive the
        // dispatch, so the list stays put while its callbacks run.
        const std::vector<ReceiverTarget2D>& targets = receiversOn(receiver->entry_, slot, go);
        if (!targets.empty()) nobody = false;
        for (const auto& [handle, comp, target] : targets) {
            // An earlier callback may have deactivated or destroyed the receiver.
            if (!live(goHandle, go) || Object::resolve(handle) == nullptr) break;
            // Without both colliders there is nothing left to report, so the delivery ends
            // altogether, whereas the break above gives up only the current object.
            if (Object::resolve(receiverHandle) == nullptr ||
                Object::resolve(otherHandle) == nullptr)
                return;
            // Built for the first receiver that needs it and shared by the rest, so contacts
            // nobody listens to cost nothing here.
            if (!trigger && !built) {
                collision = collisionFor(receiver, other, begin, contact, receiverIsA);
                built = true;
            }
            // Caught around each call, so one failing callback neither keeps the others from
            // running nor leaves dispatching_ set.
            try {
                if (trigger) {
                    if (phase == kEnter)
                        target->onTriggerEnter2D(other);
                    else if (phase == kStay)
                        target->onTriggerStay2D(other);
                    else
                        target->onTriggerExit2D(other);
                } else {
                    if (phase == kEnter)
                        target->onCollisionEnter2D(collision);
                    else if (phase == kStay)
                        target->onCollisionStay2D(collision);
                    else
                        target->onCollisionExit2D(collision);
                }
            } catch (const std::exception& e) {
                Console::error(std::string("[Physics2D] Exception in ") +
                               std::string(comp->typeName()) + "." + callbackName(trigger, phase) +
                               " on '" + go->name() + "': " + e.what());
            }
        }
    }
    // No callback ran, so the collider and its entry are as they were.
    if (nobody && receiver->entry_ != nullptr)
        receiver->entry_->quietGeneration = ContactReceiver2D::generation();
}

// Delivers enter and exit events in the order they were raised, then the stay callbacks, and last
// tidies the pairs.
void World2D::dispatch() {
    dispatching_ = true;
    // Events raised by the callbacks wait in events_ for the next dispatch.
    std::vector<Event>& events = dispatched_;
    // The swap hands last time's emptied vector back to events_, so its storage is used again.
    // That relies on the clear() further down.
    events.swap(events_);
    for (const Event& ev : events) {
        const int phase = ev.begin ? kEnter : kExit;
        const bool same = stillQuiet(ev);
        if (!(same && ev.quietA))
            deliver(ev.colliderA, ev.colliderB, ev.trigger, phase, ev.begin ? &ev : nullptr,
                    nullptr, true);
        if (!(same && ev.quietB))
            deliver(ev.colliderB, ev.colliderA, ev.trigger, phase, ev.begin ? &ev : nullptr,
                    nullptr, false);
    }
    const std::size_t count = pairs_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Pair& p = pairs_[i];
        // Skips pairs that have ended and those that began in this step, which have just had their
        // enter; their first stay comes with the next step.
        if (p.contact == nullptr || p.fresh) continue;
        if (quiet(p.entryA) && quiet(p.entryB)) continue;
        // Once both bodies sleep, the stay callbacks stop until one of them wakes.
        if (!p.contact->GetFixtureA()->GetBody()->IsAwake() &&
            !p.contact->GetFixtureB()->GetBody()->IsAwake())
            continue;
        b2Contact* contact = p.contact;
        const bool trigger = p.trigger;
        const ObjectHandle a = p.colliderA, b = p.colliderB;
        ColliderEntry2D* entryB = p.entryB;
        deliver(a, b, trigger, kStay, nullptr, contact, true);
        // Entries are only freed after the dispatch, so entryB can still be asked.
        if (!quiet(entryB)) deliver(b, a, trigger, kStay, nullptr, contact, false);
    }
    events.clear();
    // Compact: ended pairs go, the rest lose their freshness.
    std::size_t out = 0;
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if (pairs_[i].contact == nullptr) continue;
        pairs_[i].fresh = false;
        // EndContact finds a pair through its index, so the index must follow every move. If the
        // first of three pairs has ended, the second goes to place 0 and the third to place 1.
        if (out != i) {
            pairs_[out] = pairs_[i];
            *pairIndex_.find(pairs_[out].contact) = static_cast<std::uint32_t>(out);
        }
        ++out;
    }
    pairs_.resize(out);
    // Cleared last: from here on collectGarbage may free entries and a type change goes straight
    // to Box2D.
    dispatching_ = false;
}

}  // namespace engine::detail
