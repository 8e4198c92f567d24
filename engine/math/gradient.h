#pragma once

#include <vector>

#include "engine/math/color.h"

namespace engine {

struct GradientColorKey {
    Color color;  // alpha is ignored: alpha comes from the alpha keys
    float time = 0.0f;

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(const Color& color_, float time_) : color(color_), time(time_) {}
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float alpha_, float time_) : alpha(alpha_), time(time_) {}
};

// Blend: linear between neighbouring keys. Fixed: each key's colour holds from the key
// before it up to its own time; after the last key the last colour holds.
enum class GradientMode { Blend, Fixed };

// A colour over 0..1 from up to 8 colour keys and up to 8 alpha keys, each set sorted by
// time. A new gradient is opaque white.
class Gradient {
  public:
    static constexpr int kMaxKeys = 8;

    Gradient();

    // Times are clamped to 0..1 and the keys sorted (stable for equal times). An empty set
    // becomes the default (white, opaque); past 8 keys only the first 8 given are kept and
    // the rest reported.
    void setKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    // The colour at time, clamped to 0..1.
    Color evaluate(float time) const;

    GradientMode mode = GradientMode::Blend;

  private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
