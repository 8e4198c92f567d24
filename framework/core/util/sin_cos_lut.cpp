/*
 * Builds one turn of sine values and answers lookups from it. Sin and Cos reject angles that are
 * not finite, then share index(), which wraps the angle to a table position; Cos reads the same
 * table a quarter turn further on. The table is filled in the constructor and only read
 * afterwards.
 */
#include "framework/core/util/sin_cos_lut.h"

#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "framework/core/log/zdebug.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
}

SinCosLUT::SinCosLUT(float precision_) : precision(precision_) {
    // The comparisons are negated so that not-a-number, which fails every comparison, is caught as
    // well. A step of 200 degrees gives 1.8 entries and is refused too.
    if (!(precision > 0.0f) || !(360.0f / precision >= 4.0f) ||
        !(360.0f / precision <= 16777216.0f)) {
        ZDebug::LogError("[SinCosLUT] Bad table precision " +
                         engine::format::generalFloat(precision) + ", using the default");
        precision = DEFAULT_PRECISION;
    }
    period = static_cast<int>(360.0f / precision);
    quadrant = period >> 2;
    // Both factors include the table step: deg2rad is radians per entry and rad2deg is entries per
    // radian, about 229.18 at 0.25 degrees.
    deg2rad = precision * 0.017453292f;
    rad2deg = 57.29578f / precision;
    sinLUT.resize(static_cast<size_t>(period));
    for (int i = 0; i < period; ++i) {
        const float angle = static_cast<float>(i) * deg2rad;
        sinLUT[static_cast<size_t>(i)] = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
}

const SinCosLUT& SinCosLUT::GetDefaultInstance() {
    static const SinCosLUT DEFAULT_INSTANCE;
    return DEFAULT_INSTANCE;
}

int SinCosLUT::index(float theta, int offset) const {
    // Far below zero the turn-by-turn addition would stand still; take the remainder first.
    if (theta < -1000.0f * kTwoPi) theta = std::fmod(theta, kTwoPi);
    while (theta < 0.0f) theta += kTwoPi;
    const float steps = theta * rad2deg;
    if (steps < 2147483647.0f) {
        // The sum is formed in 64 bits, since steps just below 2^31 plus the quadrant would
        // overflow an int. The modulo also brings a full turn of 1440 steps back to entry 0.
        return static_cast<int>((static_cast<long long>(offset) + static_cast<int>(steps)) %
                                period);
    }
    // Floats this large are whole numbers, so the remainder is exact; a product too large
    // for a float is formed in double precision.
    const double whole = std::isfinite(steps) ? steps : static_cast<double>(theta) * rad2deg;
    return static_cast<int>((offset + static_cast<long long>(std::fmod(whole, period))) % period);
}

float SinCosLUT::Sin(float theta) const {
    // This must come before index(), where converting not-a-number to an integer would be
    // undefined.
    if (!std::isfinite(theta)) return std::numeric_limits<float>::quiet_NaN();
    return sinLUT[static_cast<size_t>(index(theta, 0))];
}

float SinCosLUT::Cos(float theta) const {
    if (!std::isfinite(theta)) return std::numeric_limits<float>::quiet_NaN();
    return sinLUT[static_cast<size_t>(index(theta, quadrant))];
}
