/*
 * Pins down which loosely written texts the readers accept and when they fall back to the default.
 * Tables of texts cover integers, booleans and vectors, and boxed values are passed through the
 * same readers to show that their text form decides the result. The defaults are mostly chosen to
 * differ from the expected value, so that a fallback cannot pass for a successful read. The last
 * test covers the range formulas outside their input range.
 */
#include "framework/core/util/math_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// Parentheses or a trailing minus make a number negative. An exponent or a decimal point is
// accepted when the value is whole, so "4e2" is 400 and "4.0" is 4, while "4.5" gives the default
// instead of being rounded.
TEST(MathExtensionsTest, IntegerParsersAnswerTheDefaultForWhatDoesNotRead) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42}, {" 42 ", 42}, {"(42)", -42}, {"42-", -42}, {"4e2", 400},  {"1,000", 1000},
        {"4.0", 4}, {"4.5", -1},  {"abc", -1},   {"", -1},     {nullptr, -1}, {"2147483648", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MathExtensions::parseInt(c.text, -1), c.expected) << (c.text ? c.text : "null");
    }
    EXPECT_EQ(MathExtensions::parseLong("9,223,372,036,854,775,807", 0), INT64_MAX);
    // One above the largest 64-bit value: it gives the default and neither wraps nor saturates.
    EXPECT_EQ(MathExtensions::parseLong("9223372036854775808", -5), -5);
    EXPECT_EQ(MathExtensions::parseLong(std::nullopt, 7), 7);
    // The temporary optional lives until the end of the full expression, so the view that Input
    // takes of it is still valid during the read.
    EXPECT_EQ(MathExtensions::parseInt(std::optional<std::string>("12"), 0), 12);
}

// The comma counts as a digit group separator, not a decimal point, so "0,5" is 5. A value beyond
// the float range, such as 1e39, reads as infinity and not as the default.
TEST(MathExtensionsTest, FloatParsersTreatNotANumberDifferently) {
    EXPECT_EQ(MathExtensions::parseFloat("0,5", -1.0f), 5.0f);
    EXPECT_EQ(MathExtensions::parseFloat("NaN", -1.0f), -1.0f);
    EXPECT_TRUE(std::isnan(MathExtensions::parseDouble("NaN", -1.0)));
    EXPECT_EQ(MathExtensions::parseFloat("-Infinity", 0.0f),
              -std::numeric_limits<float>::infinity());
    EXPECT_EQ(MathExtensions::parseFloat("1e39", 0.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(MathExtensions::parseFloat("x", 2.5f), 2.5f);
    EXPECT_EQ(MathExtensions::parseFloat(nullptr, 2.5f), 2.5f);
    EXPECT_EQ(MathExtensions::parseDouble("  (1.25E2) ", 0.0), -125.0);
    EXPECT_EQ(MathExtensions::parseDouble("", 3.0), 3.0);
}

TEST(MathExtensionsTest, ParseBoolReadsTheFirstLetterAndFourLetterTexts) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"yes", true},   {"Y", true},    {"1", true},           {"10", true}, {"true", true},
        {"TRUE", true},  {"tree", true}, {"t\xC3\xA9st", true},  // four code units, six bytes
        {"no", false},   {"0", false},   {"false", false},      {"t", false}, {"truest", false},
        {" yes", false}, {"-1", false},
    };
    for (const auto& c : cases) {
        // The default is the opposite of the expected value, so a row passes only if the text
        // itself decided the answer.
        EXPECT_EQ(MathExtensions::parseBool(c.text, !c.expected), c.expected) << c.text;
    }
    EXPECT_TRUE(MathExtensions::parseBool("", true));
    EXPECT_FALSE(MathExtensions::parseBool("", false));
    EXPECT_TRUE(MathExtensions::parseBool(nullptr, true));
}

