/*
 * Supplies random numbers from one xoshiro128** state shared by its callers. Integers, floats and
 * points all derive from nextUInt(), so a draw made for one purpose shifts the results of later
 * ones. The shape functions draw floats in a square or cube and discard points that miss the
 * shape, so they use a varying number of draws.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {

namespace {

struct Xoshiro128 {
    std::uint32_t s[4] = {0, 0, 0, 0};
    bool seeded = false;

    static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    void seed(std::uint32_t value) {
        std::uint32_t x = value;
        for (auto& word : s) {
            // splitmix32
            std::uint32_t z = (x += 0x9E3779B9u);
            z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
            z = (z ^ (z >> 13)) * 0xC2B2AE35u;
            word = z ^ (z >> 16);
        }
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;  // the all-zero state never leaves zero
        seeded = true;
    }

    std::uint32_t next() {
        if (!seeded) seed(std::random_device{}());
        const std::uint32_t result = rotl(s[1] * 5u, 7) * 9u;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return result;
    }
};

Xoshiro128& generator() {
    static Xoshiro128 g;
    return g;
}

// Uniform in [-1, 1].
float signedUnit() {
    return Random::value() * 2.0f - 1.0f;
}

}  // namespace

void Random::seed(std::uint32_t seed) {
    generator().seed(seed);
}

std::uint32_t Random::nextUInt() {
    return generator().next();
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The subtraction is done in 64 bits: INT_MIN to INT_MAX would overflow an int, yet its span,
    // 4294967295, fits 32 bits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
    // Lemire's multiply-and-reject: unbiased for every span.
    std::uint64_t m = static_cast<std::uint64_t>(nextUInt()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span; for span 6 it is 4, so a low half of 0 to 3 is drawn again. It is
        // below span, so the outer test can skip the division when low is span or more.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(nextUInt()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(m >> 32));
}

float Random::value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.
    return static_cast<float>(nextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float a, float b) {
    const float t = value();
    // The weighted sum gives exactly a at t = 0 and b at t = 1; rounding in between may step
    // outside, hence the clamp.
    const float v = (1.0f - t) * a + t * b;
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        // Separate statements fix which draw becomes x, since C++ leaves the order of constructor
        // arguments open.
        const float x = signedUnit();
        const float y = signedUnit();
        if (x * x + y * y <= 1.0f) return Vector2(x, y);
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        const float x = signedUnit();
        const float y = signedUnit();
        const float z = signedUnit();
        if (x * x + y * y + z * z <= 1.0f) return Vector3(x, y, z);
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        // The ball looks the same from its centre in every direction, so stretching its points to
        // length 1 favours none, as the corners of a cube would.
        const Vector3 p = insideUnitSphere();
        const float sq = p.sqrMagnitude();
        // Points near the centre carry too little direction to normalise well.
        if (sq > 1e-4f) {
            const float inv = 1.0f / std::sqrt(sq);
            return Vector3(p.x * inv, p.y * inv, p.z * inv);
        }
    }
}

}  // namespace engine
