/*
 * Turns registered colliders into world-space entries, works out which of them touch in each fixed
 * step, and tells the objects on both sides when contact begins, lasts or ends. A step refreshes
 * the entries, moves ballistic bodies, lets the solver move solid ones, then sorts and sweeps the
 * bounds to get a list of pair keys. Comparing that list with the one from the step before gives
 * the exit, enter and stay events. Entries and body slots are only marked when something leaves
 * and are cleared away later, so a callback can remove objects while the step is still running.
 */
#include "engine/physics3d/world3d.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics.h"
#include "engine/physics3d/rigidbody.h"

namespace engine::detail {

namespace {

Vector3 absV(const Vector3& v) {
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// An index other than 0 or 1 reads z, so callers must keep i within 0 to 2.
float comp(const Vector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The point of a box closest to p.
Vector3 closestOnBox(const ColliderEntry3D& b, const Vector3& p) {
    // Works in the box's own frame, where the nearest point is a plain clamp per axis. A point
    // inside the box comes back unchanged apart from rounding, so its distance is zero.
    const Quaternion inv = Quaternion::inverse(b.rotation);
    const Vector3 local = inv * (p - b.center);
    const Vector3 clamped(Mathf::clamp(local.x, -b.half.x, b.half.x),
                          Mathf::clamp(local.y, -b.half.y, b.half.y),
                          Mathf::clamp(local.z, -b.half.z, b.half.z));
    return b.center + b.rotation * clamped;
}

// Separating-axis test of two oriented boxes.
bool boxesOverlap(const ColliderEntry3D& a, const ColliderEntry3D& b) {
    // Fifteen candidate axes are tried: three face directions of a, three of b, and nine cross
    // products of their edges. One axis with a gap proves the boxes apart; if none has a gap, they
    // overlap.
    const Vector3 ax[3] = {a.rotation * Vector3::right, a.rotation * Vector3::up,
                           a.rotation * Vector3::forward};
    const Vector3 bx[3] = {b.rotation * Vector3::right, b.rotation * Vector3::up,
                           b.rotation * Vector3::forward};
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::dot(ax[i], bx[j]);
            // The small addition matters when two edges are nearly parallel: their cross product
            // is then almost zero, and rounding alone could look like a gap.
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    }
    const Vector3 d = b.center - a.center;
    // The centre offset is expressed along a's axes once, and the later tests derive their
    // projections from it.
    const float t[3] = {Vector3::dot(d, ax[0]), Vector3::dot(d, ax[1]), Vector3::dot(d, ax[2])};
    for (int i = 0; i < 3; ++i) {
        // Reach of b along this axis of a. For aligned boxes with half sizes 0.5 and centres 1.2
        // apart, 1.2 exceeds 0.5 + 0.5, so they are separate. At exactly 1.0 they still count as
        // touching.
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        // Column j of r holds b's axis j in a's frame, so this sum is the centre offset along that
        // axis.
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + eb[j]) return false;
    }
    // Edge against edge: the axis is a's axis i crossed with b's axis j. It is not normalised,
    // which is harmless because both sides of the comparison scale by the same length.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tv = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tv) > ra + rb) return false;
        }
    }
    return true;
}

template <class T>
T* resolveAs(const ObjectHandle& h) {
    return dynamic_cast<T*>(Object::resolve(h));
}

}  // namespace

World3D& World3D::instance() {
    static World3D world;
    return world;
}

World3D::World3D() {
    // Every layer meets every other until a mask is changed.
    collisionMask.fill(0xFFFFFFFFu);
}

World3D::~World3D() {
    // The solver is emptied here while the entries and the body list still exist; members are
    // destroyed only after this body has run.
    solid_.clear();
}

