// Outside input for the text readers: the JSON reader (localisation files, service
// replies), the expression evaluator (configuration scripts, remote settings) and the
// lenient number readers. Besides staying free of crashes, hangs and sanitizer reports,
// the readers must agree with themselves: a value written and read back writes the same
// text again, and the number readers of different widths agree where their ranges meet.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/util/generics_json_parser.h"
#include "framework/core/util/lenient_number.h"
#include "framework/core/util/logic_evaluator.h"
#include "framework/core/util/math_extensions.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Well-formed UTF-8: no stray or overlong sequences, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int length = c < 0x80                ? 1
                           : c >= 0xC2 && c < 0xE0 ? 2
                           : c >= 0xE0 && c < 0xF0 ? 3
                           : c >= 0xF0 && c < 0xF5 ? 4
                                                   : 0;
        if (length == 0 || i + length > s.size()) return false;
        uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Writes what the text reads as; std::nullopt when it does not read or cannot be written.
std::optional<std::string> readAndWrite(std::string_view text) {
    bool success = false;
    const JsonValue value = GenericsJSONParser::JsonDecode(text, success);
    if (!success) return std::nullopt;
    return GenericsJSONParser::JsonEncode(value);  // an infinity has no JSON form
}

void fuzzJson(std::string_view text) {
    const auto first = readAndWrite(text);
    if (!first) return;
    // Written text always reads again and writes the same text. Malformed UTF-8 in the
    // input is written as U+FFFD, which may merge two member names once: then the
    // second writing is the fixed point.
    const auto second = readAndWrite(*first);
    check(second.has_value());
    if (isUtf8(text)) {
        check(second == first);
    } else {
        check(readAndWrite(*second) == second);
    }
}

void fuzzExpression(std::string_view text) {
    LogicEvaluator evaluator;
    const int value = evaluator.evaluateString(
        text, [](const std::string& name) { return static_cast<int>(name.size()) - 3; });
    // The same text gives the same value on a second evaluation.
    check(evaluator.evaluateString(text, [](const std::string& name) {
        return static_cast<int>(name.size()) - 3;
    }) == value);
}

void fuzzNumbers(std::string_view text) {
    int32_t i32 = 0;
    int64_t i64 = 0;
    const bool ok32 = LenientNumber::tryParseInt32(text, i32);
    const bool ok64 = LenientNumber::tryParseInt64(text, i64);
    if (ok32) check(ok64 && i64 == i32);
    if (ok64 && i64 >= INT32_MIN && i64 <= INT32_MAX) check(ok32);
    double d = 0;
    float f = 0;
    const bool okDouble = LenientNumber::tryParseDouble(text, d);
    const bool okFloat = LenientNumber::tryParseFloat(text, f);
    check(okDouble == okFloat);
    if (ok64) check(okDouble && d == static_cast<double>(i64));
    if (okDouble && std::isnan(d)) check(std::isnan(f));
    const std::string owned(text);
    (void)MathExtensions::parseBool(owned, false);
    (void)MathExtensions::parseVector3(owned);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzJson(text);
    fuzzExpression(text);
    fuzzNumbers(text);
    return 0;
}
