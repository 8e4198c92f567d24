/*
 * Puts the static Physics2D interface on top of the single World2D, which owns the settings and
 * the b2World. Setters check or clamp their input before storing it. Circle and point queries
 * share one path: a coarse box query, an exact overlap test, then one entry per collider sorted by
 * distance and age. A raycast first looks for a collider holding its origin and then casts through
 * Box2D. Bad query input logs a warning and gives an empty result, as does a world that does not
 * exist yet.
 */
#include "engine/physics2d/physics2d.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/world2d.h"

namespace engine {

using detail::ColliderEntry2D;
using detail::World2D;

namespace {
World2D& W() {
    return World2D::instance();
}

bool finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Keeps the end point finite: with an infinite length and direction (1, 0), the y part would be
// infinity times 0, which is NaN.
constexpr float kMaxRayLength = 100000.0f;

// Distance from a point to a fixture's shape (0 inside).
float distanceTo(const b2Fixture* f, const b2Vec2& point) {
    if (f->TestPoint(point)) return 0.0f;
    b2DistanceInput in;
    // A circle of radius 0 stands in for the point, since b2Distance works between two shapes.
    b2CircleShape dot;
    dot.m_radius = 0.0f;
    in.proxyA.Set(&dot, 0);
    in.proxyB.Set(f->GetShape(), 0);
    in.transformA.Set(point, 0.0f);
    in.transformB = f->GetBody()->GetTransform();
    // Subtracts the shapes' radii. Without it a circle would be measured to its centre: one of
    // radius 0.5 whose centre is 2 away has to give 1.5.
    in.useRadii = true;
    b2SimplexCache cache;
    // b2Distance reads the cache as a starting guess; a count of 0 says there is none.
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out.distance;
}

// One entry per collider, however many of its fixtures were found. The serial settles ties, so
// equal distances still have a fixed order.
struct Candidate {
    Collider2D* collider;
    std::uint64_t serial;
    float distance;
};

// Colliders overlapping the circle, sorted nearest first, then by serial.
std::vector<Candidate> circleCandidates(const Vector2& point, float radius, std::uint32_t mask) {
    std::vector<Candidate> found;
    b2World* world = W().world();
    if (world == nullptr) return found;
    const b2Vec2 c(point.x, point.y);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform at(c, b2Rot(0.0f));
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> fixtures;
        bool ReportFixture(b2Fixture* f) override {
            fixtures.push_back(f);
            // True keeps the query going; false would end it at the first fixture.
            return true;
        }
    } query;
    b2AABB box;
    box.lowerBound = c - b2Vec2(radius, radius);
    box.upperBound = c + b2Vec2(radius, radius);
    // This compares bounding boxes, so it also reports shapes near the corners of the box. For
    // radius 1, a small shape 0.9 right and 0.9 up is about 1.27 away and is dropped by
    // b2TestOverlap below.
    world->QueryAABB(&query, box);
    for (b2Fixture* f : query.fixtures) {
        if (!W().accepts(f, mask)) continue;
        if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform()))
            continue;
        ColliderEntry2D* e = World2D::entryOf(f);
        const float d = distanceTo(f, c);
        // A collider with several fixtures is kept once, at its nearest: fixtures at 1.5 and 0.4
        // give a single entry at 0.4.
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const Candidate& k) { return k.collider == e->collider; });
        if (same != found.end()) {
            same->distance = std::min(same->distance, d);
            continue;
        }
        found.push_back({e->collider, e->serial, d});
    }
    // Box2D reports fixtures in the order of its tree, so this sort is what makes the result order
    // well defined.
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.serial < b.serial;
    });
    return found;
}

bool validCircle(const Vector2& point, float radius) {
    // A radius of 0 is allowed and tests a single point.
    if (!finite(point) || !std::isfinite(radius) || radius < 0.0f) {
        Console::warning(
            "[Physics2D] overlapCircle needs a finite point and a radius of 0 or more; no hit");
        return false;
    }
    return true;
}
}  // namespace

Vector2 Physics2D::gravity() {
    return Vector2(W().gravity.x, W().gravity.y);
}
void Physics2D::setGravity(const Vector2& g) {
    if (!finite(g)) {
        Console::warning("[Physics2D] Gravity must be finite; kept");
        return;
    }
    // The value is stored even when no b2World exists; an existing one has its own copy and must
    // be told as well.
    W().gravity.Set(g.x, g.y);
    if (W().world() != nullptr) W().world()->SetGravity(W().gravity);
}
int Physics2D::velocityIterations() {
    return W().velocityIterations;
}
void Physics2D::setVelocityIterations(int n) {
    // Zero and negative counts become 1.
    W().velocityIterations = std::max(1, n);
}
int Physics2D::positionIterations() {
    return W().positionIterations;
}
void Physics2D::setPositionIterations(int n) {
    W().positionIterations = std::max(1, n);
}
bool Physics2D::queriesHitTriggers() {
    return W().queriesHitTriggers;
}
void Physics2D::setQueriesHitTriggers(bool hit) {
    W().queriesHitTriggers = hit;
}
bool Physics2D::queriesStartInColliders() {
    return W().queriesStartInColliders;
}
void Physics2D::setQueriesStartInColliders(bool start) {
    W().queriesStartInColliders = start;
}