// The hook's lambda owns the token and the world only watches it. While the hook exists no second
// one is added, which would step twice per frame phase; once it is dropped, the next registration
// can hook again.
void World3D::ensureHooked() {
    if (!hookAlive_.expired()) return;
    Engine* engine = Engine::current();
    // Without a current engine nothing is stored, so a later addCollider or addBody tries again.
    if (engine == nullptr) return;
    auto token = std::make_shared<int>(0);
    hookAlive_ = token;
    engine->addHook(FramePhase::PhysicsStep, [token] {
        World3D::instance().step(static_cast<float>(Time::fixedDeltaTime()));
    });
}

void World3D::addCollider(Collider* c) {
    // Adding a collider that already has an entry does nothing.
    if (c->entry_ != nullptr) return;
    ensureHooked();
    auto e = std::make_unique<ColliderEntry3D>();
    e->collider = c;
    e->handle = c->handle();
    // Serials grow with each addition, so appending keeps entries_ sorted by serial, which the
    // binary search in bySerial depends on.
    e->serial = nextSerial_++;
    e->sphereShape = dynamic_cast<const SphereCollider*>(c);
    e->boxShape = dynamic_cast<const BoxCollider*>(c);
    c->entry_ = e.get();
    refresh(*e);
    // order_ borrows the pointer. It stays good when entries_ grows, because only the owning
    // pointers move and not the entries themselves.
    order_.push_back(e.get());
    entries_.push_back(std::move(e));
}

// Detaches both directions at once, so the collider may be destroyed or added again right away; a
// new addition gets a fresh entry and serial. The dead entry is skipped by refresh and sweep,
// which makes its old pairs turn up as ended.
void World3D::removeCollider(Collider* c) {
    ColliderEntry3D* e = c->entry_;
    if (e == nullptr) return;
    c->entry_ = nullptr;
    e->collider = nullptr;
    e->dead = true;
    // The entry stays until the next step has reported the pairs it leaves.
}

void World3D::addBody(Rigidbody* body) {
    // Raised even if the body is already registered, so that cached body lookups in the entries
    // are repeated.
    ++bodyGeneration;
    if (body->registered_) return;
    ensureHooked();
    body->registered_ = true;
    // Bodies that come and go between steps (no step running) leave no growing list.
    if (bodyGaps_ > bodies_.size() / 2) compactBodies();
    body->bodyIndex_ = bodies_.size();
    bodies_.push_back(body);
}

void World3D::removeBody(Rigidbody* body) {
    ++bodyGeneration;
    solid_.removeBody(body);
    if (!body->registered_) return;
    body->registered_ = false;
    // Clearing the slot instead of erasing it keeps the bodyIndex_ of the other bodies correct.
    bodies_[body->bodyIndex_] = nullptr;
    ++bodyGaps_;
}

// Works in place, since the write position never passes the read position. For A, null, C it moves
// C to slot 1 and updates its index.
void World3D::compactBodies() {
    if (bodyGaps_ == 0) return;
    std::size_t out = 0;
    for (Rigidbody* b : bodies_) {
        if (b == nullptr) continue;
        b->bodyIndex_ = out;
        bodies_[out++] = b;
    }
    bodies_.resize(out);
    bodyGaps_ = 0;
}

// Returns null for a serial that has been compacted away, but still finds dead entries until then.
ColliderEntry3D* World3D::bySerial(std::uint32_t serial) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), serial,
                               [](const auto& e, std::uint32_t s) { return e->serial < s; });
    return it != entries_.end() && (*it)->serial == serial ? it->get() : nullptr;
}

