#pragma once

#include <vector>

// Sine and cosine by table lookup: the sine of the angle rounded down to the table step.
// Per-frame motion of many objects costs a multiplication, a truncation, a modulo and
// an array read instead of a trigonometric call.
class SinCosLUT {
  public:
    // Degrees per table step: 1440 entries.
    static constexpr float DEFAULT_PRECISION = 0.25f;

    // A precision that gives fewer than 4 or more than 2^24 entries (or is not a number)
    // is logged and replaced by the default.
    explicit SinCosLUT(float precision = DEFAULT_PRECISION);

    // Angles in radians. Angles that are not finite give not-a-number.
    float Sin(float theta) const;
    float Cos(float theta) const;

    // The same on the shared table at the default precision, made on first use.
    static float Sine(float v) { return GetDefaultInstance().Sin(v); }
    static float Cosine(float v) { return GetDefaultInstance().Cos(v); }
    static const SinCosLUT& GetDefaultInstance();

    const std::vector<float>& GetSinLUT() const { return sinLUT; }
    int GetPeriod() const { return period; }
    float GetPrecision() const { return precision; }

  private:
    // Table index of an angle: steps of the angle (after normalisation) plus an offset,
    // modulo the period.
    int index(float theta, int offset) const;

    float precision;
    int period;
    int quadrant;
    float deg2rad;
    float rad2deg;
    std::vector<float> sinLUT;
};
