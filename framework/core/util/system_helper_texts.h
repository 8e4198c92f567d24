#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/format.h"
#include "engine/math/animation_curve.h"

namespace engine {
class Transform;
}

// Text forms of lists, animation curves and durations, and the removal of an object's
// children: the text half of the system helper (its file half is SystemHelper).
class SystemHelperTexts {
  public:
    // "[" + each item's text in double quotes, separated by "," + "]"; "[]" when empty.
    template <class T>
    static std::string listToString(const std::vector<T>& theList) {
        std::string out = "[";
        for (std::size_t i = 0; i < theList.size(); ++i) {
            if (i > 0) out.push_back(',');
            out.push_back('"');
            out += itemText(theList[i]);
            out.push_back('"');
        }
        out.push_back(']');
        return out;
    }
    // The items' texts joined by the separator.
    template <class T>
    static std::string listToString(const std::vector<T>& theList, std::string_view separator) {
        std::string out;
        for (std::size_t i = 0; i < theList.size(); ++i) {
            if (i > 0) out += separator;
            out += itemText(theList[i]);
        }
        return out;
    }
    // listToString in the console's white colour markup.
    template <class T>
    static std::string logList(const std::vector<T>& theList) {
        return "<color=white>" + listToString(theList) + "</color>";
    }
    // Every item followed by a line feed.
    template <class T>
    static std::string itemsAsText(const std::vector<T>& theList) {
        std::string out;
        for (const T& item : theList) {
            out += itemText(item);
            out.push_back('\n');
        }
        return out;
    }

    // Empties the list, then appends every non-empty line of the text (split at line
    // feeds), lower-cased.
    static void setItemsFromLinesOfText(std::vector<std::string>& theList, std::string_view raw);
    // Equality ignoring ASCII letter case; two missing texts match, a missing one and a
    // text do not.
    static bool stringsMatch(std::optional<std::string_view> a, std::optional<std::string_view> b);
    // "hh:mm:ss" of the duration's hours, minutes and seconds parts (whole days are not
    // shown); "00:00:00" for a duration of 0 seconds or less.
    static std::string timeToSimpleString(engine::TimeSpan interval);

    // Keys as "{time,value,in,out}" with four decimals each, separated by ",".
    static std::string animationCurveToString(const engine::AnimationCurve& curve);
    static std::string keyframeToString(const engine::Keyframe& keyframe);
    // The curve written by animationCurveToString; an empty curve for a missing text or
    // one of two characters or fewer.
    static engine::AnimationCurve animationCurveFromString(std::optional<std::string_view> raw);
    // One key; all fields 0 for a missing or short text or one of fewer than four parts.
    static engine::Keyframe keyframeFromString(std::optional<std::string_view> raw);

    // Destroys every child object of the transform (listed first): at once when
    // `immediate` is set or the application is not playing, else at the end of the frame.
    static void destroyChildren(engine::Transform& transform, bool immediate);

  private:
    template <class T>
    static std::string itemText(const T& item) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(item));
        } else if constexpr (std::is_same_v<T, bool>) {
            return engine::format::boolText(item);
        } else if constexpr (std::is_same_v<T, float>) {
            return engine::format::generalFloat(item);
        } else if constexpr (std::is_floating_point_v<T>) {
            return engine::format::general(static_cast<double>(item));
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(item);
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<std::underlying_type_t<T>>(item));
        } else {
            return item.toString();
        }
    }
};