void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Console::error("[Physics2D] Layers must be 0..31");
        return;
    }
    // A set bit means the two layers collide. Ignoring 0 and 9 clears bit 9 in row 0 and bit 0 in
    // row 9; both rows must change to keep the matrix symmetric.
    auto set = [ignore](std::uint32_t& row, int bit) {
        if (ignore)
            row &= ~(1u << bit);
        else
            row |= 1u << bit;
    };
    set(W().collisionMask[static_cast<std::size_t>(a)], b);
    set(W().collisionMask[static_cast<std::size_t>(b)], a);
}

bool Physics2D::getIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    // One row is enough, because ignoreLayerCollision() writes both.
    return (W().collisionMask[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

Collider2D* Physics2D::overlapCircle(const Vector2& point, float radius, std::uint32_t layerMask) {
    if (!validCircle(point, radius)) return nullptr;
    auto found = circleCandidates(point, radius, layerMask);
    return found.empty() ? nullptr : found.front().collider;
}

std::vector<Collider2D*> Physics2D::overlapCircleAll(const Vector2& point, float radius,
                                                     std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    if (!validCircle(point, radius)) return out;
    for (const Candidate& c : circleCandidates(point, radius, layerMask)) out.push_back(c.collider);
    return out;
}

Collider2D* Physics2D::overlapPoint(const Vector2& point, std::uint32_t layerMask) {
    if (!finite(point)) {
        Console::warning("[Physics2D] overlapPoint needs a finite point; no hit");
        return nullptr;
    }
    auto found = circleCandidates(point, 0.0f, layerMask);
    Collider2D* best = nullptr;
    std::uint64_t bestSerial = 0;
    for (const Candidate& c : found) {
        // The overlap test has a small tolerance, so a collider just beside the point can be a
        // candidate; it does not hold the point and is passed over.
        if (c.distance > 0.0f) continue;
        if (best == nullptr || c.serial < bestSerial) {
            best = c.collider;
            bestSerial = c.serial;
        }
    }
    return best;
}

RaycastHit2D Physics2D::raycast(const Vector2& origin, const Vector2& direction, float distance,
                                std::uint32_t layerMask) {
    RaycastHit2D hit;
    // Infinity is accepted as a distance and capped further down; NaN and negative values are
    // refused.
    if (!finite(origin) || !finite(direction) || std::isnan(distance) || distance < 0.0f) {
        Console::warning(
            "[Physics2D] raycast needs a finite origin and direction and a distance of 0 or more; "
            "no hit");
        return hit;
    }
    const Vector2 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f) {
        Console::warning("[Physics2D] raycast needs a direction that is not zero; no hit");
        return hit;
    }
    b2World* world = W().world();
    if (world == nullptr) return hit;
    auto fill = [&](Collider2D* c, const Vector2& point, const Vector2& normal, float d,
                    float length) {
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        hit.transform = c->transform();
        hit.point = point;
        hit.normal = normal;
        hit.distance = d;
        // The fraction is of the capped length: a hit at 2.5 on a ray of 100 gives 0.025. A ray of
        // length 0 gives 0 instead of dividing by it.
        hit.fraction = length > 0.0f ? d / length : 0.0f;
    };
    const float length = std::min(distance, kMaxRayLength);
    // Comes before the length check, so a ray of distance 0 can still hit the collider it starts
    // in. If several hold the origin, the one with the lowest serial is taken.
    if (W().queriesStartInColliders) {
        if (Collider2D* inside = overlapPoint(origin, layerMask)) {
            fill(inside, origin, -dir, 0.0f, length);
            return hit;
        }
    }
    // Box2D needs two distinct end points for a cast.
    if (length <= 0.0f) return hit;
    const b2Vec2 p1(origin.x, origin.y);
    const b2Vec2 p2 = p1 + length * b2Vec2(dir.x, dir.y);
    struct Cast : b2RayCastCallback {
        std::uint32_t mask;
        b2Fixture* best = nullptr;
        std::uint64_t bestSerial = 0;
        // Box2D's fractions lie in 0..1, so the first accepted fixture beats this start value.
        float bestFraction = 2.0f;
        b2Vec2 point, normal;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n,
                            float fraction) override {
            // Returning -1 makes Box2D skip this fixture and go on with the ray at its present
            // length.
            if (!World2D::instance().accepts(f, mask)) return -1.0f;
            // Fixtures holding the origin are passed through (their inside is not a hit).
            const std::uint64_t serial = World2D::entryOf(f)->serial;
            if (fraction < bestFraction || (fraction == bestFraction && serial < bestSerial)) {
                best = f;
                bestSerial = serial;
                bestFraction = fraction;
                point = p;
                normal = n;
            }
            // Clips the ray to this hit, so farther fixtures drop out of the rest of the cast.
            return fraction;
        }
    } cast;
    cast.mask = layerMask;
    world->RayCast(&cast, p1, p2);
    if (cast.best != nullptr) {
        fill(World2D::entryOf(cast.best)->collider, Vector2(cast.point.x, cast.point.y),
             Vector2(cast.normal.x, cast.normal.y), cast.bestFraction * length, length);
    }
    return hit;
}

void Physics2D::simulate(float step) {
    W().step(step);
}

void Physics2D::syncTransforms() {
    W().syncTransforms();
}

}  // namespace engine
