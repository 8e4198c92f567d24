#pragma once

#include <cmath>

#include "engine/math/vector3.h"

namespace engine {

// A half-line from origin along a unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    // The direction is normalised (a zero direction stays zero).
    Ray(const Vector3& origin_, const Vector3& direction_)
        : origin(origin_), direction(direction_.normalized()) {}

    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with dot(normal, p) + distance = 0.
struct Plane {
    Vector3 normal = Vector3::up;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.normalized()), distance(-Vector3::dot(normal, inPoint)) {}
    // Through three points, the normal by the left-hand rule of a, b, c (cross(b - a, c - a)).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}

    // Signed distance: positive on the side the normal points to.
    float getDistanceToPoint(const Vector3& p) const { return Vector3::dot(normal, p) + distance; }
    bool getSide(const Vector3& p) const { return getDistanceToPoint(p) > 0.0f; }
    Vector3 closestPointOnPlane(const Vector3& p) const {
        return p - normal * getDistanceToPoint(p);
    }

    // Distance along the ray to the plane in `enter`. False when the ray runs parallel
    // (enter 0) or the plane lies behind its origin (enter negative).
    bool raycast(const Ray& ray, float& enter) const {
        const float along = Vector3::dot(ray.direction, normal);
        const float toPlane = -Vector3::dot(ray.origin, normal) - distance;
        if (std::fabs(along) < 1e-7f) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        return enter > 0.0f;
    }
};

}  // namespace engine
