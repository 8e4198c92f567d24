/*
 * Checks how the controller obtains, reuses and replaces access tokens, and how single requests
 * report their outcome, by running real exchanges against the fixture's server. Most tests hand a
 * request to the controller, pump frames until the reply or until nothing is left to do, then
 * compare the server's recorded requests with the expected sequence of grants and calls. The
 * fixture's clock decides when a token is due for renewal, and its console holds the log text that
 * is searched. The later tests cover signing, the plain text helpers and the routine form, which
 * needs an engine harness instead of the controller.
 */
#include "framework/services/serviceclient/google_api_controller.h"

#include <optional>

#include "engine/core/behaviour.h"
#include "testing/engine_fixture.h"
#include "testing/framework/service_client_test_fixture.h"

using namespace serviceclienttest;

namespace {

// Outcome of one request as its callback saw it. The count, rather than a flag, lets a test tell a
// callback that never ran from one that ran twice.
struct Reply {
    std::string data;
    bool success = false;
    int calls = 0;
};

GoogleAPIRequest::Ptr requestTo(const std::string& url, Reply& reply) {
    // The callback keeps a reference to the caller's Reply, so that object has to outlive the
    // exchange.
    return GoogleAPIRequest::create(
        url, [&reply](const std::string& data, bool success, GoogleAPIRequest::Ptr) {
            reply.data = data;
            reply.success = success;
            ++reply.calls;
        });
}

}  // namespace

class GoogleAPIControllerTest : public ServiceClientTest {
  protected:
    void SetUp() override {
        ServiceClientTest::SetUp();
        server.setRoute("/pub/thing", {200, R"({"kind":"thing"})", {}});
    }
    Reply fetchThing() {
        Reply reply;
        controller.makeRequest(requestTo(server.url("/pub/thing"), reply));
        // Waiting for the callback first and for idleness second means that a late extra call
        // would still be counted before the copy is returned. EXPECT is used because ASSERT cannot
        // return from a function with a result.
        EXPECT_TRUE(pumpUntil([&] { return reply.calls > 0; }));
        EXPECT_TRUE(pumpUntilIdle());
        return reply;
    }
};

// The grant is checked by the token endpoint (signature, claims, expiry); the request that
// waited for it carries the token; the token serves until the renewal margin, then a new
// grant replaces it. Neither the token nor the key nor the password is ever logged.
TEST_F(GoogleAPIControllerTest, GrantsOnceThenReusesTheTokenUntilItIsRenewed) {
    EXPECT_FALSE(controller.ready());
    Reply first = fetchThing();
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.data, R"({"kind":"thing"})");
    EXPECT_EQ(refusedGrants, 0);
    auto recorded = server.requests();
    // ASSERT stops the test here, since the indexing below would run past the end of a shorter
    // list. The two entries are the grant and then the request that waited for it.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].path, "/pub/oauth2/v4/token");
    EXPECT_EQ(recorded[1].header("Authorization"), "Bearer tok-1");
    EXPECT_TRUE(consoleHas("[GoogleAPIController] Sending auth req"));
    EXPECT_TRUE(consoleHas("[GoogleAPIController] Got auth req back"));
    EXPECT_TRUE(consoleHas(R"([GoogleAPIController] Data: {"kind":"thing"})"));

    // "expires_in" 3600 keeps it ready for 3300 seconds of frame clock.
    clock = 3299.5;
    EXPECT_TRUE(controller.ready());
    EXPECT_TRUE(fetchThing().success);
    // Two earlier requests plus this one make three, so no grant was made half a second before the
    // limit.
    EXPECT_EQ(server.requestCount(), 3u);

    // The limit itself already counts as expired: 3600 - 300 = 3300, and at exactly that time the
    // token is no longer ready. The next fetch therefore adds two requests, a grant at index 3 and
    // the call at index 4.
    clock = 3300.0;
    EXPECT_FALSE(controller.ready());
    EXPECT_TRUE(fetchThing().success);
    recorded = server.requests();
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[3].path, "/pub/oauth2/v4/token");
    EXPECT_EQ(recorded[4].header("Authorization"), "Bearer tok-2");
    EXPECT_EQ(grants, 2);
    expectNoSecretLogged();
}

