/*
 * Converts rotations between quaternions, Euler angles, axis and angle, and directions, and blends
 * between them. lookRotation builds three perpendicular axes and hands them to fromBasis, or falls
 * back to fromToRotation when up gives no usable side axis. The clamped blends limit t and pass on
 * to the unclamped ones, which rotateTowards also uses after measuring the angle. Much of the
 * trigonometry runs in double and narrows to float at the end, and blended or rebuilt results pass
 * through normalize to shed rounding drift.
 */
#include "engine/math/quaternion.h"

#include <cmath>

#include "engine/math/math_log.h"

namespace engine {

namespace {

// Rotation matrix (rows of columns x, y, z as the basis axes) to quaternion.
Quaternion fromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
    // The axes are the matrix columns. They must be unit length, perpendicular and satisfy x cross
    // y = z, or no quaternion matches them.
    float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes s as four times one component and divides by it. A positive trace means w
    // is above 0.5; otherwise the largest of x, y and z is used, so s stays at about 2 or more. A
    // half turn about y has trace -1 and w = 0, takes the third branch with s = 4 and gives y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = Quaternion((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = Quaternion(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = Quaternion((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = Quaternion((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    return Quaternion::normalize(q);
}

double wrapDegrees(double degrees) {
    double r = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 here.
    if (r < 0.0) r += 360.0;
    return r;
}

float toStoredDegrees(double radians) {
    float d = static_cast<float>(wrapDegrees(radians * 180.0 / 3.14159265358979323846));
    // Narrowing to float can round a value just under 360 up to 360, which would break the
    // half-open range.
    return d >= 360.0f ? 0.0f : d;
}

}  // namespace

Quaternion Quaternion::euler(float xDegrees, float yDegrees, float zDegrees) {
    // Dividing by 360 instead of 180 gives half the angle in radians, as quaternions need: 90
    // degrees about y gives y = w = 0.7071.
    double hx = xDegrees * (3.14159265358979323846 / 360.0);
    double hy = yDegrees * (3.14159265358979323846 / 360.0);
    double hz = zDegrees * (3.14159265358979323846 / 360.0);
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // Y * X * Z, expanded.
    return Quaternion(static_cast<float>(cy * sx * cz + sy * cx * sz),
                      static_cast<float>(sy * cx * cz - cy * sx * sz),
                      static_cast<float>(cy * cx * sz - sy * sx * cz),
                      static_cast<float>(cy * cx * cz + sy * sx * sz));
}

Vector3 Quaternion::eulerAngles() const {
    // The matrix entries below hold only for a unit quaternion.
    Quaternion q = normalize(*this);
    double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // Entries of the rotation matrix R = Ry * Rx * Rz.
    double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double m02 = 2.0 * (qx * qz + qw * qy);
    double m10 = 2.0 * (qx * qy + qw * qz);
    double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double m12 = 2.0 * (qy * qz - qw * qx);
    double m20 = 2.0 * (qx * qz - qw * qy);
    double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    double sinX = -m12;
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    if (sinX > 1.0) sinX = 1.0;
    if (sinX < -1.0) sinX = -1.0;
    // asin yields only -90..90, so a steeper x comes back as another triple for the same rotation:
    // (100, 0, 0) reads as (80, 180, 180).
    double ax = std::asin(sinX);
    double ay;
    double az;
    // m02, m22, m10 and m11 all carry the factor cos(x). Within about 0.06 degrees of vertical
    // they are mostly rounding noise, and atan2 would return arbitrary angles.
    if (std::fabs(sinX) < 0.9999995) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        ay = std::atan2(-m20, m00);
        // For example, (90, 30, 10) reads back as (90, 20, 0).
        az = 0.0;
    }
    return Vector3(toStoredDegrees(ax), toStoredDegrees(ay), toStoredDegrees(az));
}

Quaternion Quaternion::angleAxis(float angleDegrees, const Vector3& axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity;
    double half = angleDegrees * (3.14159265358979323846 / 360.0);
    float s = static_cast<float>(std::sin(half));
    return Quaternion(n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half)));
}