void World3D::refresh(ColliderEntry3D& e) {
    Collider* c = e.collider;
    if (c == nullptr) return;
    e.trigger = c->isTrigger();
    // The mask keeps the layer within 0 to 31, so it can index collisionMask and serve as a shift
    // count.
    e.layer = c->gameObject()->layer() & 31;
    const bool root = c->transform()->parent() == nullptr;
    // The body found earlier is reused only for a root object, with no body having come or gone
    // since and the old handle still resolving to it. Having found no body is remembered in the
    // same way. A collider with a parent looks its body up at each refresh.
    const bool known = root && e.bodyOfRoot && e.bodyGeneration == bodyGeneration &&
                       (e.body == nullptr || Object::resolve(e.bodyHandle) == e.body);
    if (!known) {
        e.body = c->attachedRigidbody();
        e.bodyHandle = e.body != nullptr ? e.body->handle() : ObjectHandle{};
        e.bodyGeneration = bodyGeneration;
        e.bodyOfRoot = root;
    }
    e.hasBody = e.body != nullptr;
    e.material = c->sharedMaterial();
    if (e.sphereShape == nullptr && e.boxShape == nullptr) {
        // A copy made by the template code before it was enabled, or a collider bounds()
        // asks about: find the shape now.
        e.sphereShape = dynamic_cast<const SphereCollider*>(c);
        e.boxShape = dynamic_cast<const BoxCollider*>(c);
    }
    place(e);
}

void World3D::place(ColliderEntry3D& e) {
    const Collider* c = e.collider;
    if (c == nullptr) return;
    const Transform* t = c->transform();
    // Absolute values, so a mirrored transform does not produce negative sizes.
    const Vector3 scale = absV(t->lossyScale());
    e.center = t->transformPoint(c->center());
    if (const SphereCollider* s = e.sphereShape) {
        e.sphere = true;
        // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 with
        // scale (1, 3, 2) becomes 1.5.
        e.radius = s->radius() * std::max({scale.x, scale.y, scale.z});
        const Vector3 r(e.radius, e.radius, e.radius);
        e.lo = e.center - r;
        e.hi = e.center + r;
    } else if (const BoxCollider* b = e.boxShape) {
        e.sphere = false;
        const Vector3 size = b->size();
        e.half = Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z) * 0.5f;
        e.rotation = t->rotation();
        const Vector3 axes[3] = {e.rotation * Vector3::right, e.rotation * Vector3::up,
                                 e.rotation * Vector3::forward};
        // Half size of the upright box around the turned one. A cube of half size 1 turned 45
        // degrees about y reaches about 1.41 along x and z, and still 1 along y.
        const Vector3 ext =
            absV(axes[0]) * e.half.x + absV(axes[1]) * e.half.y + absV(axes[2]) * e.half.z;
        e.lo = e.center - ext;
        e.hi = e.center + ext;
    }
}

void World3D::refresh() {
    for (auto& e : entries_) {
        if (!e->dead) refresh(*e);
    }
}

// Exact touching counts as overlap in all three shape combinations. Sphere tests compare squared
// lengths and so need no square root.
bool World3D::overlaps(const ColliderEntry3D& a, const ColliderEntry3D& b) {
    if (a.sphere && b.sphere) {
        const float r = a.radius + b.radius;
        return (a.center - b.center).sqrMagnitude() <= r * r;
    }
    if (a.sphere || b.sphere) {
        const ColliderEntry3D& s = a.sphere ? a : b;
        const ColliderEntry3D& box = a.sphere ? b : a;
        return (closestOnBox(box, s.center) - s.center).sqrMagnitude() <= s.radius * s.radius;
    }
    return boxesOverlap(a, b);
}

