#pragma once

#include <string>
#include <string_view>

#include "framework/core/util/string_extensions.h"

// Panel names compare in lower case (ASCII, never the locale).
inline std::string panelKeyOf(std::string_view name) {
    return StringExtensions::ToLowerInvariant(name);
}