void Quaternion::toAngleAxis(float& angleDegrees, Vector3& axis) const {
    Quaternion q = normalize(*this);
    // Negating all four parts keeps the rotation and brings the angle into 0..180: 270 degrees
    // about y is reported as 90 about -y.
    if (q.w < 0.0f) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
    double w = Mathf::clamp(q.w, -1.0f, 1.0f);
    angleDegrees = static_cast<float>(2.0 * std::acos(w) * 180.0 / 3.14159265358979323846);
    double s = std::sqrt(1.0 - w * w);
    // s is the sine of the half angle. With almost no turn the axis is undefined and dividing
    // would magnify noise, so a fixed unit axis is given.
    if (s < 1e-6) {
        axis = Vector3::right;
    } else {
        axis = Vector3(static_cast<float>(q.x / s), static_cast<float>(q.y / s),
                       static_cast<float>(q.z / s));
    }
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
    if (forward.sqrMagnitude() < 1e-12f) {
        MathLog::warning("Look rotation viewing vector is zero");
        return identity;
    }
    Vector3 zAxis = forward / forward.magnitude();
    // The operand order matters: up cross forward gives right, and swapping them would mirror the
    // frame.
    Vector3 xAxis = Vector3::cross(up, zAxis);
    float xLength = xAxis.magnitude();
    // The cross product vanishes when up is parallel to forward or is zero itself.
    if (xLength < 1e-6f) return fromToRotation(Vector3::forward, zAxis);
    xAxis = xAxis / xLength;
    // Recomputing y replaces the caller's up, which need not be perpendicular to forward. z and x
    // are unit and perpendicular, so y needs no normalising.
    Vector3 yAxis = Vector3::cross(zAxis, xAxis);
    return fromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::fromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 f = from.normalized();
    Vector3 t = to.normalized();
    if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return identity;
    float d = Vector3::dot(f, t);
    if (d >= 1.0f - 1e-6f) return identity;
    // For opposite directions the general formula below shrinks to zero. Any perpendicular axis
    // serves for a half turn; crossing with right fails when f lies along x, so up takes over.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3::cross(Vector3::right, f);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up, f);
        return angleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::cross(f, t);
    // The cross product has length sin(angle) and w is 1 + cos(angle), so normalising gives the
    // half-angle form. Right to up gives (0, 0, 1, 1), which becomes 90 degrees about z.
    return normalize(Quaternion(c.x, c.y, c.z, 1.0f + d));
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
    return slerpUnclamped(a, b, Mathf::clamp01(t));
}

Quaternion Quaternion::slerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion end = b;
    double c = dot(a, b);
    // A negative dot means the ends lie on opposite sides of the four-dimensional sphere; flipping
    // b picks the shorter way without changing its rotation.
    if (c < 0.0) {
        c = -c;
        end = Quaternion(-b.x, -b.y, -b.z, -b.w);
    }
    double wa;
    double wb;
    // sin(theta) nears zero here, so the exact weights would divide by almost nothing. Over so
    // small an arc straight weights are close enough, and normalize restores the length.
    if (c > 0.9999) {
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(c);
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return normalize(Quaternion(
        static_cast<float>(wa * a.x + wb * end.x), static_cast<float>(wa * a.y + wb * end.y),
        static_cast<float>(wa * a.z + wb * end.z), static_cast<float>(wa * a.w + wb * end.w)));
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t) {
    return lerpUnclamped(a, b, Mathf::clamp01(t));
}

Quaternion Quaternion::lerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flips b as slerp does. The straight path moves at uneven angular speed, unlike slerp, but
    // needs no trigonometry.
    float s = dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return normalize(Quaternion(a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t,
                                a.z + (s * b.z - a.z) * t, a.w + (s * b.w - a.w) * t));
}

Quaternion Quaternion::rotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
    float total = angle(from, to);
    // Avoids dividing by zero and returns the target itself once it is reached.
    if (total == 0.0f) return to;
    // A step of 30 out of 100 degrees gives t = 0.3. The cap prevents overshoot, while a negative
    // step gives a negative t and turns away from the target.
    return slerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / total));
}

Quaternion Quaternion::inverse(const Quaternion& q) {
    float n = dot(q, q);
    // Dividing by the squared length makes this a true inverse for non-unit input too. The negated
    // test also catches NaN.
    if (!(n > 0.0f)) return identity;
    return Quaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fmin(std::fabs(dot(a, b)), 1.0f);
    // acos magnifies float rounding near 1, so rotations closer than about 0.16 degrees count as
    // equal. rotateTowards relies on this zero to finish.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::normalize(const Quaternion& q) {
    float m = std::sqrt(dot(q, q));
    if (m < 1e-6f) return identity;
    return Quaternion(q.x / m, q.y / m, q.z / m, q.w / m);
}

}  // namespace engine
