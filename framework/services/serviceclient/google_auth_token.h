#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The access token of a grant, read from the token endpoint's JSON reply. Reply fields
// with other names are ignored; missing fields stay empty or 0.
struct GoogleAuthToken {
    std::string access_token;
    std::string token_type;
    std::int32_t expires_in = 0;  // seconds of validity

    static GoogleAuthToken CreateFromJSON(std::string_view jsonString);
};
