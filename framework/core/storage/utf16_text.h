#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the UTF-8 texts of the system and the 16-bit code units that the
// save format sums and scrambles.
class Utf16Text {
  public:
    // UTF-8 to code units; each malformed byte becomes U+FFFD.
    static std::u16string fromUtf8(std::string_view utf8);
    static void appendFromUtf8(std::u16string& out, std::string_view utf8);

    // Code units to UTF-8. Surrogate pairs become four-byte sequences; an unpaired
    // surrogate becomes U+FFFD (strict) or its own three-byte form (generalized), so that
    // the generalized form carries every sequence of code units unchanged.
    static std::string toUtf8(std::u16string_view units);
    static void appendUtf8(std::string& out, std::u16string_view units, bool generalized = false);

    // Reads the generalized form back: three-byte surrogate forms are accepted as the
    // units they encode; other malformed bytes become U+FFFD.
    static std::u16string fromGeneralizedUtf8(std::string_view bytes);

    // Sum of the code units of a UTF-8 text, without building the units.
    static std::uint32_t unitSum(std::string_view utf8);

    // The code point of the sequence at bytes[i], advancing i past it; -1 (advancing one
    // byte) for a malformed byte. Encoded surrogates count as malformed unless allowed.
    static std::int32_t decodeAt(std::string_view bytes, std::size_t& i, bool allowSurrogates);
    // Writes one code unit (a surrogate in its own three-byte form) and returns the end.
    static char* putUnit(char* out, std::uint32_t unit) {
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
        return out;
    }
};
