#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/core/util/json_value.h"

// JSON reader and writer over plain values (see JsonValue). The reader is lenient where
// the localisation files and service replies need it: commas between members may be
// missing or doubled, a comma may stand before a closing bracket, keywords need no
// delimiter, and only the first value of the text is read. Containers nested deeper
// than kMaxDepth fail the read, so outside input cannot exhaust the stack.
class GenericsJSONParser {
  public:
    static constexpr int TOKEN_NONE = 0;
    static constexpr int TOKEN_CURLY_OPEN = 1;
    static constexpr int TOKEN_CURLY_CLOSE = 2;
    static constexpr int TOKEN_SQUARED_OPEN = 3;
    static constexpr int TOKEN_SQUARED_CLOSE = 4;
    static constexpr int TOKEN_COLON = 5;
    static constexpr int TOKEN_COMMA = 6;
    static constexpr int TOKEN_STRING = 7;
    static constexpr int TOKEN_NUMBER = 8;
    static constexpr int TOKEN_TRUE = 9;
    static constexpr int TOKEN_FALSE = 10;
    static constexpr int TOKEN_NULL = 11;
    // Initial capacity of the text builders of the string reader and of the writer.
    static constexpr int BUILDER_CAPACITY = 2000;
    static constexpr int kMaxDepth = 512;

    // The value of the text; null for a missing text or one that is not well formed.
    static JsonValue JsonDecode(std::optional<std::string_view> json);
    // The value read, with `success` false when the text is not well formed (true for a
    // missing text, which gives null). A failed read gives null, except at the top level
    // a number that does not read (0) and a string with a bad \u escape (the empty text).
    static JsonValue JsonDecode(std::optional<std::string_view> json, bool& success);

    // The text of the value: members and list items separated by "," and a line feed,
    // no other white space; texts escaped to printable ASCII. std::nullopt when the value
    // cannot be written (a number that is not finite has no JSON form).
    static std::optional<std::string> JsonEncode(const JsonValue& json);
};
