#pragma once

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

// 3D vector of floats in a left-handed frame: x right, y up, z forward (into the screen).
// == is approximate: equal when the distance is below 1e-5.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // z = 0.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}

    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; zero for vectors shorter than 1e-5.
    Vector3 normalized() const {
        float m = magnitude();
        // Dividing by a tiny or zero m would magnify noise or give NaN, so such vectors become
        // zero.
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void normalize() { *this = normalized(); }

    static float dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // cross(right, up) = forward: with the left-handed frame the usual formula gives the
    // left-hand rule.
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        // For right and up the only non-zero product is a.x * b.y = 1, which gives (0, 0, 1).
        // Swapping the arguments negates the result.
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static float distance(const Vector3& a, const Vector3& b) {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
    }
    static Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
        return lerpUnclamped(a, b, Mathf::clamp01(t));
    }
    static Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    // Turns the direction of a towards b by t of the angle between them, and blends the
    // length linearly.
    static Vector3 slerp(const Vector3& a, const Vector3& b, float t) {
        return slerpUnclamped(a, b, Mathf::clamp01(t));
    }
    // Defined after the struct because its body uses the free operators, which are not declared
    // yet at this point.
    static Vector3 slerpUnclamped(const Vector3& a, const Vector3& b, float t);
    static Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
        Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
        float sq = d.sqrMagnitude();
        // The zero check keeps a zero root out of the division below. A negative maxDistance skips
        // the reach test and steps away from the target.
        if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
        // From the origin to (0, 0, 10) with 3, s is 3 / 10 and the result is (0, 0, 3).
        float s = maxDistance / std::sqrt(sq);
        return Vector3(current.x + d.x * s, current.y + d.y * s, current.z + d.z * s);
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
    static float angle(const Vector3& from, const Vector3& to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Without the clamp, rounding could hand acos a value just beyond 1 or -1 and yield NaN.
        float c = Mathf::clamp(dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(c) * Mathf::Rad2Deg;
    }
    static Vector3 scale(const Vector3& a, const Vector3& b) {
        return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
    }
    static Vector3 min(const Vector3& a, const Vector3& b) {
        return Vector3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    }
    static Vector3 max(const Vector3& a, const Vector3& b) {
        return Vector3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    }
    // Critically damped approach of target (see Mathf::smoothDamp).
    static Vector3 smoothDamp(const Vector3& current, const Vector3& target,
                              Vector3& currentVelocity, float smoothTime, float maxSpeed,
                              float deltaTime);
    // The same step without a speed limit. Keep one currentVelocity for each moving value and pass
    // it to every step.
    static Vector3 smoothDamp(const Vector3& current, const Vector3& target,
                              Vector3& currentVelocity, float smoothTime, float deltaTime) {
        return smoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }

    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

// Declared in vector2.h but defined here, where Vector3 is complete and its members can be read.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// An expression mixing Vector2 and Vector3 is ambiguous, since each type converts implicitly to
// the other; convert one side explicitly.
inline Vector3 operator+(const Vector3& a, const Vector3& b) {
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 operator-(const Vector3& a) {
    return Vector3(-a.x, -a.y, -a.z);
}
inline Vector3 operator*(const Vector3& a, float s) {
    return Vector3(a.x * s, a.y * s, a.z * s);
}
inline Vector3 operator*(float s, const Vector3& a) {
    return Vector3(a.x * s, a.y * s, a.z * s);
}
inline Vector3 operator/(const Vector3& a, float s) {
    return Vector3(a.x / s, a.y / s, a.z / s);
}
// Without these, Vector3 * Vector3 would quietly convert both to Vector2; use scale().
Vector3 operator*(const Vector3& a, const Vector3& b) = delete;
Vector3 operator/(const Vector3& a, const Vector3& b) = delete;
// Compares squares, so no root is needed; a NaN component makes the result false, even against
// itself.
inline bool operator==(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < 1e-10f;
}
inline bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}

// Splits both inputs into length and unit direction, turns the direction by t * omega and scales
// it by the blended length. For right * 2 and up * 4 with t = 0.5, length is 3, omega is 90
// degrees and both weights are sin 45 / sin 90 = 0.707, giving about (2.12, 2.12, 0).
inline Vector3 Vector3::slerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float lenA = a.magnitude();
    float lenB = b.magnitude();
    // A vector of almost no length has no direction to turn, and dividing by its length could give
    // NaN.
    if (lenA < 1e-6f || lenB < 1e-6f) return lerpUnclamped(a, b, t);
    Vector3 da = a / lenA;
    Vector3 db = b / lenB;
    float length = lenA + (lenB - lenA) * t;
    double c = Mathf::clamp(dot(da, db), -1.0f, 1.0f);
    double omega = std::acos(c);
    // Nearly parallel directions make sin(omega) vanish, and the weights below divide by it. The
    // straight blend is practically the same there.
    if (omega < 1e-5) return lerpUnclamped(a, b, t);
    Vector3 direction;
    // Near 180 degrees the sine vanishes as well, but a straight blend would pass through zero, so
    // this case needs a turn of its own.
    if (std::sin(omega) < 1e-5) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vector3 side = cross(da, Vector3::right);
        // The first cross product vanishes when a lies along the x axis; up is perpendicular to a
        // in that case.
        if (side.sqrMagnitude() < 1e-6f) side = cross(da, Vector3::up);
        // side must have unit length, so that the cosine and sine mix below keeps length 1.
        side.normalize();
        double turn = omega * t;
        // From up to down, side is (0, 0, -1), so the halfway direction is (0, 0, -1) as well.
        direction =
            da * static_cast<float>(std::cos(turn)) + side * static_cast<float>(std::sin(turn));
    } else {
        double s = std::sin(omega);
        // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1; in between they keep the
        // direction at unit length.
        float wa = static_cast<float>(std::sin((1.0 - t) * omega) / s);
        float wb = static_cast<float>(std::sin(t * omega) / s);
        direction = da * wa + db * wb;
    }
    return direction * length;
}

inline Vector3 Vector3::smoothDamp(const Vector3& current, const Vector3& target,
                                   Vector3& currentVelocity, float smoothTime, float maxSpeed,
                                   float deltaTime) {
    return detail::smoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed,
                                    deltaTime);
}

}  // namespace engine
