/*
 * Pins down the exact texts of the number formatters with tables of values and expected strings,
 * plus a round-trip check over pseudo-random doubles. The tables concentrate on the places where
 * the result changes form: ties, carries through nines, the switch to scientific notation, signed
 * zero and the ends of the number ranges.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace engine::format {
namespace {

struct DoubleCase {
    double value;
    const char* text;
};

// 1e14 and 1e15 stand on either side of the upper switch to scientific notation, 0.0001 and
// 0.00001 on either side of the lower one. Negative zero keeps its sign here, unlike in the fixed
// forms.
TEST(FormatGeneral, ShortestRoundTripTable) {
    const DoubleCase cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100.0, "100"},
        {1e14, "100000000000000"},
        {123456789012345.6, "123456789012345.6"},
        {1e15, "1E+15"},
        {1.5e300, "1.5E+300"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(general(c.value), c.text) << c.text;
}

TEST(FormatGeneral, ReadsBackAsTheSameDouble) {
    // The fixed seed makes every run test the same values. Filling all 64 bits at random spreads
    // them over the whole exponent range instead of around everyday sizes.
    std::mt19937_64 bits(12345);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t b = bits();
        double v;
        std::memcpy(&v, &b, sizeof v);
        // Random bits can also form NaN or an infinity. NaN would fail the comparison below, since
        // it is not equal to itself.
        if (!std::isfinite(v)) continue;
        const std::string text = general(v);
        double back = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc()) << text;
        // Parsing must use up the whole text; otherwise a valid number followed by stray
        // characters would pass.
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(back, v) << text;
    }
}

// 0.125 is exact in binary, so cutting it to two digits is a true tie. 0.1 + 0.2 shows the effect
// of the count: at 15 digits the trailing error is cut off and the remaining zeros are dropped,
// leaving 0.3.
TEST(FormatGeneral, SignificantDigitsRoundHalfAwayAndSwitchNotation) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {1234.5678, 6, "1234.57"},
        {0.125, 2, "0.13"},  // exact half rounds away from zero
        {-0.125, 2, "-0.13"},
        {123456.0, 3, "1.23E+05"},
        {999.96, 4, "1000"},   // carry adds a digit
        {9999.6, 4, "1E+04"},  // carry pushes the exponent to the precision
        {1.0, 15, "1"},
        {0.1 + 0.2, 15, "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(general(c.value, c.digits), c.text) << c.value << " G" << c.digits;
}

// The expected digits come from the stored float, not from the literal. 16777216 has eight digits,
// so the last 6 rounds the seventh digit up to give 1.677722E+07, and exponent 7 is too large for
// fixed notation.
TEST(FormatGeneral, FloatsUseSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.3f, "0.3"},
        {0.1f + 0.2f, "0.3"},
        {1.0f / 3.0f, "0.3333333"},
        {3.14159265f, "3.141593"},
        {100.5f, "100.5"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {1.9999999f, "2"},  // 1.99999988: rounding carries through every digit
        {16777216.0f, "1.677722E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {-42.0f, "-42"},
        {0.0f, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(generalFloat(c.value), c.text) << c.text;
}

TEST(FormatFixed, DecimalsTable) {
    const struct {
        double value;
        int decimals;
        const char* fixedText;
        const char* groupedText;
    } cases[] = {
        {2.5, 0, "3", "3"},
        {-2.5, 0, "-3", "-3"},
        {0.5, 0, "1", "1"},
        {99.5, 0, "100", "100"},
        {1.005, 2, "1.00", "1.00"},  // 1.00499999999999989...
        {9.995, 2, "9.99", "9.99"},  // 9.99499999999999957...
        {0.125, 2, "0.13", "0.13"},
        {1234.5678, 2, "1234.57", "1,234.57"},
        {1234567.891, 1, "1234567.9", "1,234,567.9"},
        {999999.5, 0, "1000000", "1,000,000"},
        {999.0, 0, "999", "999"},
        {1000.0, 0, "1000", "1,000"},
        {-1234.5, 0, "-1235", "-1,235"},
        {123.0, 2, "123.00", "123.00"},
        {0.0, 2, "0.00", "0.00"},
        {-0.001, 2, "0.00", "0.00"},  // rounds to zero: no minus sign
        {-0.0, 1, "0.0", "0.0"},
        {1e20, 1, "100000000000000000000.0", "100,000,000,000,000,000,000.0"},
        {0.4, -3, "0", "0"},  // a negative count reads as zero decimals
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN", "NaN"},
        {-std::numeric_limits<double>::infinity(), 2, "-Infinity", "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, c.decimals), c.fixedText) << c.value << " F" << c.decimals;
        EXPECT_EQ(grouped(c.value, c.decimals), c.groupedText) << c.value << " N" << c.decimals;
    }
}

// The digit count leaves out the sign, so -5 padded to 2 is three characters long. A count below
// the natural length cuts nothing off, and the smallest 64-bit value checks that its magnitude
// survives negation.
TEST(FormatInteger, PaddedAndBooleans) {
    const struct {
        std::int64_t value;
        int digits;
        const char* text;
    } cases[] = {
        {5, 2, "05"},
        {-5, 2, "-05"},
        {0, 2, "00"},
        {123, 2, "123"},
        {7, 0, "7"},
        {std::numeric_limits<std::int64_t>::min(), 2, "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), 20, "09223372036854775807"},
    };
    for (const auto& c : cases) EXPECT_EQ(integerPadded(c.value, c.digits), c.text);
    EXPECT_EQ(boolText(true), "True");
    EXPECT_EQ(boolText(false), "False");
}

}  // namespace
}  // namespace engine::format
