#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

// Lenient readers of numbers and booleans from texts or boxed values, and the linear
// remap of ranges. Every reader answers its default for a missing text or one that does
// not read; the number rules are those of LenientNumber (invariant culture).
class MathExtensions {
  public:
    // The text a reader works on: a text, a missing text (nullptr, std::nullopt), or a
    // boxed value through its text form (none is missing; a bool reads "True"/"False",
    // numbers their invariant text; maps, lists and references have no text).
    class Input {
      public:
        Input(std::nullptr_t) {}
        Input(std::nullopt_t) {}
        Input(const char* text) {
            if (text) text_ = std::string_view(text);
        }
        Input(std::string_view text) : text_(text) {}
        Input(const std::string& text) : text_(std::string_view(text)) {}
        Input(const std::optional<std::string>& text) {
            if (text) text_ = std::string_view(*text);
        }
        Input(const engine::Value& value);
        // Not copied: the text may point into the input itself.
        Input(const Input&) = delete;
        Input& operator=(const Input&) = delete;

        const std::optional<std::string_view>& text() const { return text_; }

      private:
        std::optional<std::string_view> text_;
        std::string owned_;  // the text form of a boxed number or bool
    };

    static int parseInt(const Input& raw, int defaultInt);
    static int64_t parseLong(const Input& raw, int64_t defaultLong);
    // Not-a-number also gives the default.
    static float parseFloat(const Input& raw, float defaultFloat);
    // Not-a-number is returned as read.
    static double parseDouble(const Input& raw, double defaultDouble);
    // True when the lower-cased text begins with "y" or "1", or is four characters long
    // and begins with "t" (so "tree" reads true); an empty text gives the default.
    static bool parseBool(const Input& unknownType, bool defaultBool);
    // Exactly two (three) comma-separated numbers, each read by parseFloat with default 0;
    // the zero vector for a missing or empty text or another number of parts.
    static engine::Vector2 parseVector2(const Input& raw);
    static engine::Vector3 parseVector3(const Input& raw);

    // (end - start) * lerpValue + start, not clamped.
    static double lerpDouble(double start, double end, double lerpValue);
    // ((value - istart) / (istop - istart)) * (ostop - ostart) + ostart, not clamped.
    static float Map(float value, float istart, float istop, float ostart, float ostop);
    static engine::Vector3 Map(const engine::Vector3& value, const engine::Vector3& istart,
                               const engine::Vector3& istop, const engine::Vector3& ostart,
                               const engine::Vector3& ostop);
};
