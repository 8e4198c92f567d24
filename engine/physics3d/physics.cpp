/*
 * Offers the static settings and queries of the 3D layer on top of the single World3D instance,
 * which holds all the state. Each query checks its arguments, refreshes the world so that moved
 * transforms count, then walks every entry and keeps those that pass the mask and trigger filter.
 * Results are ordered by distance and then by entry serial, so equal distances give the same
 * answer whatever the order of the walk.
 */
#include "engine/physics3d/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/physics3d/world3d.h"
#include "engine/render/camera.h"

namespace engine {

using detail::World3D;

namespace {
World3D& W() {
    return World3D::instance();
}
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Dead entries are turned away before anything else of them is used. The mask is read by bit: an
// entry on layer 8 passes only if bit 8, value 256, is set.
bool accepts(const detail::ColliderEntry3D& e, std::uint32_t mask) {
    if (e.dead || e.collider == nullptr) return false;
    if (e.trigger && !W().queriesHitTriggers) return false;
    return (mask & (1u << e.layer)) != 0;
}
}  // namespace

Vector3 Physics::gravity() {
    return W().gravity;
}
void Physics::setGravity(const Vector3& g) {
    if (!finite(g)) {
        Console::warning("[Physics] Gravity must be finite; kept");
        return;
    }
    W().gravity = g;
}
bool Physics::queriesHitTriggers() {
    return W().queriesHitTriggers;
}
void Physics::setQueriesHitTriggers(bool hit) {
    W().queriesHitTriggers = hit;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Console::error("[Physics] Layers must be 0..31");
        return;
    }
    // Both rows are written to keep the table symmetric, which lets the getter read just one.
    // Ignoring layers 0 and 7 clears bit 7 of row 0 and bit 0 of row 7.
    auto set = [ignore](std::uint32_t& row, int bit) {
        if (ignore)
            row &= ~(1u << bit);
        else
            row |= 1u << bit;
    };
    set(W().collisionMask[static_cast<std::size_t>(a)], b);
    set(W().collisionMask[static_cast<std::size_t>(b)], a);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (W().collisionMask[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

std::vector<Collider*> Physics::overlapSphere(const Vector3& center, float radius,
                                              std::uint32_t mask) {
    std::vector<Collider*> out;
    if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        Console::warning(
            "[Physics] overlapSphere needs a finite centre and a radius of 0 or more; no hit");
        return out;
    }
    W().refresh();
    // The query sphere is posed as an entry of its own, never added to the world, so the pair test
    // between colliders serves here too.
    detail::ColliderEntry3D probe;
    probe.sphere = true;
    probe.center = center;
    probe.radius = radius;
    struct Found {
        Collider* collider;
        float distance;
        std::uint32_t serial;
    };
    std::vector<Found> found;
    for (const auto& e : W().entries()) {
        if (!accepts(*e, mask) || !World3D::overlaps(probe, *e)) continue;
        found.push_back({e->collider, World3D::distanceTo(*e, center), e->serial});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.serial < b.serial;
    });
    for (const Found& f : found) out.push_back(f.collider);
    return out;
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t mask) {
    // A unit direction has squared length 1 and a zero one 0, so 0.5 tells them apart. The
    // distance is tested for NaN only, because infinity is the default and means no limit.
    if (!finite(ray.origin) || !finite(ray.direction) || ray.direction.sqrMagnitude() < 0.5f ||
        std::isnan(maxDistance) || maxDistance < 0.0f) {
        Console::warning(
            "[Physics] raycast needs a finite ray with a direction and a distance of 0 or more; no "
            "hit");
        return false;
    }
    W().refresh();
    bool any = false;
    RaycastHit best;
    std::uint32_t bestSerial = 0;
    for (const auto& e : W().entries()) {
        if (!accepts(*e, mask)) continue;
        RaycastHit h;
        if (!World3D::raycast(*e, ray, maxDistance, h)) continue;
        // On equal distances the lower serial wins, the same tie rule as in overlapSphere.
        if (!any || h.distance < best.distance ||
            (h.distance == best.distance && e->serial < bestSerial)) {
            best = h;
            best.collider = e->collider;
            bestSerial = e->serial;
            any = true;
        }
    }
    if (!any) return false;
    // Looked up once for the winner, as it may walk up the parents.
    best.rigidbody = best.collider->attachedRigidbody();
    best.transform = best.collider->transform();
    hit = best;
    return true;
}

Ray Physics::screenPointToRay(const Camera& camera, const Vector2& screenPoint) {
    // Two points under the same pixel, one unit of depth apart, give the direction; the nearer one
    // is the origin. This holds for any projection the camera applies.
    const float nearDepth = camera.nearClipPlane();
    const Vector3 a = camera.screenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, nearDepth));
    const Vector3 b =
        camera.screenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, nearDepth + 1.0f));
    return Ray(a, b - a);
}

bool Physics::raycast(const Camera& camera, const Vector2& screenPoint, RaycastHit& hit,
                      float maxDistance, std::uint32_t mask) {
    return raycast(screenPointToRay(camera, screenPoint), hit, maxDistance, mask);
}

void Physics::simulate(float step) {
    W().step(step);
}

}  // namespace engine