TEST_F(GoogleAPIControllerTest, WhenReadyRunsAtOnceWithATokenAndAfterTheGrantWithout) {
    int called = 0;
    controller.whenReady([&] { ++called; });
    // Without a token the action is held back until frames are pumped, so nothing has run yet.
    EXPECT_EQ(called, 0);
    ASSERT_TRUE(pumpUntil([&] { return called == 1; }));
    EXPECT_TRUE(controller.ready());
    controller.whenReady([&] { ++called; });
    // No frame is pumped between the call and this check, so the action must have run inside
    // whenReady itself. The single server request below is the grant for the first action.
    EXPECT_EQ(called, 2);
    EXPECT_EQ(server.requestCount(), 1u);
}

// A server whose certificate the client's authorities did not sign is refused: the grant
// fails, nothing reaches the server, the waiting request is dropped.
TEST_F(GoogleAPIControllerTest, RefusesAServerItDoesNotTrust) {
    testsupport::TestCertificateAuthority stranger;
    // The second pass uses an empty bundle path, which must not lead to the server being accepted
    // either.
    for (const std::string& bundleFile : {stranger.caCertificateFile(), std::string()}) {
        // Cleared on each pass, or the message from the first pass would satisfy the check in the
        // second.
        console.clear();
        controller.caBundle = bundleFile;
        Reply reply;
        controller.makeRequest(requestTo(server.url("/pub/thing"), reply));
        // Idleness is awaited rather than a reply, because the dropped request never calls back.
        ASSERT_TRUE(pumpUntilIdle());
        EXPECT_EQ(reply.calls, 0);
        EXPECT_FALSE(controller.ready());
        EXPECT_TRUE(consoleHas("[GoogleAPIController] Error authenticating: "));
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// A token the service stops taking (401) is dropped and one new grant is made; a second
// refusal ends at the callback, so a server that always refuses cannot make a loop.
TEST_F(GoogleAPIControllerTest, AnUnauthorisedReplyLeadsToOneNewGrant) {
    int refusalsLeft = 1;
    server.setHandler("/pub/thing", [&](const Server::Request&) {
        // With one refusal left, the first call sees 1 and answers 401, the next sees 0 and
        // answers 200. The counter is captured by reference so that the second half of the test
        // can raise it.
        if (refusalsLeft-- > 0) return Server::Response{401, R"({"status":"expired"})", {}};
        return Server::Response{200, "fine", {}};
    });
    Reply reply = fetchThing();
    EXPECT_TRUE(reply.success);
    EXPECT_EQ(reply.data, "fine");
    EXPECT_EQ(reply.calls, 1);
    auto recorded = server.requests();
    // The order is grant, 401, grant, 200. The callback ran once, so the first refusal was kept
    // from the caller.
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[2].path, "/pub/oauth2/v4/token");
    EXPECT_EQ(recorded[3].header("Authorization"), "Bearer tok-2");

    refusalsLeft = 1000;
    // Dropping the token makes the second half start with a grant of its own, which gives 4 + 4 =
    // 8 requests in total.
    controller.token.reset();
    Reply refused = fetchThing();
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.calls, 1);
    EXPECT_EQ(server.requestCount(), 8u);  // grant, refusal, grant, refusal
    expectNoSecretLogged();
}

