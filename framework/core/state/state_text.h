#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/clock.h"
#include "engine/core/format.h"

// The text under which a value is kept in the player's state: numbers in the invariant
// culture, booleans "True"/"False", dates in the invariant general form, none as the
// empty text.
class StateText {
  public:
    template <class T>
    static std::string of(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return engine::format::boolText(value);
        } else if constexpr (std::is_same_v<T, std::nullptr_t> ||
                             std::is_same_v<T, std::nullopt_t>) {
            return {};
        } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
            return value ? std::string(value) : std::string();
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (std::is_same_v<T, float>) {
            return engine::format::generalFloat(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return engine::format::general(static_cast<double>(value));
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(value);
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_same_v<T, engine::DateTime>) {
            return value.toString();
        } else {
            return value ? of(*value) : std::string();  // an optional or a pointer
        }
    }
};
