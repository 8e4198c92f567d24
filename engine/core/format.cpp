/*
 * Turns numbers into culture-independent text by producing decimal digits with std::to_chars and
 * then rounding and laying them out by hand. The general forms go through generalImpl, which gets
 * significant digits and an exponent and passes them to layoutGeneral; the fixed and grouped forms
 * go through fixedImpl and fixedDigits. Both rounding paths try a short expansion first and repeat
 * with an exact one only when the cut digits look like a half. No state is kept between calls.
 */
#include "engine/core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace engine::format {

namespace {

// Enough fractional digits to write any double exactly (its exact expansion has at
// most 1074 of them).
constexpr int kExactDigits = 1100;
// Extra digits of the fast first attempt; only a tail that looks like an exact half
// needs the exact expansion.
constexpr int kGuardDigits = 20;
// Upper bound for the decimals of the fixed forms; fixedImpl clamps to it, so a larger request
// gives fewer digits than asked for.
constexpr int kMaxDecimals = 340;

std::string specialText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Adds one unit in the last place of a string of decimal digits; returns true when the
// carry ran out of the front (the string then holds one more digit).
bool incrementDigits(std::string& digits) {
    // Works from the last digit back, turning nines into zeros until a digit can take the carry:
    // "199" becomes "200", while "99" becomes "100" and returns true.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    digits.insert(digits.begin(), '1');
    return true;
}

enum class Tail { Below, Half, Above, Unsure };

// Classifies the digits beyond the cut: below, exactly half, above half, or too close
// to half to tell from a rounded expansion.
Tail classifyTail(std::string_view tail, bool exact) {
    if (tail.empty()) return Tail::Below;
    const std::string_view rest = tail.substr(1);
    const bool restZero = rest.find_first_not_of('0') == std::string_view::npos;
    const bool restNine = rest.find_first_not_of('9') == std::string_view::npos;
    // A value just under a half can be rounded up to 5000... in the short expansion, so these two
    // patterns prove nothing until the digits are exact.
    if (!exact && ((tail[0] == '5' && restZero) || (tail[0] == '4' && restNine)))
        return Tail::Unsure;
    if (tail[0] > '5' || (tail[0] == '5' && !restZero)) return Tail::Above;
    if (tail[0] == '5') return Tail::Half;
    return Tail::Below;
}

// Integral and fractional digits of |value| rounded half away from zero to `decimals`.
void fixedDigits(double absValue, int decimals, std::string& integral, std::string& fraction) {
    std::string buf;
    // The second pass is exact and classifyTail then never answers Unsure, so it settles the
    // result. 2.5 with 0 decimals has the tail 5000..., goes round again and ends as Half, giving
    // 3. 1.005 with 2 decimals has a tail that starts 4999 but is not all nines, so the first pass
    // already answers Below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool exact = attempt == 1;
        const int precision = exact ? kExactDigits : decimals + kGuardDigits;
        // 320 characters leave room for the point and the up to 309 integral digits of the largest
        // double.
        buf.resize(static_cast<std::size_t>(precision) + 320);
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), absValue,
                                 std::chars_format::fixed, precision);
        buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
        const auto dot = buf.find('.');
        integral = buf.substr(0, dot);
        const std::string_view frac =
            dot == std::string::npos ? std::string_view{} : std::string_view(buf).substr(dot + 1);
        const auto d = static_cast<std::size_t>(decimals);
        const Tail tail = classifyTail(frac.substr(std::min(d, frac.size())), exact);
        if (tail == Tail::Unsure) continue;
        std::string digits = integral + std::string(frac.substr(0, std::min(d, frac.size())));
        if (tail != Tail::Below) incrementDigits(digits);
        // The split is counted from the end, so a digit gained by the carry falls to the integral
        // part: 99.5 with 0 decimals goes from "99" to "100".
        integral = digits.substr(0, digits.size() - d);
        fraction = digits.substr(digits.size() - d);
        return;
    }
}

// Significant digits of |value| (no leading zeros) and the decimal exponent of the first.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits splitScientific(std::string_view text) {
    Digits out;
    const auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') out.digits += c;
    // std::from_chars accepts a minus sign but not a leading plus, so the plus of "e+15" is
    // stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    out.exponent);
    return out;
}

Digits shortestDigits(double absValue) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific);
    return splitScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// Same two-pass scheme as fixedDigits, but the cut is counted in significant digits, so it does
