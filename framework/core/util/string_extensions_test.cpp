/*
 * Runs tables of inputs through the prefix and suffix tests and through the ASCII lower-casing.
 * The rows concentrate on boundaries: empty against missing texts, sources shorter than the value,
 * and bytes that lie next to the letters or outside ASCII.
 */
#include "framework/core/util/string_extensions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using Text = std::optional<std::string_view>;

TEST(StringExtensionsTest, OrdinalPrefixAndSuffixTests) {
    // An empty value matches any text that is present, even an empty one, but not a missing
    // source. The rows "rc" and "oop" are one byte shorter than their values and must fail without
    // reading out of range.
    const struct {
        Text source;
        Text value;
        bool startsWith;
        bool endsWith;
    } cases[] = {
        {"rc_colours", "rc_", true, false},
        {"rc", "rc_", false, false},
        {"RC_colours", "rc_", false, false},  // letter case counts
        {"ambient_wind_loop", "loop", false, true},
        {"oop", "loop", false, false},
        {"anything", "", true, true},
        {"", "", true, true},
        {"", "a", false, false},
        {"same", "same", true, true},
        {"caf\xC3\xA9", "caf", true, false},
        {"caf\xC3\xA9", "\xC3\xA9", false, true},
        {std::nullopt, "a", false, false},
        {std::nullopt, "", false, false},
        {"a", std::nullopt, false, false},
        {std::nullopt, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        // The placeholder lets a failure message tell a missing text from an empty one.
        const std::string label = std::string(c.source.value_or("<null>")) + " / " +
                                  std::string(c.value.value_or("<null>"));
        EXPECT_EQ(StringExtensions::StartsWithFast(c.source, c.value), c.startsWith) << label;
        EXPECT_EQ(StringExtensions::EndsWithFast(c.source, c.value), c.endsWith) << label;
    }
}

// Lower-casing touches 'A'..'Z' only: the neighbours '@', '[', '`', '{', digits and UTF-8
// bytes stay, in the eight-byte blocks and in the tail alike.
TEST(StringExtensionsTest, InvariantLowerCaseTouchesAsciiLettersOnly) {
    // The alphabet row spans three eight-byte blocks and a tail of two. The last row fills one
    // block with 0xC1 and 0xDA, which are 'A' and 'Z' with the top bit set and must stay, and
    // leaves Q to the tail.
    const struct {
        std::string_view text;
        std::string_view lower;
    } cases[] = {
        {"", ""},
        {"AZ", "az"},
        {"@[`{", "@[`{"},
        {"MainMenu", "mainmenu"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"@AZ[`az{0", "@az[`az{0"},
        {"\xC3\x84PFEL-\xC3\x9C", "\xC3\x84pfel-\xC3\x9C"},
        {"\xC1\xDA\xC1\xDA\xC1\xDA\xC1\xDAQ", "\xC1\xDA\xC1\xDA\xC1\xDA\xC1\xDAq"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtensions::ToLowerInvariant(c.text), c.lower) << c.text;
        EXPECT_TRUE(StringExtensions::EqualsIgnoreCase(c.text, c.lower)) << c.text;
    }
    // One text is a prefix of the other, so the lengths must count.
    EXPECT_FALSE(StringExtensions::EqualsIgnoreCase("Pause", "Pauses"));
    // '@' and '`' differ only in the bit that lower-casing sets.
    EXPECT_FALSE(StringExtensions::EqualsIgnoreCase("@", "`"));
    // These two sequences also differ only in the bit 0x20, but their bytes are not ASCII letters,
    // so they stay distinct.
    EXPECT_FALSE(StringExtensions::EqualsIgnoreCase("\xC3\xA4", "\xC3\x84"));
}

}  // namespace
