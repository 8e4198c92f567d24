/*
 * Runs tables of texts through the four lenient readers and compares verdict and value with the
 * expected ones. Integer forms share one table for both widths, the range limits carry separate
 * answers for 32 and 64 bits, and the floating-point tests cover rounding, overflow, not-a-number
 * and the sign of zero. Numbers are compared exactly, so a result one unit off in the last place
 * fails.
 */
#include "framework/core/util/lenient_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

struct IntCase {
    // A std::string built with a length can hold the NUL characters of some cases, where a plain C
    // string would end early. The currency literals are split before 42 because a hex escape would
    // otherwise take those digits too.
    std::string text;
    std::optional<int64_t> expected;  // std::nullopt: does not read
};

// Shared by both integer widths: every case here lies inside the 32-bit range.
const IntCase kIntegerCases[] = {
    {"42", 42},
    {"  42  ", 42},
    {"\t42\r\n", 42},
    {"+42", 42},
    {"-42", -42},
    {"42-", -42},
    {"42+", 42},
    {"42 -", -42},
    {"(42)", -42},
    {"(42 )", -42},
    {" (42) ", -42},
    {"1,000", 1000},
    {"1,2,3", 123},
    {"1,000,", 1000},
    {"0,5", 5},
    {"1,000.00", 1000},
    {"4.0", 4},
    {"4.000", 4},
    {"4.", 4},
    {".0", 0},
    {"4e2", 400},
    {"4E+2", 400},
    {"450e-1", 45},
    {"4.5e1", 45},
    {"0e999999", 0},
    {"-0", 0},
    {"000000000000042", 42},
    {"\xC2\xA4"
     "42",
     42},
    {"42\xC2\xA4", 42},
    {"-\xC2\xA4 42", -42},
    {std::string("42\0\0", 4), 42},
    // Not numbers under the rules.
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"4.5", std::nullopt},
    {"45e-1", std::nullopt},
    {"0.1", std::nullopt},
    {",5", std::nullopt},
    {"1.000,5", std::nullopt},
    {"- 42", std::nullopt},
    {"( 42)", std::nullopt},
    {"-(42)", std::nullopt},
    {"(-42)", std::nullopt},
    {"--42", std::nullopt},
    {"-42-", std::nullopt},
    {"(42)-", std::nullopt},
    {"(42", std::nullopt},
    {"42)", std::nullopt},
    {"4e", std::nullopt},
    {"4e+", std::nullopt},
    {"e4", std::nullopt},
    {".", std::nullopt},
    {"0x10", std::nullopt},
    {"4 2", std::nullopt},
    {"42a", std::nullopt},
    {"\xC2\xA4\xC2\xA4"
     "42",
     std::nullopt},
    {std::string("4\0"
                 "2",
                 3),
     std::nullopt},
};

