/*
 * Checks CommandText's case folding, hashing, comparison and trimming by building upper-case and
 * lower-case twins of the same text and requiring them to agree.
 */
#include "framework/core/config/command_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandTextTest, FoldingTouchesOnlyAsciiCapitals) {
    // Around the capitals: '@' and '[' stay; bytes of UTF-8 sequences stay.
    const std::string mixed = "@AZ[az`{ \xC3\x89t\xC3\xA9 Key";
    EXPECT_EQ(CommandText::lower(mixed), "@az[az`{ \xC3\x89t\xC3\xA9 key");
    // Lengths 0 to 40 reach the short path below 8 bytes, whole 8-byte words and the overlapping
    // last word: at 20, that word starts at byte 12.
    for (std::size_t n = 0; n <= 40; ++n) {
        std::string upper, lower;
        for (std::size_t i = 0; i < n; ++i) {
            upper.push_back(static_cast<char>('A' + i % 26));
            lower.push_back(static_cast<char>('a' + i % 26));
        }
        EXPECT_EQ(CommandText::lower(upper), lower) << n;
        EXPECT_EQ(CommandText::foldedHash(upper), CommandText::foldedHash(lower)) << n;
        EXPECT_TRUE(CommandText::matchesLowered(upper, lower)) << n;
        EXPECT_TRUE(CommandText::equalsIgnoreCase(lower, upper)) << n;
        if (n > 0) {
            std::string other = lower;
            // '#' is no letter, so folding cannot make the two texts match.
            other[n / 2] = '#';
            EXPECT_FALSE(CommandText::matchesLowered(upper, other)) << n;
            EXPECT_FALSE(CommandText::equalsIgnoreCase(upper, other)) << n;
        }
    }
    EXPECT_FALSE(CommandText::matchesLowered("ab", "abc"));
    EXPECT_EQ(CommandText::trim(" \t x y \r\n"), "x y");
}

}  // namespace
