/*
 * Checks the HTTPS mode of HttpTestServer by sending it real DELETE requests over loopback. Each
 * fetch sends one request, polls until it is done and returns it, so that the client's result can
 * be compared with what the server recorded. All fetches go to the same server, so its request
 * count carries over from the accepted client to the refused ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/web_request.h"
#include "testing/http_test_server.h"
#include "testing/test_certificate_authority.h"

using engine::WebRequest;
using testsupport::HttpTestServer;
using testsupport::TestCertificateAuthority;
using namespace std::chrono_literals;

namespace {

// Tests isDone before the clock, so a finished request counts as done even past the 10 s limit;
// false means it was still running then.
bool waitDone(const WebRequest& request) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!request.isDone()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

WebRequest fetch(const std::string& url, const std::string& caBundle) {
    WebRequest request = WebRequest::del(url, "{}", "application/json");
    // An empty path leaves the request's default trust in place, which the last round of the
    // test's loop relies on.
    if (!caBundle.empty()) request.setCaBundle(caBundle);
    request.send();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a WebRequest.
    EXPECT_TRUE(waitDone(request));
    return request;
}

}  // namespace

// TLS verification is real: only a client that trusts the server's authority gets an answer.
TEST(HttpsTestServer, AnswersAClientThatTrustsItsAuthorityAndIsRefusedByOthers) {
    TestCertificateAuthority authority;
    TestCertificateAuthority stranger;
    HttpTestServer server({authority.serverCertificateFile(), authority.serverKeyFile()});
    server.setRoute("/item", {200, "kept", {}});
    ASSERT_TRUE(server.url("/item").starts_with("https://127.0.0.1:"));

    WebRequest trusted = fetch(server.url("/item"), authority.caCertificateFile());
    EXPECT_EQ(trusted.result(), WebRequest::Result::Success) << trusted.error();
    EXPECT_EQ(trusted.text(), "kept");
    // Fatal on a mismatch, since the next lines index requests()[0].
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "DELETE");
    EXPECT_EQ(server.requests()[0].body, "{}");
    EXPECT_EQ(server.requests()[0].header("Content-Type"), "application/json");

    // Another authority's bundle, and the system's store: the handshake fails.
    for (const std::string& bundle : {stranger.caCertificateFile(), std::string()}) {
        WebRequest refused = fetch(server.url("/item"), bundle);
        EXPECT_EQ(refused.result(), WebRequest::Result::ConnectionError);
        EXPECT_EQ(refused.responseCode(), 0);
        EXPECT_FALSE(refused.error().empty());
    }
    // Still 1, from the trusted fetch: neither refused handshake added a request.
    EXPECT_EQ(server.requestCount(), 1u);
}
