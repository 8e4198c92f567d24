/*
 * Signs a service account in and sends requests with the access token it gets. A request entering
 * makeRequest goes straight out while the token is valid; otherwise it rides behind a grant, for
 * which authenticate signs a JSON Web Token and posts it. The reply stores the token and its
 * expiry, then runs the waiting function and sends the waiting request. This state lives in one
 * instance without locks, and the settings must be filled before the first request. The static
 * helpers handle Base64, host settings and path patterns and keep no state.
 */
#include "framework/services/serviceclient/google_api_controller.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/core/console.h"
#include "engine/core/time.h"
#include "framework/core/log/zdebug.h"

namespace {

// Bytes that held key material are wiped before they are freed.
struct SecretText {
    std::string bytes;
    // OPENSSL_cleanse is used because a compiler may drop a plain overwrite of memory that is
    // about to be freed.
    ~SecretText() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

// Reports the earliest queued OpenSSL error and clears the rest, so that an old error is not
// blamed on a later call. With an empty queue the caller's words stand alone.
std::string openSslMessage(const char* what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return std::string(what) + ": " + buffer;
}

void appendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    // Unsigned, because a negative char would pass the c < 0x20 test and UTF-8 bytes would be
    // escaped as control characters.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    // Six characters and the terminator fit.
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

}  // namespace

// Two clocks serve two purposes: expiry is kept on the engine's time since start, while the claims
// need seconds since 1970. Both can be replaced.
GoogleAPIController::GoogleAPIController()
    : frameClock([] { return engine::Time::realtimeSinceStartupAsDouble(); }), utcSeconds([] {
          return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
      }) {}

GoogleAPIController& GoogleAPIController::Instance() {
    // Made on the first call and kept until exit, so the handlers that capture its address can
    // still use it when a reply arrives.
    static GoogleAPIController instance;
    return instance;
}

double GoogleAPIController::now() const {
    // Calling an empty std::function would throw, so a cleared clock reads as 0.
    return frameClock ? frameClock() : 0.0;
}

bool GoogleAPIController::ready() const {
    // The margin is already taken off tokenExpiryTime. A token of 3600 s granted at time 100
    // counts as ready until 3400, which is 300 s before it runs out at 3700.
    return token && !token->access_token.empty() && tokenExpiryTime > now();
}

// Runs the function at once when a token can be used, otherwise after the grant succeeds. If the
// grant fails, the function is not called.
void GoogleAPIController::whenReady(std::function<void()> readyCall) {
    // The counter matters inside a grant's own callbacks: a token living 200 s never makes ready()
    // true, and without this test each callback would ask for yet another grant.
    if (ready() || freshGrant_ > 0) {
        if (readyCall) readyCall();
        return;
    }
    authenticate(nullptr, std::move(readyCall));
}

// A null request is ignored. Each request that finds no usable token starts a grant of its own;
// there is no shared queue.
void GoogleAPIController::makeRequest(Ptr request) {
    if (!request) return;
    if (!ready() && freshGrant_ == 0) {
        authenticate(std::move(request), nullptr);
        return;
    }
    sendAuthorised(request);
}

void GoogleAPIController::sendAuthorised(const Ptr& request) {
    // The lines below dereference the token, and the function run just before a follow-up could
    // have reset it.
    if (!token) return;
    // Set on every send, because a request repeated after a renewal needs the new token.
    request->setHeader("Authorization", token->token_type + " " + token->access_token);
    request->caBundle = caBundle;
    // A token the server no longer takes (401) is dropped and the request rides behind one
    // new grant; a second refusal reaches the callback.
    if (!request->onUnauthorised) {
        // The flag lives in the handler, and the check above keeps that handler in place on the
        // resend. A fresh handler would start with renewed false and could renew without end.
        request->onUnauthorised = [this, renewed = false](const Ptr& self) mutable {
            if (renewed) return false;
            renewed = true;
            engine::Console::warning(
                "[GoogleAPIController] The access token was refused; asking for a new one");
            // Dropped before the new grant is asked for, so that other callers stop using the
            // refused token as well.
            token.reset();
            tokenExpiryTime = 0;
            authenticate(self, nullptr);
            return true;
        };
    }
    GoogleAPIRequest::makeRequest(request, nullptr);
}

// Empty when the host setting is refused, so callers can test the answer instead of posting to a
// bare path.
std::string GoogleAPIController::tokenEndpoint() const {
    const std::string host = baseAddress(googleGenericAPIHost);
    return host.empty() ? std::string() : host + authURI;
}

// Builds the signed assertion, posts it and leaves the rest to the reply handler. The call returns
// before any token is there; whatever depends on one belongs in followupRequest or doneCallback.
void GoogleAPIController::authenticate(Ptr followupRequest, std::function<void()> doneCallback) {
    std::string whyNot;
    const std::string host = baseAddress(googleGenericAPIHost, &whyNot);
    if (host.empty()) {
        engine::Console::error("[GoogleAPIController] Error authenticating: publisher API host " +
                               whyNot);
        return;
    }
    // Read once for both claims, so they lie exactly 3600 s apart: an iat of 1000 gives an exp of
    // 4600.
    const std::int64_t iat = utcSeconds ? utcSeconds() : 0;
    const Claims claims{{"iss", clientEmail},
                        {"scope", scope},
                        {"aud", host + authURI},
                        {"exp", iat + 3600},
                        {"iat", iat}};
    const std::string assertion = createJWT(claims);

    auto grant = GoogleAPIRequest::create(host + authURI, [this, done = std::move(doneCallback)](
                                                              const std::string& data, bool success,
                                                              Ptr followup) {
        ZDebug::Log("[GoogleAPIController] Got auth req back");
        if (!success) {
            engine::Console::error("[GoogleAPIController] Error authenticating: " + data);
            return;
        }
        GoogleAuthToken granted = GoogleAuthToken::CreateFromJSON(data);
        // A reply can succeed as an exchange and still carry no token. Storing it would replace a
        // token that may still work.
        if (granted.access_token.empty()) {
            engine::Console::error(
                "[GoogleAPIController] Error authenticating: the reply holds no access token");
            return;
        }
        // At 300 s or less the expiry computed below is not later than now, so ready() stays false
        // for this token.
        if (granted.expires_in <= kRenewalMarginSeconds)
            engine::Console::warning(
                "[GoogleAPIController] The token lives " + std::to_string(granted.expires_in) +
                " s, within the renewal margin: it serves only the requests that waited for it");
        token = std::move(granted);
        // Reads expires_in from the stored token, since granted has just been moved from.
        tokenExpiryTime = now() + token->expires_in - kRenewalMarginSeconds;
        // Raised only around the two calls below, after the token is stored, because both rely on
        // it. It is a count and not a flag, so a grant answered within another's callbacks would
        // not end the outer one's exemption early.
        ++freshGrant_;
        if (done) done();
        if (followup) sendAuthorised(followup);
        --freshGrant_;
    });
    grant->method = engine::HttpMethod::Post;
    grant->isGrant = true;
    grant->caBundle = caBundle;
    grant->headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The JWT bearer grant: the signed assertion is itself the credential, so no Authorization
    // header is set.
    grant->postFields = {{"grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer"},
                         {"assertion", assertion}};
    ZDebug::Log("[GoogleAPIController] Sending auth req");
    // The waiting request travels with the grant and comes back as the handler's third argument.
    grant->send(std::move(followupRequest));
}

// Joins header, claims and signature with dots, each in base64url. Claims keep the order of the
// vector; text is quoted and escaped, numbers are written bare, as in {"iss":"a","iat":1000}.
std::string GoogleAPIController::createJWT(const Claims& data) {
    static constexpr std::string_view header = R"({ "alg":"RS256","typ":"JWT"})";
    std::string claims = "{";
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) claims.push_back(',');
        appendJsonString(claims, data[i].first);
        claims.push_back(':');
        if (const auto* text = std::get_if<std::string>(&data[i].second))
            appendJsonString(claims, *text);
        else
            claims += std::to_string(std::get<std::int64_t>(data[i].second));
    }
    claims.push_back('}');
    // The signature covers this exact text, dot included, so the result has to begin with the same
    // bytes and must not be encoded anew.
    const std::string signingInput = encodeBase64(header) + "." + encodeBase64(claims);
    return signingInput + "." + RsaSign(signingInput);
}

