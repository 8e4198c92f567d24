/*
 * Converts colours between RGBA and hue, saturation and brightness, and blends two such colours.
 * FromColor takes the hue in degrees from GetHue and scales it to a fraction of a turn; ToColor
 * goes back to degrees and picks one of six 60-degree sectors. Lerp also blends the hue in degrees
 * and divides by 360 at the end. No state is kept between calls.
 */
#include "framework/core/util/hsb_color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/math/mathf.h"

float HSBColor::GetHue(float r, float g, float b) {
    const float max = std::max(r, std::max(g, b));
    if (max <= 0.0f) return 0.0f;
    const float min = std::min(r, std::min(g, b));
    const float d = max - min;
    float hue = 0.0f;
    // Ties resolve green first, then blue, then red.
    if (max == min) {
        hue = 0.0f;
    } else if (g == max) {
        hue = (b - r) / d * 60.0f + 120.0f;
    } else if (b == max) {
        hue = (r - g) / d * 60.0f + 240.0f;
    } else if (b > g) {
        // Red is largest and blue exceeds green, so the quotient is negative; adding 360 brings it
        // into range: (1, 0, 0.5) gives -30 + 360 = 330.
        hue = (g - b) / d * 60.0f + 360.0f;
    } else {
        hue = (g - b) / d * 60.0f;
    }
    if (hue < 0.0f) hue += 360.0f;
    return hue;
}

HSBColor HSBColor::FromColor(const engine::Color& color) {
    const float max = std::max(color.r, std::max(color.g, color.b));
    // Leaves before the division by max; alpha is kept even for black.
    if (max <= 0.0f) return HSBColor(0.0f, 0.0f, 0.0f, color.a);
    const float min = std::min(color.r, std::min(color.g, color.b));
    return HSBColor(GetHue(color.r, color.g, color.b) * 0.0027777778f, (max - min) / max, max,
                    color.a);
}

engine::Color HSBColor::ToColor(const HSBColor& hsb) {
    float r = hsb.b, g = hsb.b, b = hsb.b;
    // Without saturation all three channels stay at the brightness and the hue is not read.
    if (hsb.s != 0.0f) {
        const float max = hsb.b;
        const float d = hsb.b * hsb.s;
        const float min = hsb.b - d;
        const float hue = hsb.h * 360.0f;
        if (hue < 60.0f) {
            r = max;
            // The middle channel moves linearly across the sector: hue 30 with d = 1 and min = 0
            // gives 30 * 1 / 60 = 0.5.
            g = hue * d / 60.0f + min;
            b = min;
        } else if (hue < 120.0f) {
            r = (120.0f - hue) * d / 60.0f + min;
            g = max;
            b = min;
        } else if (hue < 180.0f) {
            r = min;
            g = max;
            b = (hue - 120.0f) * d / 60.0f + min;
        } else if (hue < 240.0f) {
            r = min;
            g = (240.0f - hue) * d / 60.0f + min;
            b = max;
        } else if (hue < 300.0f) {
            r = (hue - 240.0f) * d / 60.0f + min;
            g = min;
            b = max;
        } else if (hue <= 360.0f) {
            // The upper bound is inclusive, so a hue of exactly one full turn is red, the same as
            // 0.
            r = max;
            g = min;
            b = (360.0f - hue) * d / 60.0f + min;
        } else {
            r = g = b = 0.0f;
        }
    }
    return engine::Color(std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f),
                         std::clamp(b, 0.0f, 1.0f), hsb.a);
}

HSBColor HSBColor::Lerp(const HSBColor& a, const HSBColor& b, float t) {
    float h = 0.0f;
    float s = 0.0f;
    if (a.b == 0.0f) {
        h = b.h;
        s = b.s;
    } else if (b.b == 0.0f) {
        h = a.h;
        s = a.s;
    } else {
        if (a.s == 0.0f) {
            h = b.h;
        } else if (b.s == 0.0f) {
            h = a.h;
        } else {
            float angle = engine::Mathf::lerpAngle(a.h * 360.0f, b.h * 360.0f, t);
            // Into 0..360 with 360 itself kept, as repeated steps of 360 would leave it.
            if (std::isfinite(angle)) {
                if (angle < 0.0f) {
                    // fmod keeps the sign of its dividend, so -400 becomes -40 and then 320.
                    angle = std::fmod(angle, 360.0f);
                    if (angle < 0.0f) angle += 360.0f;
                } else if (angle > 360.0f) {
                    angle = std::fmod(angle, 360.0f);
                    if (angle == 0.0f) angle = 360.0f;
                }
            }
            h = angle / 360.0f;
        }
        // A grey end lends no hue, but its zero saturation still takes part in the blend.
        s = engine::Mathf::lerp(a.s, b.s, t);
    }
    return HSBColor(h, s, engine::Mathf::lerp(a.b, b.b, t), engine::Mathf::lerp(a.a, b.a, t));
}

std::string HSBColor::ToString() const {
    return "H:" + engine::format::generalFloat(h) + " S:" + engine::format::generalFloat(s) +
           " B:" + engine::format::generalFloat(b);
}
