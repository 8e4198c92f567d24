#pragma once

#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
class Base64 {
  public:
    static std::string encode(std::string_view bytes);
};
