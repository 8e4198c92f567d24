#pragma once

#include <string>

// Closed ranges of numbers kept as scene settings (spawn intervals, speeds, lane counts):
// a uniform draw from the range and a membership test. Both bounds are inclusive and are
// stored as given; a range whose min lies above its max is not reordered.
namespace Tovin {

struct IntRange {
    int min = 0;
    int max = 0;

    IntRange() = default;
    explicit IntRange(int val) : min(val), max(val) {}
    IntRange(int min_, int max_) : min(min_), max(max_) {}

    // A uniform whole number from min to max, both included; each read draws anew from the
    // engine's shared random source. A range with min above max logs a warning and answers min.
    int random() const;
    bool Contains(int value) const { return min <= value && value <= max; }
    // "IntRange( 1 to 3 )"
    std::string ToString() const;
    // "1-3"; "-2-2" for the range from minus two to two.
    std::string ToShortString() const;
};

struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;

    FloatRange() = default;
    FloatRange(float min_, float max_) : min(min_), max(max_) {}

    // A uniform float from min to max, both included. A range with min above max logs a
    // warning and answers min.
    float random() const;
    // False for a value that is not a number.
    bool Contains(float value) const { return min <= value && value <= max; }
    // "FloatRange( 0.5 to 2 )": numbers in their shortest text.
    std::string ToString() const;
    std::string ToShortString() const;
};

}  // namespace Tovin