// In "- 42" the sign stops the skipping of white space, so no digit is found. 450e-1 gets scale 3
// - 1 = 2 and keeps two digits once the trailing zero is dropped, so it reads as 45; 45e-1 has
// scale 1 for two digits, which leaves a fraction, and is refused.
TEST(LenientNumberTest, IntegerFormsReadTheSameInBothWidths) {
    for (const IntCase& c : kIntegerCases) {
        // No case expects -7, so a reader that answers true without writing its result fails on
        // the value.
        int32_t i32 = -7;
        int64_t i64 = -7;
        const bool ok32 = LenientNumber::tryParseInt32(c.text, i32);
        const bool ok64 = LenientNumber::tryParseInt64(c.text, i64);
        EXPECT_EQ(ok32, c.expected.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(ok64, c.expected.has_value()) << '"' << c.text << '"';
        if (c.expected && ok32 && ok64) {
            EXPECT_EQ(i32, *c.expected) << '"' << c.text << '"';
            EXPECT_EQ(i64, *c.expected) << '"' << c.text << '"';
        }
    }
}

// After nine digits 2147483648 stands at 214748364 with an 8 to come. The bound for a positive
// number is (2147483647 - 8) / 10 = 214748363, so it is refused; a negative one may reach
// 2147483648, which makes the bound 214748364, and it fits. In 7. with 2000 zeros and a 1, the
// last digit lies past the 800 stored ones and survives only as a flag, which is enough to refuse
// the text.
TEST(LenientNumberTest, IntegerRangeLimits) {
    const struct {
        std::string text;
        std::optional<int32_t> as32;
        std::optional<int64_t> as64;
    } cases[] = {
        {"2147483647", INT32_MAX, INT64_C(2147483647)},
        {"2,147,483,647.000", INT32_MAX, INT64_C(2147483647)},
        {"2147483648", std::nullopt, INT64_C(2147483648)},
        {"-2147483648", INT32_MIN, INT64_C(-2147483648)},
        {"(2147483648)", INT32_MIN, INT64_C(-2147483648)},
        {"2147483648-", INT32_MIN, INT64_C(-2147483648)},
        {"-2147483649", std::nullopt, INT64_C(-2147483649)},
        {"1e9", 1000000000, INT64_C(1000000000)},
        {"1e10", std::nullopt, INT64_C(10000000000)},
        {"9223372036854775807", std::nullopt, INT64_MAX},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775808", std::nullopt, INT64_MIN},
        {"-9223372036854775809", std::nullopt, std::nullopt},
        {"1e18", std::nullopt, INT64_C(1000000000000000000)},
        {"1e19", std::nullopt, std::nullopt},
        {"99999999999999999999999", std::nullopt, std::nullopt},
        {"1" + std::string(2000, '0'), std::nullopt, std::nullopt},
        {"7." + std::string(2000, '0'), 7, INT64_C(7)},
        {"7." + std::string(2000, '0') + "1", std::nullopt, std::nullopt},
        {"0." + std::string(2000, '0') + "1", std::nullopt, std::nullopt},
        {"1e999999999999999999999", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        int32_t i32 = 0;
        int64_t i64 = 0;
        EXPECT_EQ(LenientNumber::tryParseInt32(c.text, i32), c.as32.has_value())
            << c.text.substr(0, 40);
        EXPECT_EQ(LenientNumber::tryParseInt64(c.text, i64), c.as64.has_value())
            << c.text.substr(0, 40);
        if (c.as32) {
            EXPECT_EQ(i32, *c.as32) << c.text;
        }
        if (c.as64) {
            EXPECT_EQ(i64, *c.as64) << c.text;
        }
    }
}

// 1e400 has scale 401 and becomes infinity without a conversion. 9007199254740993 lies midway
// between two doubles; with 900 zeros and a 1 after the point, the flagged 1 returns as a sticky
// digit, so 90071992547409931e-1 is converted and rounds up. With 300 zeros before the 1, the
// scale falls to -300 and e300 brings it back to 0, which gives 0.1.
TEST(LenientNumberTest, DoubleForms) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::string text;
        std::optional<double> expected;
    } cases[] = {
        {"1.5", 1.5},
        {"0.1", 0.1},
        {"  -1.5e3 ", -1500.0},
        {"1.5E-3", 0.0015},
        {"(1.5)", -1.5},
        {"1.5-", -1.5},
        {"0,5", 5.0},
        {"12,345.5", 12345.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"4.5", 4.5},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"4.9e-324", 4.9e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.7976931348623159e308", inf},
        {"Infinity", inf},
        {" infinity ", inf},
        {"+INFINITY", inf},
        {"-Infinity", -inf},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        // Ties go to even; a non-zero digit far beyond the kept digits still breaks the tie.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740993." + std::string(900, '0') + "1", 9007199254740994.0},
        {"0." + std::string(300, '0') + "1e300", 0.1},
        {"inf", std::nullopt},
        {"Infinit", std::nullopt},
        {"- Infinity", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"", std::nullopt},
        {"one", std::nullopt},
    };
    for (const auto& c : cases) {
        double value = -7;
        const bool ok = LenientNumber::tryParseDouble(c.text, value);
        EXPECT_EQ(ok, c.expected.has_value()) << c.text.substr(0, 40);
        if (c.expected && ok) {
            EXPECT_EQ(value, *c.expected) << c.text.substr(0, 40);
        }
    }
}

// Not-a-number is unequal even to itself, so isnan takes the place of a comparison.
TEST(LenientNumberTest, NotANumberAndSignedZero) {
    for (const char* text : {"NaN", "nan", " NAN ", "+NaN", "-NaN"}) {
        double d = 0;
        float f = 0;
        ASSERT_TRUE(LenientNumber::tryParseDouble(text, d)) << text;
        ASSERT_TRUE(LenientNumber::tryParseFloat(text, f)) << text;
        EXPECT_TRUE(std::isnan(d)) << text;
        EXPECT_TRUE(std::isnan(f)) << text;
    }
    double d = 1;
    ASSERT_TRUE(LenientNumber::tryParseDouble("-0", d));
    // -0.0 == 0.0 holds, so only signbit shows that the sign was kept.
    EXPECT_TRUE(d == 0.0 && std::signbit(d));
    ASSERT_TRUE(LenientNumber::tryParseDouble("(0.000)", d));
    EXPECT_TRUE(d == 0.0 && std::signbit(d));
}

// 16777217 is 2^24 + 1, midway between two floats, and goes to the even one. In the long text the
// 2^-54 is lost in a double, whose steps just above 1 are 2^-52, so only a direct conversion to
// float sees it and rounds up.
TEST(LenientNumberTest, FloatsRoundOnceToSinglePrecision) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::string text;
        float expected;
    } cases[] = {
        {"0.1", 0.1f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.5e38", inf},
        {"-3.5e38", -inf},
        {"1e-46", 0.0f},
        {"1.4e-45", std::numeric_limits<float>::denorm_min()},
        {"16777217", 16777216.0f},
        // 1 + 2^-24 + 2^-54: read through a double first it would tie down to 1.
        {"1.000000059604644830901776231257827021181583404541015625", 1.00000011920928955078125f},
        {"0,5", 5.0f},
    };
    for (const auto& c : cases) {
        float value = -7;
        ASSERT_TRUE(LenientNumber::tryParseFloat(c.text, value)) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

}  // namespace
