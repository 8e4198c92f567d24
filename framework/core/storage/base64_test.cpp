/*
 * Checks Base64::encode against fixed pairs of input and output that cover zero, one and two
 * padding characters, bytes outside ASCII and an embedded NUL, and checks that a long input yields
 * no line feed.
 */
#include "framework/core/storage/base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesStandardVectorsWithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
        {"\xC3\xA9", "w6k="},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Base64::encode(in), out) << in;
    // No line breaks however long the input.
    EXPECT_EQ(Base64::encode(std::string(300, 'a')).find('\n'), std::string::npos);
}
