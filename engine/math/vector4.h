/*
 * Does component-wise arithmetic on four floats, with lengths, interpolation and stepping built on
 * top. The static functions and free operators return new vectors; normalize() and the compound
 * operators change the object in place. Lengths, distances and the equality test all rest on
 * sqrMagnitude(), so w weighs as much as x, y and z even when the value stands for a point.
 */
#pragma once

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

// 4D vector of floats (homogeneous points, shader parameters). == is approximate: equal
// when the distance is below 1e-5.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    // w = 0 (and z = 0 from a Vector2).
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Pass w_ = 1 for a point that a 4x4 matrix should translate; the plain Vector3 conversion
    // leaves w at 0, which translation does not move.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Vector4 zero;
    static const Vector4 one;

    // Drop the trailing components.
    constexpr Vector3 xyz() const { return Vector3(x, y, z); }
    constexpr Vector2 xy() const { return Vector2(x, y); }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A length of 1e-5 or less gives the zero vector rather than a division by almost nothing. (0,
    // 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
    Vector4 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
    }
    void normalize() { *this = normalized(); }

    static float dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float distance(const Vector4& a, const Vector4& b) {
        return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
    }
    static Vector4 lerp(const Vector4& a, const Vector4& b, float t) {
        return lerpUnclamped(a, b, Mathf::clamp01(t));
    }
    // A t outside 0..1 extrapolates: from 2 to 4 with t = 1.5 gives 5.
    static Vector4 lerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                       a.w + (b.w - a.w) * t);
    }
    // Lands exactly on target once it is within reach. From the origin towards (3, 4, 0, 0) with
    // maxDistance 1, sq is 25 and s is 0.2, giving (0.6, 0.8, 0, 0). A negative maxDistance moves
    // away from target.
    static Vector4 moveTowards(const Vector4& current, const Vector4& target, float maxDistance) {
        Vector4 d(target.x - current.x, target.y - current.y, target.z - current.z,
                  target.w - current.w);
        float sq = d.sqrMagnitude();
        // Squaring would make -10 look like a reach of 10, hence the sign test; the zero test
        // keeps s from dividing by zero.
        if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
        float s = maxDistance / std::sqrt(sq);
        return Vector4(current.x + d.x * s, current.y + d.y * s, current.z + d.z * s,
                       current.w + d.w * s);
    }
    static Vector4 scale(const Vector4& a, const Vector4& b) {
        return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
    }
    // fmin returns the number when the other operand is NaN, so a NaN survives only where both
    // sides have one.
    static Vector4 min(const Vector4& a, const Vector4& b) {
        return Vector4(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z),
                       std::fmin(a.w, b.w));
    }
    static Vector4 max(const Vector4& a, const Vector4& b) {
        return Vector4(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z),
                       std::fmax(a.w, b.w));
    }

    Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

// inline lets every source file that includes the header share one definition.
inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

inline Vector4 operator+(const Vector4& a, const Vector4& b) {
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4 operator-(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4 operator-(const Vector4& a) {
    return Vector4(-a.x, -a.y, -a.z, -a.w);
}
inline Vector4 operator*(const Vector4& a, float s) {
    return Vector4(a.x * s, a.y * s, a.z * s, a.w * s);
}
inline Vector4 operator*(float s, const Vector4& a) {
    return a * s;
}
inline Vector4 operator/(const Vector4& a, float s) {
    return Vector4(a.x / s, a.y / s, a.z / s, a.w / s);
}
// Compares the squared distance with 1e-10, the square of 1e-5, which saves a root. Closeness does
// not chain: a == b and b == c do not imply a == c. A NaN component makes a vector unequal even to
// itself.
inline bool operator==(const Vector4& a, const Vector4& b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}
inline bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}

}  // namespace engine