// Gives the RS256 signature in base64url, or an empty string after logging the reason. The key
// bundle is decoded and opened anew on each call, so a changed setting takes effect at the next
// signature.
std::string GoogleAPIController::RsaSign(std::string_view text) {
    auto fail = [](const std::string& message) {
        engine::Console::error("[GoogleAPIController] " + message);
        return std::string();
    };
    std::optional<std::string> decoded = decodeBase64(certBase64);
    if (!decoded) return fail("The key bundle setting is not valid Base64");
    // Moved into the wiping holder straight away, so that every return below clears it.
    SecretText bundle{std::move(*decoded)};

    // d2i_PKCS12 advances the pointer it is given, so it gets this separate one.
    const auto* bytes = reinterpret_cast<const unsigned char*>(bundle.bytes.data());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        d2i_PKCS12(nullptr, &bytes, static_cast<long>(bundle.bytes.size())), &PKCS12_free);
    if (!p12) return fail(openSslMessage("The key bundle cannot be read"));
    EVP_PKEY* rawKey = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const int opened = PKCS12_parse(p12.get(), certPassword.c_str(), &rawKey, &cert, &chain);
    // PKCS12_parse hands over the certificate and the chain, which signing does not need. Both
    // free functions accept null, so they can run before the result is checked.
    X509_free(cert);
    sk_X509_pop_free(chain, X509_free);
    // Takes ownership before the check, so a key is released on the failing path too.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(rawKey, &EVP_PKEY_free);
    if (opened != 1 || !key)
        return fail(openSslMessage("The key bundle cannot be opened with the password"));
    // The token header promises RS256, which another kind of key could not fulfil.
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return fail("The key bundle holds no RSA private key");

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::size_t length = 0;
    const auto* input = reinterpret_cast<const unsigned char*>(text.data());
    // A null output buffer makes EVP_DigestSign report only the largest size the signature may
    // have.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, input, text.size()) != 1)
        return fail(openSslMessage("Signing failed"));
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       input, text.size()) != 1)
        return fail(openSslMessage("Signing failed"));
    // The second call stores the real length, which may be below the size first reported.
    signature.resize(length);
    return encodeBase64(signature);
}

