#pragma once

#include "engine/math/vector3.h"

namespace engine {

// Unit quaternion for rotations. Angles are in degrees. Euler angles apply z first, then
// x, then y (rotation = Y * X * Z), the usual order for a y-up game world. A positive
// angle about z turns x towards y: counter-clockwise on screen.
// == compares rotations: true when the dot product is above 1 - 1e-6 (a quaternion and
// its negation are not the same under ==, though they rotate alike).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    static Quaternion euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion euler(const Vector3& degrees) {
        return euler(degrees.x, degrees.y, degrees.z);
    }
    // Euler angles (each in [0, 360)) that give this rotation through euler().
    Vector3 eulerAngles() const;

    // Rotation of angle degrees about axis (need not be unit length; a zero axis gives
    // identity).
    static Quaternion angleAxis(float angleDegrees, const Vector3& axis);
    void toAngleAxis(float& angleDegrees, Vector3& axis) const;

    // Rotation whose forward (z) axis is forward and whose up (y) axis is as close to up as
    // possible. A zero forward is reported and gives identity; a forward parallel to up
    // gives the shortest turn from z to forward.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // Shortest rotation taking direction from onto direction to.
    static Quaternion fromToRotation(const Vector3& from, const Vector3& to);

    // Spherical interpolation along the shorter arc; t clamped to 0..1.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion slerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc; t clamped to 0..1.
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion lerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta.
    static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to,
                                    float maxDegreesDelta);

    static Quaternion inverse(const Quaternion& q);
    static float dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees (0..180) of the rotation between a and b.
    static float angle(const Quaternion& a, const Quaternion& b);
    // Unit length; identity for a (nearly) zero quaternion.
    static Quaternion normalize(const Quaternion& q);
    Quaternion normalized() const { return normalize(*this); }
    void normalize() { *this = normalize(*this); }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Composition: (a * b) rotates by b first, then by a.
inline Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                      a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Rotates v by q.
inline Vector3 operator*(const Quaternion& q, const Vector3& v) {
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                   (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                   (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

inline bool operator==(const Quaternion& a, const Quaternion& b) {
    return Quaternion::dot(a, b) > 1.0f - 1e-6f;
}
inline bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

}  // namespace engine
