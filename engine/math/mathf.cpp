#include "engine/math/mathf.h"

#include <array>
#include <cstdint>

namespace engine {

float Mathf::smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    // With no time passing nothing moves; the overshoot test below would otherwise divide
    // by the zero step.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float k = omega * deltaTime;
    float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
    float clampedTarget = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = clampedTarget + (change + temp) * decay;
    // Never overshoot the real target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

namespace {

// The reference permutation of improved gradient noise; indices wrap at 256.
constexpr std::array<std::uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

int perm(int i) {
    return kPermutation[static_cast<std::size_t>(i & 255)];
}

float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float mix(float t, float a, float b) {
    return a + t * (b - a);
}

// Dot product with one of eight unit gradients, picked by the hash. None of them lies on
// an axis, so the noise also varies along lines of whole-number x or y (a track sampled at
// y = 0 never goes flat for a whole cell).
float grad(int hash, float x, float y) {
    constexpr float a = 0.92387953f;  // cos 22.5 degrees
    constexpr float b = 0.38268343f;  // sin 22.5 degrees
    static constexpr float gx[8] = {a, b, -b, -a, -a, -b, b, a};
    static constexpr float gy[8] = {b, a, a, b, -b, -a, -a, -b};
    int h = hash & 7;
    return gx[h] * x + gy[h] * y;
}

}  // namespace

float Mathf::perlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    double fx = std::floor(static_cast<double>(x));
    double fy = std::floor(static_cast<double>(y));
    // Cell index modulo 256, safe for any finite coordinate.
    int X = static_cast<int>(fx - std::floor(fx / 256.0) * 256.0) & 255;
    int Y = static_cast<int>(fy - std::floor(fy / 256.0) * 256.0) & 255;
    float dx = static_cast<float>(x - fx);
    float dy = static_cast<float>(y - fy);
    float u = fade(dx);
    float v = fade(dy);
    // Hashes of the four cell corners.
    int A = perm(X) + Y;
    int B = perm(X + 1) + Y;
    float n =
        mix(v, mix(u, grad(perm(A), dx, dy), grad(perm(B), dx - 1.0f, dy)),
            mix(u, grad(perm(A + 1), dx, dy - 1.0f), grad(perm(B + 1), dx - 1.0f, dy - 1.0f)));
    // Unit gradients reach at most about 0.71 in 2D; stretch that to the full 0..1.
    return clamp01(0.5f + 0.70710678f * n);
}

}  // namespace engine
