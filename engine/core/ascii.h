#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The one invariant lower-casing of the system: ASCII capitals 'A'..'Z' become 'a'..'z',
// every other byte (UTF-8 sequences included) stays as it is, whatever the locale. Texts
// are lower-cased eight bytes at a time.
namespace engine::ascii {

constexpr char toLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lower-cases the ASCII capitals among eight bytes at once: a byte gets 0x20 added exactly
// when it lies in 'A'..'Z'.
constexpr std::uint64_t lowerWord(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low7 = word & (0x7F * ones);
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;    // high bit: byte >= 'A'
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;  // high bit: byte > 'Z'
    const std::uint64_t capitals = atLeastA & ~aboveZ & ~word & (0x80 * ones);
    return word | (capitals >> 2);
}

// Writes the lower-cased text to out (text.size() bytes; out may be text.data()).
inline void toLowerInto(std::string_view text, char* out) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        word = lowerWord(word);
        std::memcpy(out + i, &word, 8);
    }
    for (; i < text.size(); ++i) out[i] = toLower(text[i]);
}

inline std::string toLower(std::string_view text) {
    std::string out(text.size(), '\0');
    toLowerInto(text, out.data());
    return out;
}

inline void toLowerInPlace(std::string& text) {
    toLowerInto(text, text.data());
}

// Equality ignoring ASCII letter case.
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLower(a[i]) != toLower(b[i])) return false;
    }
    return true;
}

}  // namespace engine::ascii
