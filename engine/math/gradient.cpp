/*
 * Stores colour and alpha keys as two independent tracks and samples both at one time to build a
 * colour. Setting keys normalises each track first, so sampling can rely on a sorted, non-empty
 * list with times in 0..1. One sampling routine serves both tracks, with the getter and the mixing
 * function passed in.
 */
#include "engine/math/gradient.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/math_log.h"

namespace engine {

namespace {

template <typename Key>
void prepare(std::vector<Key>& keys, const Key& fallback, const char* kind) {
    // Cutting happens before sorting, so the keys kept are the first ones given, not the earliest
    // in time.
    if (keys.size() > static_cast<std::size_t>(Gradient::kMaxKeys)) {
        MathLog::warning(std::string("Gradient.setKeys: ") + std::to_string(keys.size()) + " " +
                         kind + " keys given, at most 8 are kept");
        keys.resize(static_cast<std::size_t>(Gradient::kMaxKeys));
    }
    // Not-a-number has to go before the sort, because it would break the strict ordering the
    // comparison must provide.
    for (Key& k : keys) k.time = std::isnan(k.time) ? 0.0f : Mathf::clamp01(k.time);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    // A single key is enough: sampling returns its value at every time.
    if (keys.empty()) keys = {fallback};
}

// The value of keys (sorted, non-empty) at t, for any key type with a getter.
template <typename Key, typename Value, typename Get, typename Mix>
Value sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get, Mix mix) {
    if (mode == GradientMode::Fixed) {
        // The first key at or after t wins, so a key's own time still belongs to that key.
        for (const Key& k : keys) {
            if (t <= k.time) return get(k);
        }
        return get(keys.back());
    }
    if (t <= keys.front().time) return get(keys.front());
    // Reaching a pair means t is past the left key. With keys at 0.2 and 0.6, t = 0.4 gives f =
    // 0.2 / 0.4 = 0.5. Where two keys share a time, that exact time yields the earlier one and
    // later times blend from the second.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& right = keys[i];
        if (t <= right.time) {
            const Key& left = keys[i - 1];
            float span = right.time - left.time;
            float f = span > 0.0f ? (t - left.time) / span : 1.0f;
            return mix(get(left), get(right), f);
        }
    }
    return get(keys.back());
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{GradientColorKey(Color::white, 0.0f), GradientColorKey(Color::white, 1.0f)},
      alphaKeys_{GradientAlphaKey(1.0f, 0.0f), GradientAlphaKey(1.0f, 1.0f)} {}

// Both lists are prepared as local copies and then replace the old keys entirely.
void Gradient::setKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
    prepare(colorKeys, GradientColorKey(Color::white, 0.0f), "colour");
    prepare(alphaKeys, GradientAlphaKey(1.0f, 0.0f), "alpha");
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::evaluate(float time) const {
    float t = std::isnan(time) ? 0.0f : Mathf::clamp01(time);
    // The factor already lies in 0..1, so the unclamped mix suffices. The alpha of this result is
    // dropped in favour of the alpha track.
    Color c = sample<GradientColorKey, Color>(
        colorKeys_, t, mode, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::lerpUnclamped(a, b, f); });
    float alpha = sample<GradientAlphaKey, float>(
        alphaKeys_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return a + (b - a) * f; });
    return Color(c.r, c.g, c.b, alpha);
}

}  // namespace engine
