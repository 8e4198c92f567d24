#pragma once

#include <cstdint>
#include <string_view>

// Lenient, culture-invariant number reading shared by the text parsers, the expression
// evaluator and the JSON reader. Accepted forms: white space before and after, one sign
// before or after the digits ("+" or "-"), parentheses for a negative number, "." as the
// decimal point, "," as a thousands separator anywhere in the integral part (after its
// first digit), an exponent ("e"/"E", optional sign) and one currency sign ("\u00a4").
// The integer readers accept a fraction only when it is all zeros and refuse values out
// of range; the floating-point readers also accept "NaN", "Infinity" and "-Infinity" in
// any letter case and answer an infinity for values too large for the type.
class LenientNumber {
  public:
    static bool tryParseInt32(std::string_view text, int32_t& out);
    static bool tryParseInt64(std::string_view text, int64_t& out);
    static bool tryParseFloat(std::string_view text, float& out);
    static bool tryParseDouble(std::string_view text, double& out);
};
