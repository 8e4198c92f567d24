/*
 * Checks the conversions against tables of bytes and units, and against each other by converting
 * there and back. unitSum is compared with a plain sum over the expected units, so it has to agree
 * with fromUtf8 on malformed input too.
 */
#include "framework/core/storage/utf16_text.h"

#include <gtest/gtest.h>

TEST(Utf16Text, ConvertsUtf8ToCodeUnitsAndBack) {
    struct Case {
        const char* utf8;
        std::u16string units;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // one code point, two units
        {"a\xE2\x82\xAC\xF0\x9F\x98\x80z", u"a\u20AC\xD83D\xDE00z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16Text::fromUtf8(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(Utf16Text::toUtf8(c.units), c.utf8) << c.utf8;
        std::uint32_t sum = 0;
        for (char16_t u : c.units) sum += u;
        EXPECT_EQ(Utf16Text::unitSum(c.utf8), sum) << c.utf8;
    }
}

// A refused sequence costs one U+FFFD per byte, because decoding resumes one byte further on:
// after C0 is refused, the 80 behind it cannot start a sequence either.
TEST(Utf16Text, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                    // truncated sequence
        {"\xC0\x80", u"\uFFFD\uFFFD"},            // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate is not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16Text::fromUtf8(c.bytes), c.units);
        std::uint32_t sum = 0;
        for (char16_t u : c.units) sum += u;
        EXPECT_EQ(Utf16Text::unitSum(c.bytes), sum);
    }
    // Strict output replaces a lone surrogate.
    EXPECT_EQ(Utf16Text::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf16Text, GeneralizedFormCarriesEveryCodeUnitUnchanged) {
    // Every single unit, lone surrogates included, and units next to each other that
    // happen to form a pair or not.
    std::u16string all;
    // The counter is wider than a unit, as a 16-bit one would wrap to 0 and never end the loop. In
    // rising order only 0xDBFF and 0xDC00 meet as a pair; they travel as the four bytes of
    // U+10FC00.
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) all.push_back(static_cast<char16_t>(u));
    std::string bytes;
    Utf16Text::appendUtf8(bytes, all, true);
    EXPECT_EQ(Utf16Text::fromGeneralizedUtf8(bytes), all);

    const std::u16string tricky[] = {
        {char16_t(0xDC00), char16_t(0xD800)},  // reversed pair
        {char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
        {char16_t(0xDBFF)},
        {char16_t(0xD83D), char16_t(0xDE00), char16_t(0xDE00)},
    };
    // In D800 D800 DC00 the first unit keeps its own three bytes, while the other two join into
    // U+10000.
    for (const auto& units : tricky) {
        std::string out;
        Utf16Text::appendUtf8(out, units, true);
        EXPECT_EQ(Utf16Text::fromGeneralizedUtf8(out), units);
    }
}
