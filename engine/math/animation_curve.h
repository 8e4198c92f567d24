#pragma once

#include <vector>

namespace engine {

// One key of a curve: a value at a time with the slopes arriving at it (in) and leaving
// it (out). An infinite slope makes the segment a step.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

// How a curve continues before its first key and after its last one. Clamp and
// ClampForever hold the end value; Loop repeats the key range; PingPong runs it back and
// forth.
enum class WrapMode { Clamp, ClampForever, Loop, PingPong };

// A keyed curve, evaluated between two keys as a cubic Hermite segment whose end slopes
// are the left key's out slope and the right key's in slope. Keys stay sorted by time and
// no two keys share a time.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1); one key when the times are equal.
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // An S from (t0, v0) to (t1, v1) with flat ends; one key when the times are equal.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
    // value from t0 to t1.
    static AnimationCurve constant(float t0, float t1, float value);

    // 0 without keys; the key's value with one key.
    float evaluate(float time) const;

    // Inserts in time order and answers the new index, or -1 (and changes nothing) when a
    // key already sits at that time or the time is not finite. The two-number form adds a
    // flat key.
    int addKey(const Keyframe& key);
    int addKey(float time, float value) { return addKey(Keyframe(time, value)); }
    // Replaces key index by key and answers its index after re-sorting. When another key
    // already sits at key.time (or that time is not finite), the moved key keeps its old
    // time. -1 for a bad index.
    int moveKey(int index, const Keyframe& key);
    // Removes key index; a bad index is reported and changes nothing.
    void removeKey(int index);

    const std::vector<Keyframe>& keys() const { return keys_; }
    // Sorted by time; of keys sharing a time only the first given is kept.
    void setKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    int keyCount() const { return length(); }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

  private:
    float wrapTime(float time) const;

    std::vector<Keyframe> keys_;
};

}  // namespace engine
