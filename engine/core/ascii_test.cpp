#include "engine/core/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte value, at every position of texts longer and shorter than one eight-byte word:
// only 'A'..'Z' change, so the bytes next to the capitals ('@', '[', '`', '{') and bytes
// whose low seven bits are capitals (UTF-8 continuation and lead bytes) stay.
TEST(AsciiLowerCase, OnlyAsciiCapitalsChangeAtAnyPosition) {
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const char expected = (value >= 'A' && value <= 'Z') ? static_cast<char>(value + 32) : c;
        EXPECT_EQ(engine::ascii::toLower(c), expected) << value;
        for (std::size_t length : {1u, 7u, 8u, 9u, 17u}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'Q');
                text[at] = c;
                std::string want(length, 'q');
                want[at] = expected;
                EXPECT_EQ(engine::ascii::toLower(text), want) << value << " at " << at;
                engine::ascii::toLowerInPlace(text);
                EXPECT_EQ(text, want);
            }
        }
    }
}

TEST(AsciiLowerCase, TextsAndComparisons) {
    EXPECT_EQ(engine::ascii::toLower(""), "");
    EXPECT_EQ(engine::ascii::toLower("Game Scene NAME List"), "game scene name list");
    // Non-ASCII letters are not folded: the invariant rule is ASCII only.
    EXPECT_EQ(engine::ascii::toLower("ÄÖÜ Straße ÉCOLE"), "ÄÖÜ straße École");
    EXPECT_TRUE(engine::ascii::equalsIgnoreCase("BootFramework", "bootframework"));
    EXPECT_FALSE(engine::ascii::equalsIgnoreCase("Boot", "Boots"));
    EXPECT_FALSE(engine::ascii::equalsIgnoreCase("[", "{"));
    EXPECT_FALSE(engine::ascii::equalsIgnoreCase("É", "é"));
}

}  // namespace
