#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace engine {

// Scalar helpers on 32-bit floats. Angles are in degrees unless a name says otherwise.
struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float (a denormal): the tolerance floor of approximately().
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    // Whole numbers stay whole; a template so that clamp(someFloat, 0, 1) picks the float form.
    template <typename I>
    requires std::same_as<I, int>
    static int clamp(I value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static float clamp01(float value) { return clamp(value, 0.0f, 1.0f); }

    static float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
    static float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to 0..1; 0 when a equals b.
    static float inverseLerp(float a, float b, float value) {
        return a != b ? clamp01((value - a) / (b - a)) : 0.0f;
    }

    static float moveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + sign(target - current) * maxDelta;
    }

    // t wrapped into [0, length); 0 for a length that is not positive.
    static float repeat(float t, float length) {
        if (!(length > 0.0f)) return 0.0f;
        float r = clamp(t - std::floor(t / length) * length, 0.0f, length);
        return (r >= length || std::isnan(r)) ? 0.0f : r;
    }
    // Rises from 0 to length and falls back over 2 * length.
    static float pingPong(float t, float length) {
        t = repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }

    // Shortest signed difference from current to target, in (-180, 180].
    static float deltaAngle(float current, float target) {
        float delta = repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    static float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
    static float moveTowardsAngle(float current, float target, float maxDelta) {
        float delta = deltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return moveTowards(current, current + delta, maxDelta);
    }

    // Critically damped approach of target. currentVelocity is the state kept between
    // calls. A step of 0 (or less) leaves value and velocity as they are.
    static float smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return smoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    // As smoothDamp, along the shorter way round the circle.
    static float smoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime) {
        target = current + deltaAngle(current, target);
        return smoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }

    // Hermite ease between from and to.
    static float smoothStep(float from, float to, float t) {
        t = clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // Equal within a relative tolerance of 1e-6 (absolute floor 8 * Epsilon).
    static bool approximately(float a, float b) {
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    // 1 for zero and positive values, -1 for negative ones.
    static float sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static float round(float f) {
        float r = std::round(f);  // halves away from zero
        if (std::fabs(f - std::trunc(f)) == 0.5f) r = 2.0f * std::round(f * 0.5f);
        return r;
    }
    static float floor(float f) { return std::floor(f); }
    static float ceil(float f) { return std::ceil(f); }
    // The *ToInt forms saturate at the int range; not-a-number gives 0.
    static int roundToInt(float f) { return toInt(round(f)); }
    static int floorToInt(float f) { return toInt(std::floor(f)); }
    static int ceilToInt(float f) { return toInt(std::ceil(f)); }

    // Smooth deterministic 2D gradient noise, values in 0..1 (0.5 at whole coordinates).
    static float perlinNoise(float x, float y);

  private:
    static int toInt(float whole) {
        if (std::isnan(whole)) return 0;
        if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (whole <= -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(whole);
    }
};

namespace detail {

// Mathf::smoothDamp for a vector type (Vector2, Vector3): the change is limited by its
// length, and the overshoot test looks along the direction to the target.
template <class V>
V smoothDampVector(const V& current, const V& target, V& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float k = omega * deltaTime;
    float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
    V change = current - target;
    V originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sq = change.sqrMagnitude();
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    V clampedTarget = current - change;
    V temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    V output = clampedTarget + (change + temp) * decay;
    // Never overshoot the real target.
    if (V::dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = V();
    }
    return output;
}

}  // namespace detail

}  // namespace engine
