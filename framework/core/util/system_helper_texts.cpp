/*
 * Converts between texts and engine values, and clears the children of a transform. Curves are
 * written as comma-separated keyframes in braces, and animationCurveFromString takes that form
 * apart again, handing each piece to keyframeFromString. Missing or very short input gives empty
 * or default values instead of an error.
 */
#include "framework/core/util/system_helper_texts.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/math_extensions.h"
#include "framework/core/util/string_extensions.h"

void SystemHelperTexts::setItemsFromLinesOfText(std::vector<std::string>& theList,
                                                std::string_view raw) {
    theList.clear();
    for (;;) {
        const size_t end = raw.find('\n');
        const std::string_view line = raw.substr(0, end);
        // Empty lines are dropped, so "A", an empty line and "b" give the two items "a" and "b".
        // The old content of the list is gone in any case.
        if (!line.empty()) {
            theList.push_back(StringExtensions::ToLowerInvariant(line));
        }
        // This exit is needed before the prefix is removed: npos + 1 wraps to 0, so the last line
        // would be read forever.
        if (end == std::string_view::npos) break;
        raw.remove_prefix(end + 1);
    }
}

bool SystemHelperTexts::stringsMatch(std::optional<std::string_view> a,
                                     std::optional<std::string_view> b) {
    // Two missing texts match each other, but a missing text does not match an empty one.
    if (!a || !b) return !a && !b;
    return StringExtensions::EqualsIgnoreCase(*a, *b);
}

std::string SystemHelperTexts::timeToSimpleString(engine::TimeSpan interval) {
    // Zero and negative intervals share this text, so no minus sign reaches the padded parts.
    if (interval.totalSeconds() <= 0) return "00:00:00";
    return engine::format::integerPadded(interval.hours(), 2) + ":" +
           engine::format::integerPadded(interval.minutes(), 2) + ":" +
           engine::format::integerPadded(interval.seconds(), 2);
}

// The order is time, value, in tangent, out tangent, the same order in which keyframeFromString
// reads them. Time 0 and value 1 with flat tangents give {0.0000,1.0000,0.0000,0.0000}; digits
// past the fourth decimal are lost in a round trip.
std::string SystemHelperTexts::keyframeToString(const engine::Keyframe& keyframe) {
    return "{" + engine::format::fixed(keyframe.time, 4) + "," +
           engine::format::fixed(keyframe.value, 4) + "," +
           engine::format::fixed(keyframe.inTangent, 4) + "," +
           engine::format::fixed(keyframe.outTangent, 4) + "}";
}

std::string SystemHelperTexts::animationCurveToString(const engine::AnimationCurve& curve) {
    std::string out;
    for (const engine::Keyframe& key : curve.keys()) {
        if (!out.empty()) out.push_back(',');
        out += keyframeToString(key);
    }
    return out;
}

engine::AnimationCurve SystemHelperTexts::animationCurveFromString(
    std::optional<std::string_view> raw) {
    ZDebug::LogGreen("animationCurveFromString " + std::string(raw.value_or("")));
    engine::AnimationCurve curve;
    // Two characters or fewer, such as "{}", cannot hold a keyframe and give a curve without keys.
    if (!raw || raw->size() <= 2) return curve;
    // "},{" becomes "}:{", then the text is cut at every ":".
    std::string text(*raw);
    // Only commas between two braces are replaced, since those inside a keyframe separate its
    // fields. "{0,0,0,0},{1,1,0,0}" becomes "{0,0,0,0}:{1,1,0,0}" and yields two keys.
    for (size_t at = text.find("},{"); at != std::string::npos; at = text.find("},{", at + 3)) {
        text[at + 1] = ':';
    }
    std::string_view rest = text;
    for (;;) {
        const size_t cut = rest.find(':');
        curve.addKey(keyframeFromString(rest.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return curve;
}

engine::Keyframe SystemHelperTexts::keyframeFromString(std::optional<std::string_view> raw) {
    ZDebug::LogBlue("keyframeFromString " + std::string(raw.value_or("")));
    if (!raw || raw->size() <= 2) return {};
    std::vector<std::string_view> parts;
    for (std::string_view rest = *raw;;) {
        const size_t comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Too few fields give a default keyframe, and animationCurveFromString still adds that as a
    // key.
    if (parts.size() < 4) return {};
    // The braces are removed by position, without a look at the character: "{0.5" becomes "0.5"
    // and "0}" becomes "0". The empty check matters because substr(1) on an empty view would
    // throw.
    auto withoutFirst = [](std::string_view s) { return s.empty() ? s : s.substr(1); };
    auto withoutLast = [](std::string_view s) { return s.empty() ? s : s.substr(0, s.size() - 1); };
    return engine::Keyframe(MathExtensions::parseFloat(withoutFirst(parts[0]), 0.0f),
                            MathExtensions::parseFloat(parts[1], 0.0f),
                            MathExtensions::parseFloat(parts[2], 0.0f),
                            MathExtensions::parseFloat(withoutLast(parts[3]), 0.0f));
}

void SystemHelperTexts::destroyChildren(engine::Transform& transform, bool immediate) {
    // The children are collected first, because destroying one at once could change the
    // transform's list while it is being walked.
    std::vector<engine::GameObject*> children;
    for (engine::Transform* child : transform.children()) children.push_back(child->gameObject());
    // Outside play mode the children are destroyed at once, whatever the caller passed.
    const bool now = immediate || !engine::Application::isPlaying();
    for (engine::GameObject* child : children) {
        if (now) {
            engine::destroyImmediate(child);
        } else {
            engine::destroy(child);
        }
    }
}
