/*
 * Keeps a time-sorted list of keys and evaluates it: the time is wrapped into the key range, a
 * binary search finds the two keys around it, and a cubic blends them. Keys enter the list through
 * addKey alone, also from the constructor, setKeys and moveKey. The searches and the division by a
 * segment's span rely on the order, uniqueness and finite times it enforces.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/math_log.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Looks at times only, so a search can use a probe key with any value.
bool earlier(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Needs k1 later than k0, or the span would be zero. With values 0 and 1, flat slopes and s =
// 0.25, only the weight of k1.value counts: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
float hermite(const Keyframe& k0, const Keyframe& k1, float time) {
    float span = k1.time - k0.time;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float s = (time - k0.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    // Slopes are per unit of time but s runs from 0 to 1, so a slope of 2 over a span of 2 becomes
    // 4.
    float m0 = k0.outTangent * span;
    float m1 = k1.inTangent * span;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * k0.value + (s3 - 2.0f * s2 + s) * m0 +
           (-2.0f * s3 + 3.0f * s2) * k1.value + (s3 - s2) * m1;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    setKeys(std::move(keys));
}

// Equal slopes at both ends reduce the cubic to a line. The times may come in reverse: the slope
// is the same and the keys get sorted.
AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    // The two-number keys have zero slopes, which makes the ends flat.
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    return linear(t0, value, t1, value);
}

// Needs at least one key. With keys from 1 to 3, Loop takes 3.5 to 1.5 and 0.5 to 2.5, while
// PingPong takes 3.5 back to 2.5.
float AnimationCurve::wrapTime(float time) const {
    float first = keys_.front().time;
    float last = keys_.back().time;
    float span = last - first;
    WrapMode mode;
    if (time < first) {
        mode = preWrapMode;
    } else if (time > last) {
        mode = postWrapMode;
    } else {
        return time;
    }
    switch (mode) {
        case WrapMode::Loop:
            return first + Mathf::repeat(time - first, span);
        case WrapMode::PingPong:
            return first + Mathf::pingPong(time - first, span);
        case WrapMode::Clamp:
        case WrapMode::ClampForever:
            break;
    }
    return time < first ? first : last;
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    float t = wrapTime(time);
    // NaN would fail both comparisons below and send the search to the end of the list, where
    // there is no right key.
    if (std::isnan(t)) return keys_.front().value;  // an infinite time with Loop or PingPong
    // With both ends answered here, the search always finds a key on each side of t.
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // First key strictly after t; the segment starts one before it.
    auto right = std::upper_bound(keys_.begin(), keys_.end(), Keyframe(t, 0.0f), earlier);
    return hermite(*(right - 1), *right, t);
}

int AnimationCurve::addKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) {
        MathLog::warning("AnimationCurve.addKey: ignored a key whose time is not finite");
        return -1;
    }
    // The first key not earlier than the new one is the only place where an equal time can sit, so
    // one comparison finds a duplicate.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, earlier);
    if (at != keys_.end() && at->time == key.time) return -1;
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

int AnimationCurve::moveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) {
        MathLog::warning("AnimationCurve.moveKey: no key at index " + std::to_string(index) +
                         " (the curve has " + std::to_string(length()) + ")");
        return -1;
    }
    // A copy, because the time may be replaced below and because key may refer to an element of
    // keys_, which the erase would shift.
    Keyframe moved = key;
    float oldTime = keys_[static_cast<std::size_t>(index)].time;
    keys_.erase(keys_.begin() + index);
    if (!std::isfinite(moved.time)) {
        MathLog::warning(
            "AnimationCurve.moveKey: the new time is not a finite number; the key "
            "keeps its old time");
        moved.time = oldTime;
    }
    // The moved key is already out of the list, so it cannot collide with itself. Its old time is
    // free again, which lets the final addKey succeed.
    for (const Keyframe& other : keys_) {
        if (other.time == moved.time) {
            moved.time = oldTime;
            break;
        }
    }
    return addKey(moved);
}

void AnimationCurve::removeKey(int index) {
    if (index < 0 || index >= length()) {
        MathLog::warning("AnimationCurve.removeKey: no key at index " + std::to_string(index) +
                         " (the curve has " + std::to_string(length()) + ")");
        return;
    }
    keys_.erase(keys_.begin() + index);
}

// Adding one by one sorts the keys and drops repeated or non-finite times, so the curve can end up
// shorter than the input.
void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    keys_.clear();
    keys_.reserve(keys.size());
    for (const Keyframe& k : keys) addKey(k);
}

}  // namespace engine