bool World3D::touches(const ColliderEntry3D& a, const ColliderEntry3D& b) {
    // Step marks only non-trigger spheres as swept, so at most one of the two cases can hold.
    // Pairs without a trigger are tested at their present place alone.
    const ColliderEntry3D* moving =
        a.swept && b.trigger ? &a : (b.swept && a.trigger ? &b : nullptr);
    if (moving == nullptr) return overlaps(a, b);
    const ColliderEntry3D& other = moving == &a ? b : a;
    // The sphere at points of its way no further apart than its radius: a trigger of any
    // thickness holds at least one of them when the way crosses it. The number of points
    // is bounded; past that (some thousand radii a step) they spread wider.
    const Vector3 from = moving->sweptFrom;
    const Vector3 to = moving->center;
    const float length = (to - from).magnitude();
    // A way of 3 with radius 0.5 gives 6 steps and 7 tested points. The lower limit of 1 prevents
    // a division by zero for a sphere that did not move.
    const int steps =
        moving->radius > 0.0f
            ? std::clamp(static_cast<int>(std::ceil(length / moving->radius)), 1, 1024)
            : 1;
    // A copy is moved along the way, leaving the entry itself as it was. Its bounds go stale, but
    // overlaps reads only shape, centre and radius for a sphere.
    ColliderEntry3D probe = *moving;
    for (int i = 0; i <= steps; ++i) {
        probe.center = Vector3::lerp(from, to, static_cast<float>(i) / static_cast<float>(steps));
        if (overlaps(probe, other)) return true;
    }
    return false;
}

// Points inside the shape have distance zero, never a negative one.
float World3D::distanceTo(const ColliderEntry3D& e, const Vector3& p) {
    if (e.sphere) return std::max(0.0f, (p - e.center).magnitude() - e.radius);
    return (closestOnBox(e, p) - p).magnitude();
}

// The ray direction must have unit length, as the sphere formula leaves out its squared length.
// The hit is written only when true is returned, and a ray starting inside the shape hits nothing.
bool World3D::raycast(const ColliderEntry3D& e, const Ray& ray, float maxDistance,
                      RaycastHit& hit) {
    if (e.sphere) {
        const Vector3 m = ray.origin - e.center;
        const float c = m.sqrMagnitude() - e.radius * e.radius;
        if (c <= 0.0f) return false;  // origin inside
        const float b = Vector3::dot(m, ray.direction);
        // Roots of t² + 2bt + c = 0, of which the nearer is the entry point. From 5 away, aimed at
        // the centre of a sphere of radius 1: b = -5, c = 24, disc = 1, so the distance is 4.
        const float disc = b * b - c;
        // A positive b means the ray leads away from the centre; a negative disc means its line
        // passes the sphere by.
        if (b > 0.0f || disc < 0.0f) return false;
        const float dist = -b - std::sqrt(disc);
        if (dist > maxDistance) return false;
        hit.distance = dist;
        hit.point = ray.getPoint(dist);
        hit.normal = (hit.point - e.center).normalized();
        return true;
    }
    const Quaternion inv = Quaternion::inverse(e.rotation);
    const Vector3 o = inv * (ray.origin - e.center);
    const Vector3 d = inv * ray.direction;
    // The box is treated as three slabs: tmin is the latest entry so far and tmax the earliest
    // exit. Starting tmax at maxDistance makes hits that are too far fail the same comparison.
    float tmin = 0.0f, tmax = maxDistance;
    int axis = -1;
    float sign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float oi = comp(o, i), di = comp(d, i), h = comp(e.half, i);
        if (oi < -h || oi > h) inside = false;
        // A ray parallel to the slab never crosses its faces, and dividing by di would be
        // meaningless. It misses if it starts outside the slab; otherwise this axis sets no limit.
        if (std::fabs(di) < 1e-9f) {
            if (oi < -h || oi > h) return false;
            continue;
        }
        float t1 = (-h - oi) / di, t2 = (h - oi) / di;
        // Sign of the outward normal on the entry face. A ray going up the axis enters at -h; when
        // the two times are swapped it travels down the axis and enters at +h.
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        // The slab entered last decides which face was hit.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (inside || axis < 0) return false;
    Vector3 n;
    if (axis == 0)
        n = Vector3(sign, 0, 0);
    else if (axis == 1)
        n = Vector3(0, sign, 0);
    else
        n = Vector3(0, 0, sign);
    hit.distance = tmin;
    hit.point = ray.getPoint(tmin);
    hit.normal = e.rotation * n;
    return true;
}