// Grant replies that must not become a token, and a token too short-lived to be kept:
// none of them loops into further grants.
TEST_F(GoogleAPIControllerTest, FaultyGrantsFailAndShortTokensServeTheirRequestOnce) {
    // A row gives the grant reply, whether the waiting request still goes out, and a piece of the
    // expected log text.
    struct Case {
        const char* name;
        Server::Response grant;
        bool requestSent;
        const char* logged;
    };
    // The lifetime of 300 equals the renewal margin, so 300 - 300 leaves no time in which the
    // token could be reused. It still serves the request that was waiting for it.
    const Case cases[] = {
        {"no token",
         {200, R"({"token_type":"Bearer","expires_in":3600})", {}},
         false,
         "the reply holds no access token"},
        {"error member", {200, R"({"error":"invalid_grant"})", {}}, false, "invalid_grant"},
        {"error status", {503, "busy", {}}, false, "HTTP 503"},
        {"not JSON", {200, "<html>", {}}, false, "no access token"},
        {"short-lived",
         {200, R"({"access_token":"tok-s","token_type":"Bearer","expires_in":300})", {}},
         true,
         "within the renewal margin"},
        {"already expired",
         {200, R"({"access_token":"tok-e","token_type":"Bearer","expires_in":-5})", {}},
         true,
         "within the renewal margin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grantReply = [&c](int) { return c.grant; };
        controller.token.reset();
        console.clear();
        // The server's count runs on across the cases, so each case is measured as a difference: 1
        // for a grant alone, 2 for a grant and its request.
        const std::size_t before = server.requestCount();
        Reply reply = Reply{};
        controller.makeRequest(requestTo(server.url("/pub/thing"), reply));
        ASSERT_TRUE(pumpUntilIdle());
        EXPECT_EQ(reply.calls, c.requestSent ? 1 : 0);
        EXPECT_EQ(server.requestCount() - before, c.requestSent ? 2u : 1u);
        EXPECT_TRUE(consoleHas(c.logged));
        // This holds for the short-lived tokens too: they are used once and not kept.
        EXPECT_FALSE(controller.ready());
    }
    expectNoSecretLogged();
}

// Success needs an HTTP answer with a 2xx status whose text is no JSON "error" object.
TEST_F(GoogleAPIControllerTest, RepliesAreFailuresUnlessA2xxWithoutAnError) {
    struct Case {
        Server::Response response;
        bool success;
        const char* data;
    };
    // An empty body is a success with status 200 or 204, so only the status or an "error" member
    // makes a failure here. In the failing rows the callback still receives the body text.
    const Case cases[] = {
        {{200, "", {}}, true, ""},
        {{204, "", {}}, true, ""},
        {{200, "plain text", {}}, true, "plain text"},
        {{200, R"({"error":{"code":7}})", {}}, false, R"({"error":{"code":7}})"},
        {{404, R"({"reason":"none"})", {}}, false, R"({"reason":"none"})"},
        {{500, "", {}}, false, ""},
    };
    for (const Case& c : cases) {
        server.setRoute("/plain", c.response);
        Reply reply;
        auto request = requestTo(server.url("/plain"), reply);
        // The request is sent directly and not through the controller, so the test has to give it
        // the authority file itself.
        request->caBundle = authority.caCertificateFile();
        request->send(nullptr);
        ASSERT_TRUE(pumpUntil([&] { return reply.calls == 1; }));
        EXPECT_EQ(reply.success, c.success) << c.response.status << " " << c.response.body;
        EXPECT_EQ(reply.data, c.data);
        EXPECT_EQ(request->responseCode, c.response.status);
    }
    // A transport failure hands back its description.
    server.setRoute("/plain", {200, "", {}, {}, true});
    Reply dropped;
    auto request = requestTo(server.url("/plain"), dropped);
    request->caBundle = authority.caCertificateFile();
    request->send(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return dropped.calls == 1; }));
    EXPECT_FALSE(dropped.success);
    EXPECT_FALSE(dropped.data.empty());
    // No HTTP status was received, so the code is 0, which tells a broken connection from a
    // refusal by the server.
    EXPECT_EQ(request->responseCode, 0);
    EXPECT_TRUE(consoleHas("[GoogleAPIController] Error: " + dropped.data + ", Text: "));
}

