/*
 * Turns UTF-8 bytes into 16-bit code units and back, and sums the units of a text without storing
 * them. Reading rests on decodeAt: appendUnits and unitSum step through the bytes with it, and
 * both take a -1 as one U+FFFD, so the sum equals that of the units fromUtf8 gives. Writing goes
 * through appendUtf8, which walks the units twice, first to measure and then to fill. No state is
 * kept between calls.
 */
#include "framework/core/storage/utf16_text.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Writes a code point (or U+FFFD for -1) as units; returns the end.
char16_t* putCodePoint(char16_t* out, std::int32_t cp) {
    if (cp < 0) {
        *out++ = kReplacement;
    } else if (cp >= 0x10000) {
        // For U+1F600, v is 0xF600: its upper bits 0x3D give the unit 0xD83D, its lower ten bits
        // 0x200 give 0xDE00.
        const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (v >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
        *out++ = static_cast<char16_t>(cp);
    }
    return out;
}

// The caller provides the room, up to four bytes; nothing is checked here.
char* putCodePointUtf8(char* out, std::uint32_t cp) {
    if (cp < 0x10000) return Utf16Text::putUnit(out, cp);
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

// Appends the units of UTF-8 bytes; every byte gives at most one unit (four bytes two).
void appendUnits(std::u16string& out, std::string_view bytes, bool allowSurrogates) {
    const std::size_t start = out.size();
    // Room for the largest possible result, so the raw pointer below cannot run past the end. It
    // is taken after the resize because growing may move the buffer.
    out.resize(start + bytes.size());
    char16_t* p = out.data() + start;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            *p++ = b;
            ++i;
        } else {
            p = putCodePoint(p, Utf16Text::decodeAt(bytes, i, allowSurrogates));
        }
    }
    // Cuts off the unused room: the three bytes E2 82 AC reserve three units and keep one.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

// Needs i < bytes.size(). Every path moves i forward by at least one, which is what ends the
// callers' loops.
std::int32_t Utf16Text::decodeAt(std::string_view bytes, std::size_t& i, bool allowSurrogates) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length;
    std::uint32_t cp;
    // The smallest code point that needs this many bytes. A lower result is an overlong form: C0
    // 80 decodes to 0, below 0x80, and is refused.
    std::uint32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
        ++i;
        return -1;
    }
    // Tested before the loop, which reads all length bytes without looking at the end again.
    if (i + static_cast<std::size_t>(length) > bytes.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
        // Only the lead byte is given up, so a good character behind it survives: C3 41 gives
        // U+FFFD and then "A".
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (!allowSurrogates && cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(length);
    return static_cast<std::int32_t>(cp);
}

std::u16string Utf16Text::fromUtf8(std::string_view utf8) {
    std::u16string out;
    appendUnits(out, utf8, false);
    return out;
}

void Utf16Text::appendFromUtf8(std::u16string& out, std::string_view utf8) {
    appendUnits(out, utf8, false);
}

std::u16string Utf16Text::fromGeneralizedUtf8(std::string_view bytes) {
    std::u16string out;
    appendUnits(out, bytes, true);
    return out;
}

std::string Utf16Text::toUtf8(std::u16string_view units) {
    std::string out;
    appendUtf8(out, units, false);
    return out;
}

void Utf16Text::appendUtf8(std::string& out, std::u16string_view units, bool generalized) {
    // Measure first, so the text gets exactly the room it needs.
    std::size_t length = 0;
    // This pass must sort the units exactly as the writing pass does; a difference would write
    // past the end or leave zero bytes in the text.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t u = units[i];
        if (u < 0x80) {
            length += 1;
        } else if (u < 0x800) {
            length += 2;
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            length += 4;
            // The low half is already counted with its pair.
            ++i;
        } else {
            length += 3;  // other units, lone surrogates and their replacement alike
        }
    }
    const std::size_t start = out.size();
    out.resize(start + length);
    char* p = out.data() + start;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t u = units[i];
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            p = putCodePointUtf8(p, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            p = putUnit(p, generalized ? u : 0xFFFDu);
        } else {
            p = putUnit(p, u);
        }
    }
}

// The sum wraps modulo 2^32. For "a" followed by E2 82 AC it is 0x61 + 0x20AC = 0x210D.
std::uint32_t Utf16Text::unitSum(std::string_view utf8) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            sum += b;
            ++i;
            continue;
        }
        const std::int32_t cp = decodeAt(utf8, i, false);
        if (cp < 0) {
            // Added once per malformed byte, so a three-byte encoded surrogate adds 0xFFFD three
            // times.
            sum += kReplacement;
        } else if (cp >= 0x10000) {
            const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
            sum += 0xD800 + (v >> 10);
            sum += 0xDC00 + (v & 0x3FF);
        } else {
            sum += static_cast<std::uint32_t>(cp);
        }
    }
    return sum;
}
