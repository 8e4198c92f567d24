#pragma once

#include <optional>
#include <string_view>

// Ordinal prefix and suffix tests; a missing text (std::nullopt) never matches.
class StringExtensions {
public:
    // True when `value` is a prefix of `source`, byte by byte, letter case counting.
    // An empty value is a prefix of every text.
    static bool StartsWithFast(std::optional<std::string_view> source,
                               std::optional<std::string_view> value);
    // The same for a suffix.
    static bool EndsWithFast(std::optional<std::string_view> source,
                             std::optional<std::string_view> value);
};