void World3D::findPairs(std::vector<std::uint64_t>& out) {
    out.clear();
    // Nearly sorted from the last step: insertion sort is about linear.
    for (std::size_t i = 1; i < order_.size(); ++i) {
        ColliderEntry3D* e = order_[i];
        std::size_t j = i;
        // Strict comparison, so entries with equal lower bounds keep their order.
        while (j > 0 && order_[j - 1]->lo.x > e->lo.x) {
            order_[j] = order_[j - 1];
            --j;
        }
        order_[j] = e;
    }
    if (!solidRan_) {
        sweep(order_, false, out);
    } else {
        // Colliders of solid bodies meet the others in the solver, except triggers and
        // ballistic bodies: one sweep without them, one of them against those only.
        plain_.clear();
        mixed_.clear();
        for (ColliderEntry3D* e : order_) {
            // Entries of kind None go into both lists. Two of them are paired in the plain sweep
            // only, and the mixed sweep adds just Dynamic against None, so no pair is found twice.
            if (e->solidKind != SolidKind::Dynamic) plain_.push_back(e);
            if (e->solidKind == SolidKind::Dynamic || e->solidKind == SolidKind::None)
                mixed_.push_back(e);
        }
        sweep(plain_, false, out);
        sweep(mixed_, true, out);
    }
    // The merge and set operations in step need the keys in ascending order.
    std::sort(out.begin(), out.end());
}

void World3D::sweep(const std::vector<ColliderEntry3D*>& order, bool onlyWithSolver,
                    std::vector<std::uint64_t>& out) const {
    const std::size_t n = order.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ColliderEntry3D* a = order[i];
        if (a->dead) continue;
        const bool aSolid = a->solidKind == SolidKind::Dynamic;
        for (std::size_t j = i + 1; j < n; ++j) {
            const ColliderEntry3D* b = order[j];
            // The list is sorted by lower x, so everything after b starts even further right and
            // cannot reach a.
            if (b->lo.x > a->hi.x) break;
            if (b->dead) continue;
            // In the mixed sweep exactly one of the two must be Dynamic.
            if (onlyWithSolver && aSolid == (b->solidKind == SolidKind::Dynamic)) continue;
            // Two colliders without a body form no pair, so static scenery costs no overlap test
            // against itself.
            if (!a->hasBody && !b->hasBody) continue;
            if (a->lo.y > b->hi.y || b->lo.y > a->hi.y || a->lo.z > b->hi.z || b->lo.z > a->hi.z)
                continue;
            // Only the mask of a's layer is read, and a is whichever entry starts further left.
            // The masks must therefore be symmetric for the answer not to depend on position.
            if ((collisionMask[static_cast<std::size_t>(a->layer)] & (1u << b->layer)) == 0)
                continue;
            if (a->body != nullptr && a->body == b->body) {
                continue;  // parts of one body
            }
            if (!touches(*a, *b)) continue;
            // Putting the lower serial in the high half gives one key per pair, whichever was met
            // first: serials 7 and 3 both ways give 3 << 32 | 7.
            const std::uint64_t lo = std::min(a->serial, b->serial),
                                hi = std::max(a->serial, b->serial);
            out.push_back(lo << 32 | hi);
        }
    }
}

