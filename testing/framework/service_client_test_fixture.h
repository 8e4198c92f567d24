/*
 * Drives the real client against a local server from the test's own thread. SetUp points the
 * shared controller at the server's URLs and at injected clocks; a grant the client posts is then
 * checked on a server thread by checkGrant, and grantReply builds the token answer. Meanwhile the
 * test calls pumpUntil, which polls the client's exchanges until a condition holds. Console output
 * is captured throughout, so a test can also check what was logged.
 */
#pragma once

// Shared set-up of the service client's tests: one loopback HTTPS server with a test
// authority serves the token endpoint ("/pub/oauth2/v4/token") and the API hosts
// ("/pub/" and "/sheets/"); the token endpoint checks each grant as a real one would.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/base64.h"
#include "framework/core/util/generics_json_parser.h"
#include "framework/services/serviceclient/google_api_controller.h"
#include "testing/http_test_server.h"
#include "testing/test_certificate_authority.h"

namespace serviceclienttest {

using Server = testsupport::HttpTestServer;

// The client's clock and serverNow both start here, so the two sides agree on the time until a
// test moves serverNow.
inline constexpr std::int64_t kNow = 1'700'000'000;  // the injected universal time
inline constexpr const char* kEmail = "builder@tools.example";
inline constexpr const char* kScope = "https://scope.example/auth";
inline constexpr const char* kPassword = "bundle-password-of-this-test";

// Maps the URL alphabet to the standard one and restores the padding that JWT parts leave out:
// "-_8" becomes "+/8=" before decoding.
inline std::string fromBase64Url(std::string part) {
    for (char& c : part) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (part.size() % 4 != 0) part.push_back('=');
    // A part that cannot be decoded becomes a marker text, which fails the later comparison
    // instead of throwing.
    return GoogleAPIController::decodeBase64(part).value_or("<not base64>");
}

// Matches the name only at the start of the body or after "&", so "type" does not find
// "grant_type". In "a=1&b=x%2By+z" the field b is found at 3, its value starts at 6, and the
// result is "x+y z". A missing field gives an empty string.
inline std::string formField(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    std::size_t at = body.starts_with(key) ? 0 : body.find("&" + key);
    if (at == std::string::npos) return {};
    if (body[at] == '&') ++at;
    const std::size_t from = at + key.size();
    const std::size_t to = body.find('&', from);
    std::string raw = body.substr(from, to == std::string::npos ? std::string::npos : to - from);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '+')
            out.push_back(' ');
        else if (raw[i] == '%' && i + 2 < raw.size()) {
            // Reached only when two characters follow the "%"; a shorter tail is copied as it
            // stands. The loop's own step passes the second digit's successor after i skips both
            // digits.
            out.push_back(static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else
            out.push_back(raw[i]);
    }
    return out;
}

class ServiceClientTest : public ::testing::Test {
  protected:
    testsupport::TestCertificateAuthority authority;
    testsupport::TestKeyBundle bundle = testsupport::makeTestKeyBundle(kPassword);
    // Reads the authority's files while it is constructed, so it must stay declared after
    // authority.
    Server server{{authority.serverCertificateFile(), authority.serverKeyFile()}};
    // One instance serves all tests, so a field that a test changes must be set again in SetUp.
    GoogleAPIController& controller = GoogleAPIController::Instance();
    double clock = 0;
    // What the token endpoint answers after a grant passed its checks ({n}: grant number).
    std::function<Server::Response(int grant)> grantReply = [](int n) {
        // The number keeps tokens apart: the second grant gives "tok-2". A replacement reply
        // should keep the "tok-" prefix, since expectNoSecretLogged searches for it.
        return Server::Response{200,
                                R"({"access_token":"tok-)" + std::to_string(n) +
                                    R"(","token_type":"Bearer","expires_in":3600,"extra":1})",
                                {{"Content-Type", "application/json"}}};
    };
    // The token endpoint's idea of the universal time.
    std::int64_t serverNow = kNow;
    // Atomic because checkGrant counts on a server thread while the test reads. This one counts
    // grants that passed the checks, before grantReply runs.
    std::atomic<int> grants{0};
    std::atomic<int> refusedGrants{0};
    engine::ConsoleCapture console;

    void SetUp() override {
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // Without this, a token from an earlier test could still be held by the shared controller.
        controller.token.reset();
        controller.tokenExpiryTime = 0;
        controller.clientEmail = kEmail;
        controller.scope = kScope;
        controller.certBase64 = Base64::encode(bundle.pkcs12);
        controller.certPassword = kPassword;
        controller.googleGenericAPIHost = server.url("/pub/");
        controller.googleSheetAPIHost = server.url("/sheets");  // no "/": one is added
        controller.caBundle = authority.caCertificateFile();
        // The lambda reads this fixture's clock, so it may be called only while the fixture lives;
        // the next SetUp replaces it.
        controller.frameClock = [this] { return clock; };
        controller.utcSeconds = [] { return kNow; };
        // Only the token endpoint has a handler from the start. Other paths answer 404 until a
        // test sets them.
        server.setHandler("/pub/oauth2/v4/token",
                          [this](const Server::Request& r) { return checkGrant(r); });
    }

    void TearDown() override {
        // Replies still in flight belong to this test only.
        pumpUntil([] { return GoogleAPIRequest::exchangesInFlight() == 0; });
    }

    // The token endpoint's checks: form, signature under the bundle's key, claims, expiry.
    Server::Response checkGrant(const Server::Request& r) {
        // Each check returns at once, so "why" names the first one that failed.
        auto refuse = [this](const std::string& why) {
            ++refusedGrants;
            return Server::Response{400, R"({"error":"invalid_grant","why":")" + why + "\"}", {}};
        };
        // The header value is compared whole, so an added charset parameter would be refused too.
        if (r.method != "POST" || r.header("Content-Type") != "application/x-www-form-urlencoded")
            return refuse("form");
        if (formField(r.body, "grant_type") != "urn:ietf:params:oauth:grant-type:jwt-bearer")
            return refuse("grant_type");
        const std::string jwt = formField(r.body, "assertion");
        const auto dot1 = jwt.find('.');
        const auto dot2 = jwt.rfind('.');
        // The first and last dots must differ. "h.c.s" gives 1 and 3 and passes; with a single dot
        // both searches find the same place.
        if (dot1 == std::string::npos || dot1 == dot2) return refuse("shape");
        const std::string signature = fromBase64Url(jwt.substr(dot2 + 1));
        // The signature covers the header and claims in their encoded form, so the text up to the
        // last dot is verified before anything is decoded.
        if (!testsupport::verifyRs256(bundle.publicKeyPem, jwt.substr(0, dot2), signature))
            return refuse("signature");
        // Compared byte for byte, including the space after the brace: an equal JSON object in
        // another layout is refused.
        if (fromBase64Url(jwt.substr(0, dot1)) != R"({ "alg":"RS256","typ":"JWT"})")
            return refuse("header");
        const JsonValue claims =
            GenericsJSONParser::JsonDecode(fromBase64Url(jwt.substr(dot1 + 1, dot2 - dot1 - 1)));
        const JsonObject* c = claims.asObject();
        // Claims that are no object leave c null. The helpers then give "" and -1, which the
        // checks below refuse.
        auto text = [c](const char* name) {
            const JsonValue* v = c ? c->find(name) : nullptr;
            return v && v->asString() ? *v->asString() : std::string();
        };
        auto number = [c](const char* name) {
            const JsonValue* v = c ? c->find(name) : nullptr;
            return v ? static_cast<std::int64_t>(v->asNumber(-1)) : -1;
        };
        if (text("iss") != kEmail || text("scope") != kScope ||
            text("aud") != server.url("/pub/oauth2/v4/token"))
            return refuse("claims");
        // With serverNow at 1,700,000,000, an iat of the same value and an exp of 1,700,003,600
        // pass, as a span of exactly 3600 is allowed. Once serverNow reaches that exp, the grant
        // is refused.
        if (number("iat") > serverNow || number("exp") <= serverNow ||
            number("exp") - number("iat") > 3600)
            return refuse("expiry");
        return grantReply(++grants);
    }

    // Polls the client's exchanges like a frame loop, with a limit so a fault cannot hang.
    static bool pumpUntil(const std::function<bool()>& done) {
        // A steady clock keeps the 15 s limit independent of changes to the system time. The
        // condition is tested before the limit, so one that already holds returns true without
        // polling.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            GoogleAPIRequest::pollExchanges();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool pumpUntilIdle() {
        return pumpUntil([] { return GoogleAPIRequest::exchangesInFlight() == 0; });
    }

    bool consoleHas(const std::string& fragment) const {
        for (const auto& line : console.lines())
            if (line.text.find(fragment) != std::string::npos) return true;
        return false;
    }
    // No line may show a token, the password or the key bundle.
    void expectNoSecretLogged() const {
        for (const auto& line : console.lines()) {
            EXPECT_EQ(line.text.find("tok-"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find(kPassword), std::string::npos) << line.text;
            // The first 40 characters are enough to find the bundle even in a line that cuts it
            // short later.
            EXPECT_EQ(line.text.find(controller.certBase64.substr(0, 40)), std::string::npos);
        }
    }
};

}  // namespace serviceclienttest
