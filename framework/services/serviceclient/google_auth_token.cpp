/*
 * Builds a token from a JSON reply by copying the fields whose JSON type fits, so a reply that is
 * not an object, or a field of the wrong type, leaves the defaults in place.
 */
#include "framework/services/serviceclient/google_auth_token.h"

#include <cmath>
#include <limits>

#include "framework/core/util/generics_json_parser.h"

GoogleAuthToken GoogleAuthToken::CreateFromJSON(std::string_view jsonString) {
    GoogleAuthToken token;
    const JsonValue reply = GenericsJSONParser::JsonDecode(jsonString);
    const JsonObject* object = reply.asObject();
    if (!object) return token;
    if (const JsonValue* v = object->find("access_token"); v && v->asString())
        token.access_token = *v->asString();
    if (const JsonValue* v = object->find("token_type"); v && v->asString())
        token.token_type = *v->asString();
    if (const JsonValue* v = object->find("expires_in"); v && v->isNumber()) {
        // Out-of-range or fractional lifetimes are clamped and truncated, never undefined.
        const double seconds = v->asNumber();
        // NaN fails both range comparisons below and would reach the cast, which is undefined for
        // it. Infinities are skipped as well, so expires_in stays 0.
        if (std::isfinite(seconds)) {
            constexpr double lo = std::numeric_limits<std::int32_t>::min();
            constexpr double hi = std::numeric_limits<std::int32_t>::max();
            // 3599.9 becomes 3599 and 1e12 becomes 2147483647.
            token.expires_in = static_cast<std::int32_t>(seconds < lo   ? lo
                                                         : seconds > hi ? hi
                                                                        : std::trunc(seconds));
        }
    }
    return token;
}
