/*
 * Compares the start or end of one text with another, byte by byte, and answers false when either
 * is missing.
 */
#include "framework/core/util/string_extensions.h"

bool StringExtensions::StartsWithFast(std::optional<std::string_view> source,
                                      std::optional<std::string_view> value) {
    // substr stops at the end of source, so a shorter source simply compares unequal.
    return source && value && source->substr(0, value->size()) == *value;
}

bool StringExtensions::EndsWithFast(std::optional<std::string_view> source,
                                    std::optional<std::string_view> value) {
    // The length test comes first because the unsigned subtraction below would wrap around for a
    // shorter source.
    return source && value && source->size() >= value->size() &&
           source->substr(source->size() - value->size()) == *value;
}
