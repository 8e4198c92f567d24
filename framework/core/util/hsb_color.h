#pragma once

#include <string>

#include "engine/math/color.h"

// A colour as hue (a fraction of a full turn), saturation, brightness and alpha, each
// 0 to 1, with the hexcone conversions from and to RGBA.
struct HSBColor {
    float h = 0.0f;
    float s = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    HSBColor() = default;
    HSBColor(float h_, float s_, float b_, float a_) : h(h_), s(s_), b(b_), a(a_) {}
    HSBColor(float h_, float s_, float b_) : h(h_), s(s_), b(b_), a(1.0f) {}
    HSBColor(double h_, double s_, double b_)
        : h(static_cast<float>(h_)),
          s(static_cast<float>(s_)),
          b(static_cast<float>(b_)),
          a(1.0f) {}
    explicit HSBColor(const engine::Color& color) : HSBColor(FromColor(color)) {}

    static HSBColor FromColor(const engine::Color& color);
    static engine::Color ToColor(const HSBColor& hsbColor);
    engine::Color ToColor() const { return ToColor(*this); }

    // Saturation, brightness and alpha linearly, the hue the shorter way round the circle;
    // t is clamped to 0..1. A black end takes the other end's hue and saturation, a grey
    // end the other end's hue.
    static HSBColor Lerp(const HSBColor& a, const HSBColor& b, float t);

    // Hue of an RGB triple in degrees, 0 to 360 (0 for black and greys).
    static float GetHue(float r, float g, float b);

    // "H:<h> S:<s> B:<b>" in the default number texts; alpha is not shown.
    std::string ToString() const;
};