void World3D::step(float dt) {
    // Written as a negation so that NaN is refused too.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        Console::warning("[Physics] A physics step needs a length above 0; step skipped");
        return;
    }
    // A callback asking for another step would overwrite the pair lists and the scratch data that
    // the running one is still using.
    if (dispatching_) {
        Console::error("[Physics] simulate() called from inside a physics step; ignored");
        return;
    }
    refresh();
    // The loops below use the body pointers without a null test, so the gaps have to go first.
    compactBodies();
    // Solid bodies with a solid collider go to the solver; the others fly on their own.
    for (Rigidbody* b : bodies_) b->solidParts_ = 0;
    // Triggers do not count: a body with only triggers has no shape for the solver.
    for (const auto& e : entries_) {
        if (!e->dead && !e->trigger && e->body != nullptr) ++e->body->solidParts_;
    }
    bool flew = false;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* b = bodies_[i];
        if (b->isSolid_ && !b->isKinematic_) {
            if (b->solidParts_ > 0) {
                // Clearing the flag lets the warning appear again if the body later loses its last
                // solid collider. Until then it is given once, not at each step.
                b->refusedReported_ = false;
                continue;
            }
            if (!b->refusedReported_) {
                b->refusedReported_ = true;
                Console::warning("[Physics] A solid body needs a solid collider; '" +
                                     b->gameObject()->name() + "' moves as a ballistic body",
                                 b);
            }
        }
        if (b->isKinematic_) continue;
        b->integrate(dt, gravity);
        flew = true;
    }
    if (flew) {
        // Ballistic bodies have moved since the first refresh, so their colliders are placed again
        // before the solver and the sweep read them.
        for (auto& e : entries_) {
            if (!e->dead && e->body != nullptr && !e->body->isKinematic_ &&
                !(e->body->isSolid_ && e->body->solidParts_ > 0))
                refresh(*e);
        }
    }
    // Spheres of solid bodies on continuous detection keep where the step begins.
    for (auto& e : entries_) {
        Rigidbody* b = e->body;
        e->swept = !e->dead && e->sphere && !e->trigger && b != nullptr && b->isSolid_ &&
                   !b->isKinematic_ && b->solidParts_ > 0 &&
                   b->collisionDetection_ == CollisionDetectionMode::Continuous;
        // Has to be stored before the solver runs, since that moves the centre.
        if (e->swept) e->sweptFrom = e->center;
    }
    solidRan_ = solid_.step(dt);
    // Without bounds that include the starting sphere, the sweep would discard a trigger lying
    // midway before touches could test it.
    for (auto& e : entries_) {
        if (!e->swept) continue;
        const Vector3 r(e->radius, e->radius, e->radius);
        e->lo = Vector3::min(e->lo, e->sweptFrom - r);
        e->hi = Vector3::max(e->hi, e->sweptFrom + r);
    }
    findPairs(nextPairs_);
    for (auto& e : entries_) e->swept = false;
    if (solidRan_) {
        // Marks where the solver's keys begin. The merge needs both halves sorted: findPairs has
        // sorted the first, and the solver's contacts must come in key order.
        const std::size_t own = nextPairs_.size();
        for (const SolidContact& c : solid_.contacts()) nextPairs_.push_back(c.key);
        std::inplace_merge(nextPairs_.begin(),
                           nextPairs_.begin() + static_cast<std::ptrdiff_t>(own), nextPairs_.end());
    }

    // Pairs that ended, then pairs that began, then pairs that go on, each in key order.
    std::vector<std::uint64_t> ended, began, stayed;
    // With old pairs {A, B} and new pairs {B, C}, A has ended, C has begun and B stays.
    std::set_difference(pairs_.begin(), pairs_.end(), nextPairs_.begin(), nextPairs_.end(),
                        std::back_inserter(ended));
    std::set_difference(nextPairs_.begin(), nextPairs_.end(), pairs_.begin(), pairs_.end(),
                        std::back_inserter(began));
    std::set_intersection(nextPairs_.begin(), nextPairs_.end(), pairs_.begin(), pairs_.end(),
                          std::back_inserter(stayed));
    // The new list becomes current before callbacks run, and the old one is kept as a buffer for
    // the next step.
    pairs_.swap(nextPairs_);

    dispatching_ = true;
    const Phase phases[3] = {Phase::Exit, Phase::Enter, Phase::Stay};
    const std::vector<std::uint64_t>* lists[3] = {&ended, &began, &stayed};
    for (int pass = 0; pass < 3; ++pass) {
        for (std::uint64_t key : *lists[pass]) {
            // Looked up by serial for each event. Callbacks may add colliders meanwhile; that can
            // move the owning pointers but not the entries.
            ColliderEntry3D* a = bySerial(static_cast<std::uint32_t>(key >> 32));
            ColliderEntry3D* b = bySerial(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
            if (a == nullptr || b == nullptr) continue;
            // One trigger is enough to make it a trigger pair, and those have no stay event.
            const bool trigger = a->trigger || b->trigger;
            if (trigger && phases[pass] == Phase::Stay) continue;
            deliver(a, b, trigger, phases[pass], key);
            deliver(b, a, trigger, phases[pass], key);
        }
    }
    dispatching_ = false;
    compact();
}

