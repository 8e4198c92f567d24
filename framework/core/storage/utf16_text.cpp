#include "framework/core/storage/utf16_text.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at bytes[i]; returns the code point (or -1 for a malformed
// byte) and advances i. Surrogate code points are accepted only when allowSurrogates.
std::int32_t decodeOne(std::string_view bytes, std::size_t& i, bool allowSurrogates) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length;
    std::uint32_t cp;
    std::uint32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    if (i + static_cast<std::size_t>(length) > bytes.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (!allowSurrogates && cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(length);
    return static_cast<std::int32_t>(cp);
}

void appendCodePoint(std::u16string& out, std::int32_t cp) {
    if (cp < 0) {
        out.push_back(kReplacement);
    } else if (cp >= 0x10000) {
        const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void appendUtf8CodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string Utf16Text::fromUtf8(std::string_view utf8) {
    std::u16string out;
    appendFromUtf8(out, utf8);
    return out;
}

void Utf16Text::appendFromUtf8(std::u16string& out, std::string_view utf8) {
    out.reserve(out.size() + utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        appendCodePoint(out, decodeOne(utf8, i, false));
    }
}

std::string Utf16Text::toUtf8(std::u16string_view units) {
    std::string out;
    appendUtf8(out, units, false);
    return out;
}

void Utf16Text::appendUtf8(std::string& out, std::u16string_view units, bool generalized) {
    out.reserve(out.size() + units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t u = units[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            appendUtf8CodePoint(out, cp);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8CodePoint(out, generalized ? u : 0xFFFDu);
        } else {
            appendUtf8CodePoint(out, u);
        }
    }
}

std::u16string Utf16Text::fromGeneralizedUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        appendCodePoint(out, decodeOne(bytes, i, true));
    }
    return out;
}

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
        const std::int32_t cp = decodeOne(utf8, i, false);
        if (cp < 0) {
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