TEST_F(GoogleAPIControllerTest, SendsEveryMethodWithItsBodyAndHeadersInOrder) {
    server.setRoute("/echo", {200, "ok", {}});
    struct Case {
        engine::HttpMethod method;
        GoogleAPIRequest::Fields form;
        std::string body;
        const char* wire;
        std::string expectedBody;
    };
    // The Put body contains a zero byte, so its length is given explicitly; built from the bare
    // literal it would end after "a". In the last row the form fields win over the body, keep
    // their order (b before a), and "x y&" is encoded as "x+y%26".
    const Case cases[] = {
        {engine::HttpMethod::Get, {}, "", "GET", ""},
        {engine::HttpMethod::Put, {}, std::string("a\0b", 3), "PUT", std::string("a\0b", 3)},
        {engine::HttpMethod::Delete, {}, "{}", "DELETE", "{}"},
        {engine::HttpMethod::Post, {}, "raw", "POST", "raw"},
        {engine::HttpMethod::Post, {{"b", "x y&"}, {"a", "1"}}, "ignored", "POST", "b=x+y%26&a=1"},
    };
    for (const Case& c : cases) {
        Reply reply;
        auto request = requestTo(server.url("/echo"), reply);
        request->method = c.method;
        request->postFields = c.form;
        request->bodyData = c.body;
        request->setHeader("X-First", "1");
        request->setHeader("X-Second", "2");
        // Header names are matched without regard to case, so this value must win over the "1" set
        // under X-First.
        request->setHeader("x-first", "3");
        controller.makeRequest(request);
        ASSERT_TRUE(pumpUntil([&] { return reply.calls == 1; }));
        const auto last = server.requests().back();
        EXPECT_EQ(last.method, c.wire);
        EXPECT_EQ(last.body, c.expectedBody);
        EXPECT_EQ(last.header("X-First"), "3");
        EXPECT_EQ(last.header("X-Second"), "2");
        EXPECT_EQ(last.header("Authorization"), "Bearer tok-1");
    }
    // All five requests share one token.
    EXPECT_EQ(grants, 1);
}

// The token's fixed header part, base64url throughout, and an empty signature part when
// the bundle cannot be opened.
TEST_F(GoogleAPIControllerTest, TokensAreBase64UrlAndUnsignedWhenTheBundleFails) {
    // The issuer text contains plus, slash, equals and quotes, to exercise both JSON escaping and
    // the base64url alphabet. The expiry is an integer and must appear as 5 without quotes.
    const GoogleAPIController::Claims claims{{"iss", "a+b/c=\"d\""}, {"exp", std::int64_t{5}}};
    const std::string jwt = controller.createJWT(claims);
    EXPECT_TRUE(jwt.starts_with("eyAiYWxnIjoiUlMyNTYiLCJ0eXAiOiJKV1QifQ."));
    // 38 characters carry 228 bits, which is 28 whole bytes with 4 bits left over, so unpadded
    // text has to be accepted.
    EXPECT_EQ(fromBase64Url("eyAiYWxnIjoiUlMyNTYiLCJ0eXAiOiJKV1QifQ").size(), 28u);
    EXPECT_EQ(jwt.find_first_of("+/="), std::string::npos);
    // The first and last dots bound the claims. The signature covers everything before the last
    // dot, which is why the check below verifies that prefix.
    const auto dot1 = jwt.find('.'), dot2 = jwt.rfind('.');
    EXPECT_EQ(fromBase64Url(jwt.substr(dot1 + 1, dot2 - dot1 - 1)),
              R"({"iss":"a+b/c=\"d\"","exp":5})");
    EXPECT_TRUE(testsupport::verifyRs256(bundle.publicKeyPem, jwt.substr(0, dot2),
                                         fromBase64Url(jwt.substr(dot2 + 1))));

    struct Case {
        std::string certBase64;
        std::string password;
        const char* logged;
    };
    // The first row copies the working certificate text before the loop overwrites the
    // controller's field, so there only the password is wrong.
    const Case cases[] = {
        {controller.certBase64, "wrong password", "cannot be opened with the password"},
        {"not*base64", kPassword, "not valid Base64"},
        {"AAAA", kPassword, "cannot be read"},
    };
    for (const Case& c : cases) {
        controller.certBase64 = c.certBase64;
        controller.certPassword = c.password;
        console.clear();
        EXPECT_TRUE(controller.createJWT(claims).ends_with(".")) << c.logged;
        EXPECT_TRUE(consoleHas(c.logged));
    }
    // The unsigned grant is refused by the server and ends the chain.
    Reply reply;
    // The loop leaves the controller with its last unreadable bundle, so this grant goes out
    // without a signature.
    controller.makeRequest(requestTo(server.url("/pub/thing"), reply));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(reply.calls, 0);
    EXPECT_EQ(refusedGrants, 1);
    expectNoSecretLogged();
}

