/*
 * Holds colours as floats for arithmetic and as bytes for compact storage, with implicit
 * conversion both ways. Float arithmetic is left unclamped, so sums and products may leave 0..1;
 * the range is enforced on conversion to bytes. Blending treats alpha like the other components,
 * and the HSV pair converts hue through six sectors of the colour circle.
 */
#pragma once

#include <cstdint>

#include "engine/math/mathf.h"
#include "engine/math/vector4.h"

namespace engine {

// Color's converting constructor names this type before its members are known, which is why that
// constructor is defined further down.
struct Color32;

// RGBA colour of floats, nominally 0..1 (values beyond are allowed, e.g. for HDR).
// == is approximate: equal when the distance of the four components is below 1e-5.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // A default colour is fully transparent black, while the three-number form below is opaque.
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Bytes to floats: byte / 255 (defined below Color32).
    constexpr Color(const Color32& c);
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

    // The constants are only declared here because Color is still incomplete inside its own body;
    // their constexpr definitions follow below.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    // Warm yellow (1, 0.92, 0.016), the tone that art is tuned against.
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    constexpr Vector4 toVector4() const { return Vector4(r, g, b, a); }
    // Perceived brightness: 0.299 r + 0.587 g + 0.114 b.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha does not take part.
    float maxColorComponent() const { return std::fmax(std::fmax(r, g), b); }

    static Color lerp(const Color& a, const Color& b, float t) {
        return lerpUnclamped(a, b, Mathf::clamp01(t));
    }
    // A t outside 0..1 extrapolates: from 0.2 to 0.6 at t = 1.5 gives 0.8.
    static Color lerpUnclamped(const Color& a, const Color& b, float t) {
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t);
    }

    // Hue, saturation and value, each 0..1 (hue 0 = red, 1/3 = green, 2/3 = blue).
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
    // Opaque colour from hue, saturation and value. The hue wraps; with hdr false the
    // result is clamped to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

// RGBA colour of bytes.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Floats to bytes: clamped to 0..1, times 255, rounded to the nearest byte.
    Color32(const Color& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

    static Color32 lerp(const Color32& a, const Color32& b, float t) {
        return lerpUnclamped(a, b, Mathf::clamp01(t));
    }
    // Byte results clamp to 0..255.
    static Color32 lerpUnclamped(const Color32& a, const Color32& b, float t) {
        // Mixes in float, since the difference of two bytes can be negative. The clamp comes
        // before the cast because converting an out-of-range float to a byte is undefined. The
        // cast drops the fraction: 0 to 255 at 0.5 is 127.5 and becomes 127.
        auto mix = [t](std::uint8_t x, std::uint8_t y) {
            float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t;
            return static_cast<std::uint8_t>(Mathf::clamp(v, 0.0f, 255.0f));
        };
        return Color32(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
    }

  private:
    static std::uint8_t toByte(float f) {
        // NaN has no byte value and converting it would be undefined, so it becomes 0. An ordinary
        // 0.25 gives 63.75 and rounds to 64.
        if (std::isnan(f)) return 0;
        return static_cast<std::uint8_t>(Mathf::round(Mathf::clamp01(f) * 255.0f));
    }
};

// Dividing by a float keeps the fraction; integer division would give 0 for every byte below 255.
inline constexpr Color::Color(const Color32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// These are the bytes 235 and 4 divided by 255.
inline constexpr Color Color::yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// Alpha is added too, so two opaque colours sum to an alpha of 2.
inline Color operator+(const Color& a, const Color& b) {
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
inline Color operator-(const Color& a, const Color& b) {
    return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}
// Component-wise product (tinting).
inline Color operator*(const Color& a, const Color& b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
inline Color operator*(const Color& a, float s) {
    return Color(a.r * s, a.g * s, a.b * s, a.a * s);
}
inline Color operator*(float s, const Color& a) {
    return a * s;
}
inline Color operator/(const Color& a, float s) {
    return Color(a.r / s, a.g / s, a.b / s, a.a / s);
}
// Uses Vector4's approximate comparison. Closeness does not carry over from one pair to the next,
// so do not rely on it for hashing or for grouping equal colours.
inline bool operator==(const Color& a, const Color& b) {
    return a.toVector4() == b.toVector4();
}
inline bool operator!=(const Color& a, const Color& b) {
    return !(a == b);
}

// Bytes compare exactly. Comparing a Color with a Color32 is ambiguous, as each converts to the
// other; convert one side first.
inline bool operator==(const Color32& a, const Color32& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline bool operator!=(const Color32& a, const Color32& b) {
    return !(a == b);
}

// The outputs must not refer to components of rgb, because v is written while rgb is still being
// read.
inline void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    float maxc = std::fmax(std::fmax(rgb.r, rgb.g), rgb.b);
    float minc = std::fmin(std::fmin(rgb.r, rgb.g), rgb.b);
    float delta = maxc - minc;
    v = maxc;
    // Greys have no hue, and black would divide by zero below. The negated comparisons also catch
    // NaN.
    if (!(delta > 0.0f) || !(maxc > 0.0f)) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxc;
    float hue;
    // The largest component picks the base of the hue, 0 for red, 2 for green and 4 for blue, and
    // the other two shift it by at most 1 either way. Cyan gives 2 + 1 = 3, a hue of 0.5 after the
    // division by 6.
    if (maxc == rgb.r) {
        hue = (rgb.g - rgb.b) / delta;
    } else if (maxc == rgb.g) {
        hue = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        hue = 4.0f + (rgb.r - rgb.g) / delta;
    }
    hue /= 6.0f;
    // Hues between magenta and red come out negative: magenta gives -1 / 6, which wraps to about
    // 0.833.
    if (hue < 0.0f) hue += 1.0f;
    h = hue;
}

inline Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    // This grey is already the answer when saturation or value is zero.
    Color out(v, v, v, 1.0f);
    if (s != 0.0f && v != 0.0f) {
        float hue = (h - std::floor(h)) * 6.0f;  // wrap into [0, 6)
        // The sector tells which components hold the highest and lowest level, and f is how far
        // the remaining one has moved between them. A hue of 0.25 with s = v = 1 gives 1.5, so
        // sector 1 and f = 0.5; q is 0.5 and the result is (0.5, 1, 0). A hue of -0.75 wraps to
        // the same colour.
        int sector = static_cast<int>(std::floor(hue));
        float f = hue - static_cast<float>(sector);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0:
                out = Color(v, t, p);
                break;
            case 1:
                out = Color(q, v, p);
                break;
            case 2:
                out = Color(p, v, t);
                break;
            case 3:
                out = Color(p, q, v);
                break;
            case 4:
                out = Color(t, p, v);
                break;
            default:
                out = Color(v, p, q);
                break;
        }
    }
    // A value above 1 otherwise passes through as a brighter colour. Alpha is already 1 and needs
    // no clamp.
    if (!hdr) {
        out.r = Mathf::clamp01(out.r);
        out.g = Mathf::clamp01(out.g);
        out.b = Mathf::clamp01(out.b);
    }
    return out;
}

}  // namespace engine
