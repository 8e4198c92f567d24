/*
 * Reads numbers, booleans and vectors out of loosely written text, and remaps values between
 * ranges. An Input first reduces its source to an optional text view; the readers then parse that
 * view and fall back to a default when it is missing or does not read. Vectors are cut at commas
 * and their parts go back through parseFloat, so they follow the same number rules.
 */
#include "framework/core/util/math_extensions.h"

#include <cmath>
#include <vector>

#include "engine/core/format.h"
#include "framework/core/util/lenient_number.h"

// A boxed string is viewed in place, so the Value must outlive this Input; numbers and bools are
// written into owned_ instead.
MathExtensions::Input::Input(const engine::Value& value) {
    using Kind = engine::Value::Kind;
    switch (value.kind()) {
        case Kind::String:
            text_ = std::string_view(*value.tryGet<std::string>());
            return;
        case Kind::Bool:
            owned_ = engine::format::boolText(value.as<bool>());
            break;
        case Kind::Int:
            owned_ = std::to_string(value.as<int64_t>());
            break;
        case Kind::Double:
            owned_ = engine::format::general(value.as<double>());
            break;
        // Leaves text_ without a value, so the readers treat these kinds as a missing text.
        default:
            return;
    }
    // Taken once owned_ holds its final text, since assigning to the string afterwards could leave
    // the view stale.
    text_ = std::string_view(owned_);
}

namespace {

// Empty parts are kept: ",," gives three and an empty text gives one. The parts are views into the
// given text.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

// Length in UTF-16 code units: every byte that starts a sequence counts once, a four-byte
// sequence twice.
size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx and are skipped. For the two bytes C3 A9, C3
        // counts one and A9 adds nothing.
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

int MathExtensions::parseInt(const Input& raw, int defaultInt) {
    int32_t value = 0;
    return raw.text() && LenientNumber::tryParseInt32(*raw.text(), value) ? value : defaultInt;
}

int64_t MathExtensions::parseLong(const Input& raw, int64_t defaultLong) {
    int64_t value = 0;
    return raw.text() && LenientNumber::tryParseInt64(*raw.text(), value) ? value : defaultLong;
}

float MathExtensions::parseFloat(const Input& raw, float defaultFloat) {
    float value = 0;
    // Infinity passes this test and is returned as read.
    if (!raw.text() || !LenientNumber::tryParseFloat(*raw.text(), value) || std::isnan(value)) {
        return defaultFloat;
    }
    return value;
}

double MathExtensions::parseDouble(const Input& raw, double defaultDouble) {
    double value = 0;
    return raw.text() && LenientNumber::tryParseDouble(*raw.text(), value) ? value : defaultDouble;
}

// The default covers just a missing or empty text; other unrecognized texts give false even when
// the default is true. Spaces are not trimmed, so " yes" is false.
bool MathExtensions::parseBool(const Input& unknownType, bool defaultBool) {
    if (!unknownType.text() || unknownType.text()->empty()) return defaultBool;
    const std::string_view text = *unknownType.text();
    const char first = text.front();
    if (first == 'y' || first == 'Y' || first == '1') return true;
    return (first == 't' || first == 'T') && utf16Length(text) == 4;
}

engine::Vector2 MathExtensions::parseVector2(const Input& raw) {
    if (!raw.text() || raw.text()->empty()) return {};
    // The comma always separates here, so "1,000" becomes the vector (1, 0) and not a thousand.
    const auto parts = splitAtCommas(*raw.text());
    if (parts.size() != 2) return {};
    return {parseFloat(parts[0], 0.0f), parseFloat(parts[1], 0.0f)};
}

engine::Vector3 MathExtensions::parseVector3(const Input& raw) {
    if (!raw.text() || raw.text()->empty()) return {};
    const auto parts = splitAtCommas(*raw.text());
    if (parts.size() != 3) return {};
    return {parseFloat(parts[0], 0.0f), parseFloat(parts[1], 0.0f), parseFloat(parts[2], 0.0f)};
}

double MathExtensions::lerpDouble(double start, double end, double lerpValue) {
    return (end - start) * lerpValue + start;
}

float MathExtensions::Map(float value, float istart, float istop, float ostart, float ostop) {
    // Equal istart and istop divide by zero and give infinity or not-a-number. For 15 in 0 to 10
    // mapped onto 100 to 200, the result is 1.5 * 100 + 100 = 250.
    return ((value - istart) / (istop - istart)) * (ostop - ostart) + ostart;
}

engine::Vector3 MathExtensions::Map(const engine::Vector3& value, const engine::Vector3& istart,
                                    const engine::Vector3& istop, const engine::Vector3& ostart,
                                    const engine::Vector3& ostop) {
    return {Map(value.x, istart.x, istop.x, ostart.x, ostop.x),
            Map(value.y, istart.y, istop.y, ostart.y, ostop.y),
            Map(value.z, istart.z, istop.z, ostart.z, ostop.z)};
}
