#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ascii.h"

// Ordinal prefix and suffix tests; a missing text (std::nullopt) never matches. Also the
// invariant lower-casing: ASCII letters only, never the locale, other bytes (UTF-8
// sequences included) left as they are.
class StringExtensions {
  public:
    // True when `value` is a prefix of `source`, byte by byte, letter case counting.
    // An empty value is a prefix of every text.
    static bool StartsWithFast(std::optional<std::string_view> source,
                               std::optional<std::string_view> value);
    // The same for a suffix.
    static bool EndsWithFast(std::optional<std::string_view> source,
                             std::optional<std::string_view> value);

    // The engine's invariant lower-casing (engine/core/ascii.h) under the framework's names.
    static constexpr char ToLowerInvariant(char c) { return engine::ascii::toLower(c); }
    static std::string ToLowerInvariant(std::string_view text) {
        return engine::ascii::toLower(text);
    }
    // Writes the lower-cased text to out (text.size() bytes).
    static void LowerInvariantInto(std::string_view text, char* out) {
        engine::ascii::toLowerInto(text, out);
    }
    // Equality ignoring ASCII letter case.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
        return engine::ascii::equalsIgnoreCase(a, b);
    }
};
