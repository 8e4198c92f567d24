#pragma once

// The hammer game's own shake record, the payload of "ShakeShake" inside this game: the
// camera shake reads it (strength, then duration in seconds).
namespace Mallowcrag {

struct ShakeParams {
    float strength = 0.0f;
    float duration = 0.0f;

    ShakeParams() = default;
    ShakeParams(float strength, float duration) : strength(strength), duration(duration) {}
    friend bool operator==(const ShakeParams&, const ShakeParams&) = default;
};

}  // namespace Mallowcrag