TEST(GoogleAPIControllerText, Base64AndAddresses) {
    // The bytes FB FF split into the six-bit values 62, 63 and 60, which are "-", "_" and "8" in
    // the URL alphabet. Decoding takes the standard alphabet, with or without padding.
    EXPECT_EQ(GoogleAPIController::encodeBase64("\xfb\xff"), "-_8");
    EXPECT_EQ(GoogleAPIController::decodeBase64("+/8="), std::optional<std::string>("\xfb\xff"));
    EXPECT_EQ(GoogleAPIController::decodeBase64("+/8"), std::optional<std::string>("\xfb\xff"));
    EXPECT_EQ(GoogleAPIController::decodeBase64("aGk=\naGk="), std::nullopt);  // data after padding
    EXPECT_EQ(GoogleAPIController::decodeBase64("aGVs\r\nbG8="),
              std::optional<std::string>("hello"));
    // A lone character holds only six bits, too few for a byte, and the URL alphabet is refused
    // when decoding.
    for (const char* bad : {"a", "ab=c", "a===", "ab-_"})
        EXPECT_EQ(GoogleAPIController::decodeBase64(bad), std::nullopt) << bad;

    struct Case {
        const char* host;
        const char* address;
    };
    // A bare host gets https, outer blanks are trimmed, the scheme is lowered and a final slash is
    // added. An empty result means refusal, as for other schemes, a missing host or a query.
    const Case cases[] = {
        {"api.example", "https://api.example/"},
        {" HTTPS://api.example/base/ ", "https://api.example/base/"},
        {"https://127.0.0.1:8443/x", "https://127.0.0.1:8443/x/"},
        {"http://api.example/", ""},
        {"file:///etc/", ""},
        {"", ""},
        {"https://", ""},
        {"https://a.example/?q=1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoogleAPIController::baseAddress(c.host), c.address) << c.host;

    // A slash inside an argument is escaped, so the argument stays one path segment. An argument
    // of ".." has its dots escaped as well, since it would otherwise step up a level.
    EXPECT_EQ(GoogleAPIController::fillPath("a/{0}/b/{1}:commit", {"x/../y z", ".."}),
              "a/x%2F..%2Fy%20z/b/%2E%2E:commit");
}

namespace {
// Adds nothing of its own; it exists so that a routine has a component to run on.
class RoutineHost : public engine::Behaviour {
    ENGINE_COMPONENT(Test, RoutineHost)
};
}  // namespace

// The routine form of an exchange handles its reply in a later frame, without the poller.
TEST_F(GoogleAPIControllerTest, TheRoutineFormHandlesTheReplyAcrossFrames) {
    EngineHarness harness;
    auto* host = harness.createObject("host")->addComponent<RoutineHost>();
    Reply reply;
    auto request = requestTo(server.url("/pub/thing"), reply);
    request->caBundle = authority.caCertificateFile();
    host->startRoutine(GoogleAPIRequest::makeRequestASync(request, nullptr));
    // Starting the routine must not deliver the reply at once.
    EXPECT_EQ(reply.calls, 0);
    EXPECT_TRUE(harness.runUntil(
        [&] {
            // The short sleep gives the exchange real time to proceed while frames are run in a
            // tight loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return reply.calls == 1;
        },
        15000));
    EXPECT_TRUE(reply.success);
    EXPECT_EQ(reply.data, R"({"kind":"thing"})");
    // The finished exchange must no longer be counted as in flight.
    EXPECT_EQ(GoogleAPIRequest::exchangesInFlight(), 0u);
}