void World3D::compact() {
    // Dead entries leave once their pairs were reported as ended.
    bool any = false;
    for (auto& e : entries_) any = any || e->dead;
    if (!any) return;
    // The borrowed pointers must go before entries_ frees what they point to. The pair filter
    // below also comes first, because it still looks the dead entries up.
    std::erase_if(order_, [](const ColliderEntry3D* e) { return e->dead; });
    std::erase_if(pairs_, [this](std::uint64_t key) {
        const ColliderEntry3D* a = bySerial(static_cast<std::uint32_t>(key >> 32));
        const ColliderEntry3D* b = bySerial(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
        return a == nullptr || b == nullptr || a->dead || b->dead;
    });
    std::erase_if(entries_, [](const auto& e) { return e->dead; });
}

void World3D::deliver(ColliderEntry3D* re, ColliderEntry3D* oe, bool trigger, Phase phase,
                      std::uint64_t key) {
    const bool enter = phase == Phase::Enter;
    // The handles were taken from these colliders and bodies, so a live one is of that type.
    auto* receiver = static_cast<Collider*>(Object::resolve(re->handle));
    auto* other = static_cast<Collider*>(Object::resolve(oe->handle));
    if (receiver == nullptr || other == nullptr) return;
    if (!receiver->gameObject()->activeInHierarchy()) return;

    // Events go to the collider's own object and also to its body's object when that is a
    // different one, so a script beside the body hears about contacts of child colliders.
    GameObject* objects[2] = {receiver->gameObject(), nullptr};
    auto* ownBody = static_cast<Rigidbody*>(Object::resolve(re->bodyHandle));
    if (ownBody != nullptr && ownBody->gameObject() != objects[0])
        objects[1] = ownBody->gameObject();

    Collision& collision = collision_;
    // The contact data is built at most once per call, before the first callback, and shared by
    // the receivers on both objects. Trigger events never need it.
    bool built = false;
    std::vector<std::pair<ObjectHandle, ContactReceiver*>>& targets = targets_;
    for (GameObject* go : objects) {
        if (go == nullptr) continue;
        const ObjectHandle goHandle = go->handle();
        if (!go->activeInHierarchy()) continue;
        // Receivers are gathered first, because a callback may add or remove components and upset
        // a walk over the live list.
        targets.clear();
        for (std::size_t i = 0; i < go->componentCount(); ++i) {
            Component* comp = go->componentAt(i);
            if (comp->isDestroyed()) continue;
            if (auto* r = detail::componentAs<ContactReceiver>(comp))
                targets.emplace_back(comp->handle(), r);
        }
        for (auto& [handle, target] : targets) {
            // Checked again before each callback, since the previous one may have destroyed or
            // disabled something. Losing the object or the component ends this object's turn;
            // losing either collider ends the whole delivery, as the collision points at them.
            if (Object::resolve(goHandle) == nullptr || !go->activeInHierarchy() ||
                Object::resolve(handle) == nullptr)
                break;
            if (Object::resolve(re->handle) == nullptr || Object::resolve(oe->handle) == nullptr)
                return;
            if (!trigger && !built) {
                built = true;
                collision.contacts.clear();
                collision.collider = other;
                collision.rigidbody = static_cast<Rigidbody*>(Object::resolve(oe->bodyHandle));
                collision.gameObject = other->gameObject();
                collision.transform = other->transform();
                const SolidContact* solved = solidRan_ ? solid_.contact(key) : nullptr;
                if (solved != nullptr) {
                    // Stored as seen from the lower serial; turned round for the other side.
                    const bool lower = re->serial < oe->serial;
                    collision.relativeVelocity =
                        lower ? solved->relativeVelocity : solved->relativeVelocity * -1.0f;
                    if (phase != Phase::Exit) {
                        // Each point is a copy, so turning its normal leaves the solver's data
                        // intact for the delivery to the other side.
                        for (ContactPoint p : solid_.points(*solved)) {
                            if (!lower) p.normal = p.normal * -1.0f;
                            p.thisCollider = receiver;
                            p.otherCollider = other;
                            collision.contacts.push_back(p);
                        }
                    }
                } else {
                    // Velocity of the other minus that of the receiver, with a missing body
                    // counted as at rest. Falling at 5 onto bare ground gives 5 upwards for the
                    // falling side.
                    const Vector3 vo =
                        collision.rigidbody ? collision.rigidbody->velocity() : Vector3();
                    const Vector3 vr = ownBody ? ownBody->velocity() : Vector3();
                    collision.relativeVelocity = vo - vr;
                }
                if (solved == nullptr && phase != Phase::Exit) {
                    ContactPoint p;
                    p.thisCollider = receiver;
                    p.otherCollider = other;
                    // Normals point from the other collider towards the receiver. Against a sphere
                    // the point lies on its surface, or on the receiver when that is a box.
                    if (oe->sphere) {
                        const Vector3 towards =
                            re->sphere ? re->center : closestOnBox(*re, oe->center);
                        p.normal = (towards - oe->center).normalized();
                        p.point = oe->center + p.normal * oe->radius;
                        if (!re->sphere) p.point = towards;
                    } else if (re->sphere) {
                        p.point = closestOnBox(*oe, re->center);
                        p.normal = (re->center - p.point).normalized();
                    } else {
                        // Two boxes get an approximation: the normal follows the line between the
                        // centres and the point is halfway along it.
                        p.normal = (re->center - oe->center).normalized();
                        p.point = (re->center + oe->center) * 0.5f;
                    }
                    // Zero or negative, with depth as a negative value. A receiving sphere of
                    // radius 1 whose centre is 0.75 from the other's surface gives -0.25; a
                    // receiving box gives zero.
                    p.separation = -std::max(
                        0.0f, -(distanceTo(*oe, re->center) - (re->sphere ? re->radius : 0.0f)));
                    collision.contacts.push_back(p);
                }
            }
            // A standard exception from one receiver is logged and the remaining receivers still
            // get their call.
            try {
                // Step sends no stay events for triggers, so whatever is not an enter is an exit.
                if (trigger) {
                    if (enter)
                        target->onTriggerEnter(other);
                    else
                        target->onTriggerExit(other);
                } else if (phase == Phase::Enter) {
                    target->onCollisionEnter(collision);
                } else if (phase == Phase::Stay) {
                    target->onCollisionStay(collision);
                } else {
                    target->onCollisionExit(collision);
                }
            } catch (const std::exception& e) {
                auto* comp = dynamic_cast<Component*>(target);
                const char* name = trigger ? (enter ? "onTriggerEnter" : "onTriggerExit")
                                   : enter ? "onCollisionEnter"
                                   : phase == Phase::Stay ? "onCollisionStay"
                                                          : "onCollisionExit";
                Console::error(std::string("[Physics] Exception in ") +
                               std::string(comp ? comp->typeName() : "?") + "." + name + " on '" +
                               go->name() + "': " + e.what());
            }
        }
    }
}

}  // namespace engine::detail
