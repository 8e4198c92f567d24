#pragma once

#include <cstdint>
#include <string>

// Number and boolean texts in the invariant culture: "." as decimal point, "," as the
// only group separator (grouped forms only), no locale involved. Rounding of the fixed
// forms is half away from zero on the exact binary value, so 2.5 -> "3" and
// 1.005 (really 1.00499...) -> "1.00".
namespace engine::format {

// Shortest text that reads back as the same double; scientific ("1E+15", "1E-05") when
// the decimal exponent is 15 or more or below -4. NaN, "Infinity", "-Infinity".
std::string general(double value);

// General form with at most `significantDigits` significant digits (1 or more): fixed
// notation while the exponent is below that count and above -5, else scientific.
std::string general(double value, int significantDigits);

// Default text of a single-precision number: general form with up to seven significant
// digits ("0.3", "1234567", "1.234568E+07").
std::string generalFloat(float value);

// Fixed-point text with exactly `decimals` digits after the point ("F2", "0.00").
// A value that rounds to zero is written without a minus sign.
std::string fixed(double value, int decimals);

// Like fixed, with "," between groups of three integral digits ("N0", "N1").
std::string grouped(double value, int decimals);

// Decimal integer with at least `digits` digits, zero-padded after the sign ("D2": -5 -> "-05").
std::string integerPadded(std::int64_t value, int digits);

// "True" or "False".
std::string boolText(bool value);

}  // namespace engine::format