// A boxed 4.0 reads as the integer 4, but 4.5 has no whole value and gives the default.
TEST(MathExtensionsTest, BoxedValuesAreReadThroughTheirText) {
    EXPECT_EQ(MathExtensions::parseInt(engine::Value(std::string("17")), 0), 17);
    EXPECT_EQ(MathExtensions::parseInt(engine::Value(17), 0), 17);
    EXPECT_EQ(MathExtensions::parseInt(engine::Value(4.0), 0), 4);
    EXPECT_EQ(MathExtensions::parseInt(engine::Value(4.5), 0), 0);
    // The text form must carry enough digits to lead back to the very same float, as the
    // comparison is exact.
    EXPECT_EQ(MathExtensions::parseFloat(engine::Value(0.1f), 0.0f), 0.1f);
    EXPECT_EQ(MathExtensions::parseDouble(engine::Value(1e300), 0.0), 1e300);
    // 2^40 does not fit in 32 bits, so this also shows that the boxed value is not narrowed on the
    // way.
    EXPECT_EQ(MathExtensions::parseLong(engine::Value(int64_t{1} << 40), 0), int64_t{1} << 40);
    // A boxed boolean's text is "True" or "False".
    EXPECT_TRUE(MathExtensions::parseBool(engine::Value(true), false));
    EXPECT_FALSE(MathExtensions::parseBool(engine::Value(false), true));
    EXPECT_TRUE(MathExtensions::parseBool(engine::Value(), true));
    EXPECT_EQ(MathExtensions::parseInt(engine::Value(), 9), 9);
    // A list has no text form, so it counts as missing although it holds a number.
    EXPECT_EQ(MathExtensions::parseInt(engine::Value(engine::Value::List{1}), 9), 9);
}

// Each text goes through both readers, and a wrong number of parts gives the zero vector instead
// of a partly filled one. A part that does not read becomes 0 by itself, so "1,x,3" keeps its 1
// and 3. The row ",," does have three parts for parseVector3, but they are empty and read 0.
TEST(MathExtensionsTest, VectorsNeedExactlyTheirNumberOfParts) {
    const struct {
        const char* text;
        engine::Vector3 expected3;
        engine::Vector2 expected2;
    } cases[] = {
        {"1,2,3", {1, 2, 3}, {0, 0}},    {" 1.5 , -2 , 3e1 ", {1.5f, -2, 30}, {0, 0}},
        {"1,x,3", {1, 0, 3}, {0, 0}},    {"1,2", {0, 0, 0}, {1, 2}},
        {"(1),2-", {0, 0, 0}, {-1, -2}}, {"1,2,3,4", {0, 0, 0}, {0, 0}},
        {",,", {0, 0, 0}, {0, 0}},       {"", {0, 0, 0}, {0, 0}},
        {nullptr, {0, 0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        const engine::Vector3 v3 = MathExtensions::parseVector3(c.text);
        const engine::Vector2 v2 = MathExtensions::parseVector2(c.text);
        const char* label = c.text ? c.text : "null";
        EXPECT_EQ(v3.x, c.expected3.x) << label;
        EXPECT_EQ(v3.y, c.expected3.y) << label;
        EXPECT_EQ(v3.z, c.expected3.z) << label;
        EXPECT_EQ(v2.x, c.expected2.x) << label;
        EXPECT_EQ(v2.y, c.expected2.y) << label;
    }
}

TEST(MathExtensionsTest, MapAndLerpDoNotClamp) {
    EXPECT_FLOAT_EQ(MathExtensions::Map(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(MathExtensions::Map(15, 0, 10, 100, 200), 250);
    EXPECT_FLOAT_EQ(MathExtensions::Map(-5, 0, 10, 200, 100), 250);
    EXPECT_TRUE(std::isnan(MathExtensions::Map(5, 5, 5, 0, 1)));  // 0 / 0
    // 1 / 0 gives infinity, whereas the 0 / 0 above gives not-a-number.
    EXPECT_TRUE(std::isinf(MathExtensions::Map(6, 5, 5, 0, 1)));
    // The axes are mapped independently: x is halfway, y sits at its start, and z lies at twice
    // its input range, giving 2 * -1 + 0 = -2.
    const engine::Vector3 v = MathExtensions::Map(
        engine::Vector3(5, 0, 20), engine::Vector3(0, 0, 0), engine::Vector3(10, 1, 10),
        engine::Vector3(100, 1, 0), engine::Vector3(200, 2, -1));
    EXPECT_FLOAT_EQ(v.x, 150);
    EXPECT_FLOAT_EQ(v.y, 1);
    EXPECT_FLOAT_EQ(v.z, -2);
    EXPECT_DOUBLE_EQ(MathExtensions::lerpDouble(10, 20, 1.5), 25);
    EXPECT_DOUBLE_EQ(MathExtensions::lerpDouble(10, 20, -0.5), 5);
}

}  // namespace
