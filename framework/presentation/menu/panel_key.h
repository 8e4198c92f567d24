#pragma once

#include <string>
#include <string_view>

// Panel names compare in lower case (ASCII, never the locale).
inline std::string panelKeyOf(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}
