#pragma once

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

// A forward declaration is enough for the converting constructor, which takes a reference; only
// its body needs the full type.
struct Vector3;

// 2D vector of floats. == is approximate: equal when the distance is below 1e-5.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z (defined in vector3.h).
    constexpr Vector2(const Vector3& v);

    // Only declared here: a constexpr object of type Vector2 needs the complete type, so the
    // definitions follow the struct.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; zero for vectors shorter than 1e-5.
    Vector2 normalized() const {
        float m = magnitude();
        // A NaN length fails this comparison too, so the result is then zero rather than NaN.
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void normalize() { *this = normalized(); }

    static float dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float distance(const Vector2& a, const Vector2& b) {
        // Subtracts by component because the free operator- is declared only after the struct.
        return Vector2(a.x - b.x, a.y - b.y).magnitude();
    }
    static Vector2 lerp(const Vector2& a, const Vector2& b, float t) {
        return lerpUnclamped(a, b, Mathf::clamp01(t));
    }
    static Vector2 lerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        // With t = 1 rounding can leave the result slightly off b.
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 moveTowards(const Vector2& current, const Vector2& target, float maxDistance) {
        float dx = target.x - current.x;
        float dy = target.y - current.y;
        float sq = dx * dx + dy * dy;
        // Comparing squares spares a root when the target is within reach. The sign check is
        // needed because squaring would make a negative maxDistance look like reach; a negative
        // value steps away from the target instead. With sq == 0 there is no direction, and the
        // division below would be 0 / 0. From (0, 0) to (6, 8) with 5: 100 > 25, d = 10, result
        // (3, 4).
        if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
        float d = std::sqrt(sq);
        return Vector2(current.x + dx / d * maxDistance, current.y + dy / d * maxDistance);
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
    static float angle(const Vector2& from, const Vector2& to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Rounding can push the quotient just past 1 or -1, where acos returns NaN.
        float c = Mathf::clamp(dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(c) * Mathf::Rad2Deg;
    }
    // Angle in degrees, positive when to lies counter-clockwise of from.
    static float signedAngle(const Vector2& from, const Vector2& to) {
        // The cross term tells the side: right to up gives 1 * 1 - 0 * 0 = 1, so +90; up to right
        // gives 0 * 0 - 1 * 1 = -1, so -90.
        return angle(from, to) * Mathf::sign(from.x * to.y - from.y * to.x);
    }
    // The direction mirrored off a surface with the given normal (expected of unit
    // length): the part along the normal turns round, the part along the surface stays.
    static Vector2 reflect(const Vector2& inDirection, const Vector2& inNormal) {
        // For direction (3, -4) and normal (0, 1) the dot is -4 and twice is 8, so y becomes -4 +
        // 8 = 4 and x stays 3.
        float twice = -2.0f * dot(inNormal, inDirection);
        return Vector2(inDirection.x + twice * inNormal.x, inDirection.y + twice * inNormal.y);
    }
    static Vector2 scale(const Vector2& a, const Vector2& b) {
        return Vector2(a.x * b.x, a.y * b.y);
    }
    static Vector2 min(const Vector2& a, const Vector2& b) {
        // Chosen per component, so the result can differ from both inputs; fmin returns the number
        // when the other value is NaN.
        return Vector2(std::fmin(a.x, b.x), std::fmin(a.y, b.y));
    }
    static Vector2 max(const Vector2& a, const Vector2& b) {
        return Vector2(std::fmax(a.x, b.x), std::fmax(a.y, b.y));
    }
    // Critically damped approach of target (see Mathf::smoothDamp).
    static Vector2 smoothDamp(const Vector2& current, const Vector2& target,
                              Vector2& currentVelocity, float smoothTime, float maxSpeed,
                              float deltaTime);
    static Vector2 smoothDamp(const Vector2& current, const Vector2& target,
                              Vector2& currentVelocity, float smoothTime, float deltaTime) {
        return smoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }

    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // s is a copy, so v *= v.x scales both components by the old x.
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline Vector2 operator+(const Vector2& a, const Vector2& b) {
    return Vector2(a.x + b.x, a.y + b.y);
}
inline Vector2 operator-(const Vector2& a, const Vector2& b) {
    return Vector2(a.x - b.x, a.y - b.y);
}
inline Vector2 operator-(const Vector2& a) {
    return Vector2(-a.x, -a.y);
}
// Component-wise product and quotient.
inline Vector2 operator*(const Vector2& a, const Vector2& b) {
    return Vector2(a.x * b.x, a.y * b.y);
}
inline Vector2 operator/(const Vector2& a, const Vector2& b) {
    return Vector2(a.x / b.x, a.y / b.y);
}
inline Vector2 operator*(const Vector2& a, float s) {
    return Vector2(a.x * s, a.y * s);
}
inline Vector2 operator*(float s, const Vector2& a) {
    return Vector2(a.x * s, a.y * s);
}
inline Vector2 operator/(const Vector2& a, float s) {
    return Vector2(a.x / s, a.y / s);
}
// Compares the squared distance with the square of 1e-5. A tolerance is not transitive: a == b and
// b == c do not imply a == c.
inline bool operator==(const Vector2& a, const Vector2& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-10f;
}
inline bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}

inline Vector2 Vector2::smoothDamp(const Vector2& current, const Vector2& target,
                                   Vector2& currentVelocity, float smoothTime, float maxSpeed,
                                   float deltaTime) {
    return detail::smoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed,
                                    deltaTime);
}

}  // namespace engine

// The Vector3 conversions live with Vector3; either header gives both types.
#include "engine/math/vector3.h"
