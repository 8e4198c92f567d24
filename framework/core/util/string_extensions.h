#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// Ordinal prefix and suffix tests; a missing text (std::nullopt) never matches. Also the
// framework's one invariant lower-casing: ASCII letters only, never the locale, other
// bytes (UTF-8 sequences included) left as they are.
class StringExtensions {
public:
    // True when `value` is a prefix of `source`, byte by byte, letter case counting.
    // An empty value is a prefix of every text.
    static bool StartsWithFast(std::optional<std::string_view> source,
                               std::optional<std::string_view> value);
    // The same for a suffix.
    static bool EndsWithFast(std::optional<std::string_view> source,
                             std::optional<std::string_view> value);

    static constexpr char ToLowerInvariant(char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    static std::string ToLowerInvariant(std::string_view text) {
        std::string out(text.size(), '\0');
        LowerInvariantInto(text, out.data());
        return out;
    }
    // Writes the lower-cased text to out (text.size() bytes), eight bytes at a time: a
    // byte gets 0x20 added exactly when it lies in 'A'..'Z'.
    static void LowerInvariantInto(std::string_view text, char* out) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            const std::uint64_t low7 = w & (0x7f * ones);
            const std::uint64_t aboveA = low7 + (0x80 - 'A') * ones;      // high bit set when >= 'A'
            const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;  // high bit set when > 'Z'
            const std::uint64_t upper = (aboveA ^ aboveZ) & ~w & (0x80 * ones);
            w |= upper >> 2;
            std::memcpy(out + i, &w, 8);
        }
        for (; i < text.size(); ++i) out[i] = ToLowerInvariant(text[i]);
    }
    // Equality ignoring ASCII letter case.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (ToLowerInvariant(a[i]) != ToLowerInvariant(b[i])) return false;
        }
        return true;
    }
};
