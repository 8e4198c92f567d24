/*
 * Computes repeatable noise for one to three coordinates from a lattice of pseudo-random values.
 * The lattice is filled from the seed on the first noise call, and noiseSeed merely empties it so
 * that the next call refills it. A call blends the eight lattice values around the point and sums
 * octaves of doubling frequency, their weight scaled by the falloff.
 */
#include "framework/core/util/perlin_noise.h"

#include <cmath>

#include "framework/core/util/sin_cos_lut.h"

namespace {

// The power of two lets "& kMask" stand for the remainder.
constexpr uint32_t kSize = 4096;  // lattice values, a power of two
constexpr uint32_t kMask = kSize - 1;
constexpr uint32_t kYShift = 4;  // the y and z axes step through the lattice by these
constexpr uint32_t kZShift = 8;
constexpr uint32_t kYStep = 1u << kYShift;
constexpr uint32_t kZStep = 1u << kZShift;
constexpr float kPi = 3.14159265f;

// Integral and fractional parts of a mirrored coordinate; the integral part wraps in 32
// bits, which the lattice mask makes harmless.
void split(float v, uint32_t& whole, float& fraction) {
    // Converting a non-finite or too large float to an integer is undefined, hence this
    // replacement and the fmod by 2^32 below.
    if (!std::isfinite(v)) v = 0.0f;
    v = std::fabs(v);
    const float floored = std::floor(v);
    whole = static_cast<uint32_t>(std::fmod(static_cast<double>(floored), 4294967296.0));
    fraction = v - floored;
}

// splitmix32: a small seeded generator of its own, so the lattice depends on the seed only.
uint32_t nextRandom(uint32_t& state) {
    uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

}  // namespace

PerlinNoise::PerlinNoise(uint32_t seed) : seed_(seed) {}

void PerlinNoise::noiseSeed(uint32_t seed) {
    seed_ = seed;
    lattice_.clear();
}

void PerlinNoise::noiseDetail(int lod) {
    // At least one octave is kept, as noise would otherwise return 0 everywhere.
    octaves_ = lod < 1 ? 1 : lod;
}

void PerlinNoise::noiseDetail(int lod, float falloff) {
    noiseDetail(lod);
    falloff_ = falloff;
}

void PerlinNoise::fillLattice() {
    lattice_.resize(kSize);
    uint32_t state = seed_;
    // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives values from 0
    // to just below 1.
    for (float& v : lattice_) v = static_cast<float>(nextRandom(state) >> 8) / 16777216.0f;
}

float PerlinNoise::noise_fsc(float i) {
    // Eases a fraction along a half cosine: 0 stays about 0, 0.5 about 0.5 and 1 about 1, so cells
    // join without a crease.
    return 0.5f * (1.0f - SinCosLUT::Cosine(i * kPi));
}

float PerlinNoise::noise(float x) {
    return noise(x, 0.0f, 0.0f);
}

float PerlinNoise::noise(float x, float y) {
    return noise(x, y, 0.0f);
}

float PerlinNoise::noise(float x, float y, float z) {
    if (lattice_.empty()) fillLattice();
    uint32_t xi, yi, zi;
    float xf, yf, zf;
    split(x, xi, xf);
    split(y, yi, yf);
    split(z, zi, zf);
    auto at = [&](uint32_t offset) { return lattice_[offset & kMask]; };

    float result = 0.0f;
    float amplitude = 0.5f;
    for (int octave = 0; octave < octaves_; ++octave) {
        // Cell (1, 2, 3) starts at 1 + 32 + 768 = 801. Cell (17, 1, 3) lands there too, so the
        // axes share entries.
        uint32_t of = xi + (yi << kYShift) + (zi << kZShift);
        const float rxf = noise_fsc(xf);
        const float ryf = noise_fsc(yf);

        float n1 = at(of);
        n1 += rxf * (at(of + 1) - n1);
        float n2 = at(of + kYStep);
        n2 += rxf * (at(of + kYStep + 1) - n2);
        n1 += ryf * (n2 - n1);

        // The same blend on the next z layer, later mixed with the first by zf.
        of += kZStep;
        n2 = at(of);
        n2 += rxf * (at(of + 1) - n2);
        float n3 = at(of + kYStep);
        n3 += rxf * (at(of + kYStep + 1) - n3);
        n2 += ryf * (n3 - n2);

        n1 += noise_fsc(zf) * (n2 - n1);
        result += n1 * amplitude;
        amplitude *= falloff_;

        // Next octave: double the frequency.
        xi <<= 1;
        xf *= 2.0f;
        yi <<= 1;
        yf *= 2.0f;
        zi <<= 1;
        zf *= 2.0f;
        // Doubling 3.7 gives whole 6 and fraction 1.4; the carry makes it 7 and 0.4.
        if (xf >= 1.0f) {
            ++xi;
            xf -= 1.0f;
        }
        if (yf >= 1.0f) {
            ++yi;
            yf -= 1.0f;
        }
        if (zf >= 1.0f) {
            ++zi;
            zf -= 1.0f;
        }
    }
    return result;
}
