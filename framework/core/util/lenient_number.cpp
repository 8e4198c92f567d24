#include "framework/core/util/lenient_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "framework/core/util/string_extensions.h"

namespace {

// Significant digits kept for floating-point conversion; enough for correct rounding of
// any double once a sticky digit marks a non-zero remainder.
constexpr int kMaxDigits = 800;
// Exponent digits beyond this magnitude cannot change the outcome; the cap keeps the
// running sums far inside 64 bits.
constexpr int64_t kExponentCap = 1'000'000'000'000'000LL;

// The number as scanned: value = 0.d1 d2 ... dn x 10^scale, with leading zeros dropped.
struct ScannedNumber {
    bool negative = false;
    bool nonZero = false;
    bool sawDecimal = false;
    bool nonZeroTail = false;  // a non-zero digit past kMaxDigits
    int count = 0;             // digits stored, trailing zeros included
    int64_t scale = 0;
    char digits[kMaxDigits];

    // Digits without trailing zeros.
    int significant() const {
        int n = count;
        while (n > 0 && digits[n - 1] == '0') --n;
        return n;
    }
};

bool isWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The invariant currency sign, U+00A4, in UTF-8.
constexpr std::string_view kCurrency = "\xC2\xA4";

bool matchesAt(std::string_view s, size_t i, std::string_view what) {
    return s.size() - i >= what.size() && s.compare(i, what.size(), what) == 0;
}

// Scans the whole text; false when it is not a number under the lenient rules.
bool scan(std::string_view s, ScannedNumber& n) {
    enum : unsigned { Sign = 1, Parens = 2, Digits = 4, NonZero = 8, Decimal = 16, Currency = 32 };
    unsigned state = 0;
    bool currencyAllowed = true;
    size_t i = 0;
    auto at = [&](size_t k) { return k < s.size() ? s[k] : '\0'; };
    char ch = at(i);

    // Leading white space, sign, parenthesis and currency sign. White space is no longer
    // skipped once a sign stands without a currency sign ("- 5" does not read).
    for (;;) {
        if (!isWhite(ch) || ((state & Sign) && !(state & Currency))) {
            if (!(state & Sign) && (ch == '+' || ch == '-')) {
                state |= Sign;
                n.negative = ch == '-';
            } else if (ch == '(' && !(state & Sign)) {
                state |= Sign | Parens;
                n.negative = true;
            } else if (currencyAllowed && matchesAt(s, i, kCurrency)) {
                state |= Currency;
                currencyAllowed = false;
                i += kCurrency.size() - 1;
            } else {
                break;
            }
        }
        ch = at(++i);
    }

    // Digits, one decimal point, thousands separators in the integral part.
    for (;;) {
        if (isDigit(ch)) {
            state |= Digits;
            if (ch != '0' || (state & NonZero)) {
                if (n.count < kMaxDigits) {
                    n.digits[n.count++] = ch;
                } else if (ch != '0') {
                    n.nonZeroTail = true;
                }
                if (!(state & Decimal) && n.scale < kExponentCap) ++n.scale;
                state |= NonZero;
            } else if ((state & Decimal) && n.scale > -kExponentCap) {
                --n.scale;
            }
        } else if (ch == '.' && !(state & Decimal)) {
            state |= Decimal;
        } else if (ch == ',' && (state & Digits) && !(state & Decimal)) {
            // thousands separator: ignored
        } else {
            break;
        }
        ch = at(++i);
    }
    if (!(state & Digits)) return false;

    // Exponent; an "e" without digits after it is left for the trailing checks.
    if (ch == 'e' || ch == 'E') {
        const size_t mark = i;
        ch = at(++i);
        bool negativeExponent = false;
        if (ch == '+') {
            ch = at(++i);
        } else if (ch == '-') {
            negativeExponent = true;
            ch = at(++i);
        }
        if (isDigit(ch)) {
            int64_t exponent = 0;
            while (isDigit(ch)) {
                if (exponent < kExponentCap) exponent = exponent * 10 + (ch - '0');
                ch = at(++i);
            }
            n.scale += negativeExponent ? -exponent : exponent;
        } else {
            i = mark;
            ch = at(i);
        }
    }

    // Trailing white space, sign, closing parenthesis and currency sign.
    for (;;) {
        if (!isWhite(ch)) {
            if (!(state & Sign) && (ch == '+' || ch == '-')) {
                state |= Sign;
                n.negative = ch == '-';
            } else if (ch == ')' && (state & Parens)) {
                state &= ~Parens;
            } else if (currencyAllowed && matchesAt(s, i, kCurrency)) {
                currencyAllowed = false;
                i += kCurrency.size() - 1;
            } else {
                break;
            }
        }
        ch = at(++i);
    }
    if (state & Parens) return false;
    // Only NUL characters may remain.
    for (; i < s.size(); ++i) {
        if (s[i] != '\0') return false;
    }
    n.nonZero = (state & NonZero) != 0;
    n.sawDecimal = (state & Decimal) != 0;
    if (!n.nonZero) n.scale = 0;
    return true;
}

template <class Int>
bool toInteger(const ScannedNumber& n, Int& out) {
    using Unsigned = std::make_unsigned_t<Int>;
    if (!n.nonZero) {
        out = 0;
        return true;
    }
    const int digits = n.significant();
    // A fraction must be all zeros; the integral part must fit.
    if (n.nonZeroTail || n.scale < digits || n.scale > std::numeric_limits<Int>::digits10 + 1) {
        return false;
    }
    const Unsigned limit = n.negative ? Unsigned(std::numeric_limits<Int>::max()) + 1u
                                      : Unsigned(std::numeric_limits<Int>::max());
    Unsigned value = 0;
    for (int64_t k = 0; k < n.scale; ++k) {
        const unsigned d = k < digits ? unsigned(n.digits[k] - '0') : 0u;
        if (value > (limit - d) / 10u) return false;
        value = value * 10u + d;
    }
    out = n.negative ? Int(Unsigned(0) - value) : Int(value);
    return true;
}

template <class Float>
Float toFloating(const ScannedNumber& n) {
    const Float sign = n.negative ? Float(-1) : Float(1);
    if (!n.nonZero) return sign * Float(0);
    // value lies in [10^(scale-1), 10^scale): far outside either range needs no conversion.
    if (n.scale > 400) return sign * std::numeric_limits<Float>::infinity();
    if (n.scale < -400) return sign * Float(0);

    char buffer[kMaxDigits + 32];
    const int digits = n.significant();
    int length = 0;
    for (int k = 0; k < digits; ++k) buffer[length++] = n.digits[k];
    if (n.nonZeroTail) buffer[length++] = '1';  // sticky digit for correct rounding
    // The digits read as an integer, times 10 to the power of the exponent.
    const int64_t exponent = n.scale - length;
    buffer[length++] = 'e';
    auto written = std::to_chars(buffer + length, buffer + sizeof buffer, exponent);
    Float value{};
    auto result = std::from_chars(buffer, written.ptr, value);
    if (result.ec == std::errc::result_out_of_range) {
        value = n.scale > 0 ? std::numeric_limits<Float>::infinity() : Float(0);
    }
    return sign * value;
}

// The invariant texts of not-a-number and the infinities, with surrounding white space.
template <class Float>
bool parseSymbol(std::string_view s, Float& out) {
    while (!s.empty() && isWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back())) s.remove_suffix(1);
    constexpr Float inf = std::numeric_limits<Float>::infinity();
    constexpr Float nan = std::numeric_limits<Float>::quiet_NaN();
    const auto is = [s](std::string_view word) {
        return StringExtensions::EqualsIgnoreCase(s, word);
    };
    if (is("Infinity") || is("+Infinity")) {
        out = inf;
    } else if (is("-Infinity")) {
        out = -inf;
    } else if (is("NaN") || is("+NaN") || is("-NaN")) {
        out = nan;
    } else {
        return false;
    }
    return true;
}

template <class Float>
bool parseFloating(std::string_view text, Float& out) {
    ScannedNumber n;
    if (scan(text, n)) {
        out = toFloating<Float>(n);
        return true;
    }
    return parseSymbol(text, out);
}

}  // namespace

bool LenientNumber::tryParseInt32(std::string_view text, int32_t& out) {
    ScannedNumber n;
    return scan(text, n) && toInteger(n, out);
}

bool LenientNumber::tryParseInt64(std::string_view text, int64_t& out) {
    ScannedNumber n;
    return scan(text, n) && toInteger(n, out);
}

bool LenientNumber::tryParseFloat(std::string_view text, float& out) {
    return parseFloating(text, out);
}

bool LenientNumber::tryParseDouble(std::string_view text, double& out) {
    return parseFloating(text, out);
}