// Collects bits and emits a symbol for each six. The single byte "M" (01001101) gives 010011 = T,
// and the remaining 01 is filled up to 010000 = Q, so the result is "TQ".
std::string GoogleAPIController::encodeBase64(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Old bits run off the top of the unsigned buffer, which is well defined; only the lowest
        // ones, counted by bits, are read.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(buffer >> bits) & 63]);
        }
    }
    if (bits > 0) out.push_back(alphabet[(buffer << (6 - bits)) & 63]);
    return out;
}

// Reads the standard alphabet with + and /, not the - and _ that encodeBase64 writes, so the two
// are not a matching pair.
std::optional<std::string> GoogleAPIController::decodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (char c : text) {
        // Lets a key bundle be pasted with its line breaks.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=') {
            ++padding;
            continue;
        } else
            return std::nullopt;
        if (padding > 0) return std::nullopt;  // data after padding
        ++symbols;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // One symbol left over holds only 6 bits and cannot form a byte. Padding may be absent, but
    // where present it must complete a group of four: "TQ" and "TQ==" both give "M", while "TQ="
    // is refused.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0))
        return std::nullopt;
    return out;
}

// On success whyNot is left untouched, so the empty answer is the sign of refusal, not the text of
// the reason.
std::string GoogleAPIController::baseAddress(std::string_view host, std::string* whyNot) {
    auto refuse = [whyNot](const char* reason) {
        if (whyNot) *whyNot = reason;
        return std::string();
    };
    while (!host.empty() && (host.front() == ' ' || host.front() == '\t')) host.remove_prefix(1);
    while (!host.empty() && (host.back() == ' ' || host.back() == '\t' || host.back() == '\r' ||
                             host.back() == '\n'))
        host.remove_suffix(1);
    if (host.empty()) return refuse("is not set");
    std::string address(host);
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) {
        address = "https://" + address;
    } else {
        std::string name = address.substr(0, scheme);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (name != "https") return refuse("must be an https address");
        address = "https" + address.substr(scheme);
    }
    if (address.size() <= 8) return refuse("names no host");
    // Paths are appended to this address, and after a query or fragment mark they would no longer
    // be part of the path.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '?' || c == '#')
            return refuse("holds a blank, a control character, a query or a fragment");
    if (address.back() != '/') address.push_back('/');
    return address;
}

// Works byte by byte: "a b/c" becomes "a%20b%2Fc", and a UTF-8 character gives one escape for each
// of its bytes. The slash is encoded too, so an argument stays within one path segment.
std::string GoogleAPIController::escapeDataString(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Written as plain ranges so that the result does not depend on the locale, as isalnum
        // would.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Replaces {0} to {9} by the escaped arguments. With the arguments "p" and "7", "edits/{1}:commit"
// becomes "edits/7:commit". A placeholder without an argument vanishes from the result.
std::string GoogleAPIController::fillPath(std::string_view pattern,
                                          const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The length test comes before the look-ahead to keep it inside the pattern. Braces around
        // anything but one digit are copied as they stand.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            // "." and ".." would be taken as path steps, so they are encoded too.
            if (index < args.size())
                out += args[index] == "."    ? "%2E"
                       : args[index] == ".." ? "%2E%2E"
                                             : escapeDataString(args[index]);
            // Skips the digit and the closing brace; the loop's own step moves past the last of
            // the three characters.
            i += 2;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}
