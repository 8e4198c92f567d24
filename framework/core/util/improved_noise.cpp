/*
 * Computes smooth noise by hashing the eight corners of the unit cube around a point and blending
 * a gradient value from each. In noise, cell turns the floored coordinates into table indices,
 * chained lookups in p mix in the axes one after another, grad gives each corner's share and fade
 * shapes the blend weights. The other forms build on noise. The table is constant, so calls share
 * no changing state.
 */
#include "framework/core/util/improved_noise.h"

#include <array>
#include <cmath>

namespace {

constexpr int kPermutation[256] = {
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

// The permutation repeated to 512 entries, so that p[i + 1] needs no wrap.
constexpr std::array<int, 512> makeTable() {
    std::array<int, 512> p{};
    for (int i = 0; i < 512; ++i) p[static_cast<size_t>(i)] = kPermutation[i & 255];
    return p;
}
constexpr std::array<int, 512> p = makeTable();

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a crease.
double fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
double lerp(double t, double a, double b) {
    return a + t * (b - a);
}

// The low four bits of the hash pick one of twelve edge directions (four repeated).
double grad(int hash, double x, double y, double z) {
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    // Hash 1 gives -x + y; hash 12 gives y + x, the same as hash 0.
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// Lattice cell of a coordinate, modulo 256; well defined for any finite value.
int cell(double floored) {
    // fmod leaves -255 to 255 here; adding 256 makes it positive before the mask, so -1 becomes
    // 255 and -256 becomes 0.
    return static_cast<int>(std::fmod(floored, 256.0) + 256.0) & 255;
}

}  // namespace

double ImprovedNoise::noise(double x, double y, double z) {
    // Converting a NaN to int in cell would be undefined, so non-finite input ends here.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0;
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = cell(fx), Y = cell(fy), Z = cell(fz);
    // From here the coordinates are positions within the cell: -0.3 has floor -1 and becomes 0.7.
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    // Table values and cell indices are at most 255, so each sum is at most 510 and the + 1
    // lookups end at 511, the last entry.
    const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return lerp(
        w,
        lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
             lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
        lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
             lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

float ImprovedNoise::noisef(float x, float y, float z) {
    return static_cast<float>(noise(x, y, z));
}

engine::Vector3 ImprovedNoise::noisev(float x, float y, float z) {
    // Offsets far apart in lattice cells, so the three samples are unrelated.
    return {noisef(x, y, z), noisef(x + 31.416f, y + 47.853f, z + 12.793f),
            noisef(x + 93.719f, y + 12.453f, z + 71.107f)};
}

engine::Vector2 ImprovedNoise::noiseAngle(float x, float y, float z) {
    // One unit of noise is a full turn: a sample of 0.25 points along +y, and a lattice point,
    // where noise is 0, gives (1, 0).
    const double angle = noise(x, y, z) * 6.283185307179586;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}