// not depend on the size of the value.
Digits roundedDigits(double absValue, int significant) {
    std::string buf;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool exact = attempt == 1;
        const int precision = exact ? kExactDigits : significant - 1 + kGuardDigits;
        buf.resize(static_cast<std::size_t>(precision) + 16);
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), absValue,
                                 std::chars_format::scientific, precision);
        Digits all = splitScientific(
            std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())));
        const auto n = static_cast<std::size_t>(significant);
        const Tail tail = classifyTail(std::string_view(all.digits).substr(n), exact);
        if (tail == Tail::Unsure) continue;
        Digits out{all.digits.substr(0, n), all.exponent};
        // A carry out of the front leaves one digit too many. 999.96 with 4 digits goes from
        // "9999" to "10000", which is cut to "1000" while the exponent rises from 2 to 3.
        if (tail != Tail::Below && incrementDigits(out.digits)) {
            out.digits.pop_back();
            ++out.exponent;
        }
        return out;
    }
    return {};
}

// Lays out significant digits in fixed or scientific notation, .NET "G" style.
std::string layoutGeneral(bool negative, Digits d, int scientificFrom) {
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    std::string out = negative ? "-" : "";
    const int e = d.exponent;
    const int n = static_cast<int>(d.digits.size());
    // The exponent is that of the first digit after rounding, so a carry can change the notation:
    // 9999.6 with 4 digits reaches exponent 4 and is written 1E+04.
    if (e > -5 && e < scientificFrom) {
        if (e >= 0) {
            // All digits lie before the point, so zeros fill the missing places: "1" with exponent
            // 3 becomes 1000. Otherwise the point goes after e + 1 digits: "123457" with exponent
            // 3 becomes 1234.57.
            if (n <= e + 1) {
                out += d.digits;
                out.append(static_cast<std::size_t>(e + 1 - n), '0');
            } else {
                out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
                out += '.';
                out.append(d.digits, static_cast<std::size_t>(e + 1));
            }
        } else {
            out += "0.";
            // "1" with exponent -4 needs three zeros after the point, giving 0.0001.
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += d.digits;
        }
        return out;
    }
    out += d.digits[0];
    if (n > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += e < 0 ? "E-" : "E+";
    const int ae = e < 0 ? -e : e;
    // The exponent is written with at least two digits, as in 1E-05.
    if (ae < 10) out += '0';
    out += std::to_string(ae);
    return out;
}

// A significant count of 0 asks for the shortest digits that read back as the same double. Zero is
// answered here because it has no first significant digit to lay out.
std::string generalImpl(double value, int significant, int scientificFrom) {
    if (!std::isfinite(value)) return specialText(value);
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a == 0) return negative ? "-0" : "0";
    return layoutGeneral(negative,
                         significant > 0 ? roundedDigits(a, significant) : shortestDigits(a),
                         scientificFrom);
}

std::string fixedImpl(double value, int decimals, bool groups) {
    if (!std::isfinite(value)) return specialText(value);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    std::string integral;
    std::string fraction;
    fixedDigits(std::fabs(value), decimals, integral, fraction);
    // The sign is decided on the rounded digits, so -0.001 with 2 decimals is written 0.00.
    const bool zero = integral.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !zero) ? "-" : "";
    if (groups) {
        // The first group takes what is left over from threes, or a full three so that no comma
        // leads: 1234567 starts with "1", then adds ",234" and ",567".
        const std::size_t lead = integral.size() % 3 == 0 ? 3 : integral.size() % 3;
        out.append(integral, 0, lead);
        for (std::size_t i = lead; i < integral.size(); i += 3) {
            out += ',';
            out.append(integral, i, 3);
        }
    } else {
        out += integral;
    }
    if (decimals > 0) {
        out += '.';
        out += fraction;
    }
    return out;
}

}  // namespace

std::string general(double value) {
    return generalImpl(value, 0, 15);
}

std::string general(double value, int significantDigits) {
    significantDigits = std::clamp(significantDigits, 1, 767);
    return generalImpl(value, significantDigits, significantDigits);
}

// Widening to double is exact, so the seven digits are rounded from the float's true value:
// 12345678 becomes 1.234568E+07.
std::string generalFloat(float value) {
    return generalImpl(static_cast<double>(value), 7, 7);
}

std::string fixed(double value, int decimals) {
    return fixedImpl(value, decimals, false);
}

std::string grouped(double value, int decimals) {
    return fixedImpl(value, decimals, true);
}

std::string integerPadded(std::int64_t value, int digits) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest value, whose magnitude does not
    // fit in std::int64_t.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1u : static_cast<std::uint64_t>(value);
    std::string body = std::to_string(magnitude);
    digits = std::clamp(digits, 0, 64);
    if (static_cast<int>(body.size()) < digits)
        body.insert(0, static_cast<std::size_t>(digits) - body.size(), '0');
    return negative ? "-" + body : body;
}

std::string boolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace engine::format
