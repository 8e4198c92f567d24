/*
 * Drives WebRequest against a local HttpTestServer, with file URLs and a closed port for the cases
 * a server cannot stage. The usual path is to set the server's routes, build a request, set its
 * options before send(), poll it with waitDone, and then read the result through the accessors.
 * Where the sent side matters, the server's recorded requests are compared as well. Servers and
 * requests are local to their test, so tests share no state. The delays on the routes are chosen
 * against the waits and time limits in the tests, so change them together.
 */
#include "engine/net/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/http_test_server.h"

using engine::WebRequest;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// Polls like a frame loop would, with a safety limit so a fault cannot hang the test.
bool waitDone(const WebRequest& request, std::chrono::milliseconds limit = 5000ms) {
    // Returns false when the limit passes first, which callers turn into a test failure. A request
    // that was never sent does not count as done, so waiting for one uses up the whole limit. The
    // steady clock keeps the limit right if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!request.isDone()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A loopback port with nothing listening on it.
std::uint16_t closedPort() {
    // The socket is bound but never put into listening state, and it is closed before the return,
    // so a connection to the returned port should be refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the struct leaves the port at 0, which asks the system to pick a free one;
    // getsockname then tells which it was.
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    // getsockname reads this as the buffer size before it writes the real length, so it must be
    // set first.
    socklen_t len = sizeof sin;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    ::close(fd);
    return ntohs(sin.sin_port);
}

// A gzip body of one fixed-Huffman deflate block: a zero byte, then copies of 258 bytes
// at distance 1, so that it inflates to about 258 times `copies` zero bytes (the trailer's
// check values are not filled in: a reader that keeps to its limit never gets there).
std::string gzipOfZeros(std::size_t copies) {
    // The explicit length 10 is needed because the header contains zero bytes, at which a plain C
    // string would end. With copies = 1 the block takes 3 + 8 + 13 + 7 = 31 bits, or 4 bytes, so
    // the whole result is 10 + 4 + 8 = 22 bytes.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    std::uint32_t bits = 0;
    int used = 0;
    auto put = [&](std::uint32_t value, int count) {  // LSB first
        // Bits fill the current byte from its lowest bit up, and a full byte is written out at
        // once, so used stays between 0 and 7 across calls.
        for (int i = 0; i < count; ++i) {
            bits |= ((value >> i) & 1u) << used;
            if (++used == 8) {
                out.push_back(static_cast<char>(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    auto code = [&](std::uint32_t value, int count) {  // Huffman codes: MSB first
        // Deflate packs Huffman codes from their top bit down, while other fields go from the
        // lowest bit up, so the code is passed to put one bit at a time in reverse order.
        for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u, 1);
    };
    put(1, 1);      // the last block
    put(1, 2);      // fixed codes
    code(0x30, 8);  // the literal 0
    // One copy costs 13 bits and yields 258 bytes, so 1048576 copies take 1703936 bytes and
    // inflate to about 270 million.
    for (std::size_t i = 0; i < copies; ++i) {
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    code(0, 7);  // end of block
    // The last byte is padded with zero bits, since the trailer has to start on a byte boundary.
    if (used > 0) out.push_back(static_cast<char>(bits));
    out.append(8, '\0');
    return out;
}

}  // namespace

// The body limit counts decoded bytes: a small gzip body that inflates far past it ends the
// transfer, keeps nothing and says why; a body within the limit arrives whole.
TEST(WebRequest, TheBodyLimitCountsDecodedBytesAndEndsTheTransfer) {
    HttpTestServer server;
    // The compressed size is below the 4 MB limit set further down, so the limit can trip only if
    // decoded bytes are counted.
    const std::string bomb = gzipOfZeros(1u << 20);  // about 1.7 MB inflating to 270 MB
    server.setRoute("/bomb", {200, bomb, {{"Content-Encoding", "gzip"}}});
    server.setRoute("/plain", {200, std::string(1000, 'x'), {}});
    WebRequest big = WebRequest::get(server.url("/bomb"));
    big.setMaxBodyBytes(4u << 20);
    big.send();
    WebRequest small = WebRequest::get(server.url("/plain"));
    // The body is exactly 1000 bytes, so this request and the one with a limit of 999 pin the
    // boundary: a body equal to the limit passes, one byte more fails.
    small.setMaxBodyBytes(1000);
    small.send();
    WebRequest over = WebRequest::get(server.url("/plain"));
    over.setMaxBodyBytes(999);
    over.send();
    // The longer wait leaves time to inflate 4 MB even on a slow machine.
    ASSERT_TRUE(waitDone(big, 30000ms));
    ASSERT_TRUE(waitDone(small));
    ASSERT_TRUE(waitDone(over));
    EXPECT_TRUE(big.bodyTooLarge());
    EXPECT_EQ(big.result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(big.error(), "The answer is larger than 4194304 bytes");
    EXPECT_TRUE(big.text().empty());
    EXPECT_FALSE(small.bodyTooLarge());
    EXPECT_EQ(small.result(), WebRequest::Result::Success);
    EXPECT_EQ(small.text().size(), 1000u);
    EXPECT_TRUE(over.bodyTooLarge());
    EXPECT_EQ(over.result(), WebRequest::Result::ConnectionError);
}

TEST(WebRequest, GetDeliversStatusBodyBytesAndHeaders) {
    HttpTestServer server;
    // The accented letter takes two bytes in UTF-8, so the five characters count as 6 bytes in the
    // size checks below.
    server.setRoute("/hello", {200, "h\xC3\xA9llo", {{"X-Answer", "42"}}});
    WebRequest request = WebRequest::get(server.url("/hello?x=1"));
    request.setRequestHeader("X-Token", "abc");
    request.send();
    ASSERT_TRUE(waitDone(request));
    EXPECT_EQ(request.result(), WebRequest::Result::Success);
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.text(), "h\xC3\xA9llo");
    EXPECT_EQ(request.bytes().size(), 6u);
    EXPECT_EQ(request.downloadedBytes(), 6u);
    // The route set the name as X-Answer; asking in lower case checks that the lookup ignores
    // case.
    EXPECT_EQ(request.responseHeader("x-answer"), "42");
    EXPECT_FLOAT_EQ(request.progress(), 1.0f);

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].target, "/hello?x=1");
    EXPECT_EQ(recorded[0].header("X-Token"), "abc");
}

TEST(WebRequest, MethodsSendTheirBodiesAndHeaders) {
    HttpTestServer server;
    server.setRoute("/echo", {200, "ok", {}});
    // One request together with what the server should have recorded for it; empty strings mean no
    // body or no such header.
    struct Case {
        WebRequest request;
        const char* method;
        const char* body;
        const char* contentType;
    };
    // The table keeps a bare pointer into this string for the comparison, so it must stay alive
    // and unchanged until the last loop ends.
    std::string big(5000, 'x');  // past the size at which a client might wait for "100 Continue"
    Case cases[] = {
        {WebRequest::post(server.url("/echo"), "{\"a\":1}", "application/json"), "POST",
         "{\"a\":1}", "application/json"},
        {WebRequest::post(server.url("/echo"), big, "application/octet-stream"), "POST",
         big.c_str(), "application/octet-stream"},
        {WebRequest::postForm(server.url("/echo"),
                              {{"grant type", "a&b=c"}, {"name", "\xC3\xA9 1"}}),
         "POST", "grant+type=a%26b%3Dc&name=%C3%A9+1", "application/x-www-form-urlencoded"},
        {WebRequest::put(server.url("/echo"), "raw", "text/plain"), "PUT", "raw", "text/plain"},
        {WebRequest::del(server.url("/echo")), "DELETE", "", ""},
    };
    // Waiting for one request before sending the next makes the server record them in table order,
    // which the index comparison below relies on.
    for (auto& c : cases) {
        c.request.setRequestHeader("Authorization", "Bearer t");
        c.request.send();
        ASSERT_TRUE(waitDone(c.request)) << c.method;
        EXPECT_EQ(c.request.result(), WebRequest::Result::Success) << c.request.error();
    }
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), std::size(cases));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded[i].method, cases[i].method);
        EXPECT_EQ(recorded[i].body, cases[i].body);
        EXPECT_EQ(recorded[i].header("Content-Type"), cases[i].contentType);
        EXPECT_EQ(recorded[i].header("Authorization"), "Bearer t");
        // Checked for the 5000-byte body too: no request may announce itself with an Expect header
        // and then hold its body back.
        EXPECT_EQ(recorded[i].header("Expect"), "");
    }
}

TEST(WebRequest, ErrorStatusIsAProtocolErrorWithItsBodyKept) {
    HttpTestServer server;
    server.setRoute("/gone", {503, "down for maintenance", {}});
    // No route is set for /missing, so the first case relies on the server's own 404 answer.
    for (auto [path, code, text] :
         {std::tuple{"/missing", 404L, "HTTP/1.1 404 Not Found"},
          std::tuple{"/gone", 503L, "HTTP/1.1 503 Service Unavailable"}}) {
        WebRequest request = WebRequest::get(server.url(path));
        request.send();
        ASSERT_TRUE(waitDone(request));
        EXPECT_EQ(request.result(), WebRequest::Result::ProtocolError);
        EXPECT_TRUE(request.isHttpError());
        EXPECT_FALSE(request.isNetworkError());
        EXPECT_EQ(request.responseCode(), code);
        EXPECT_EQ(request.error(), text);
    }
}

TEST(WebRequest, TransportFailuresAreConnectionErrors) {
    HttpTestServer server;
    server.setRoute("/drop", {200, "", {}, 0ms, true});
    server.setRoute("/slow", {200, "late", {}, 3000ms});
    WebRequest refused = WebRequest::get("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    WebRequest dropped = WebRequest::get(server.url("/drop"));
    WebRequest timedOut = WebRequest::get(server.url("/slow"));
    // The limit of 0.2 s is far below the route's delay of 3 s, so the time-out must come before
    // the answer.
    timedOut.setTimeout(0.2);
    WebRequest badScheme = WebRequest::get("gopher://127.0.0.1/");
    for (WebRequest* r : {&refused, &dropped, &timedOut, &badScheme}) {
        r->send();
        ASSERT_TRUE(waitDone(*r)) << r->url();
        EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError) << r->url();
        EXPECT_TRUE(r->isNetworkError());
        // A status of 0 shows that no HTTP answer was taken, not even from the route whose
        // configured status is 200.
        EXPECT_EQ(r->responseCode(), 0) << r->url();
        EXPECT_FALSE(r->error().empty()) << r->url();
    }
}

TEST(WebRequest, PollingNeverWaitsAndAbortEndsTheRequest) {
    HttpTestServer server;
    server.setRoute("/slow", {200, "late", {}, 3000ms});
    WebRequest request = WebRequest::get(server.url("/slow"));
    EXPECT_FALSE(request.isDone());  // not sent yet
    const auto start = std::chrono::steady_clock::now();
    request.send();
    // Waiting until the server has seen the request makes sure that abort() hits a running
    // transfer and not one still queued.
    ASSERT_TRUE(server.waitForRequests(1, 2000ms));
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.text(), "");
    EXPECT_LT(request.progress(), 1.0f);
    request.abort();
    ASSERT_TRUE(waitDone(request, 1000ms));
    // The answer would take at least 3000 ms, so ending within 2500 ms shows that abort() ended
    // the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_EQ(request.result(), WebRequest::Result::Aborted);
    EXPECT_EQ(request.error(), "Request aborted");

    WebRequest neverSent = WebRequest::get(server.url("/slow"));
    neverSent.abort();
    EXPECT_EQ(neverSent.result(), WebRequest::Result::Aborted);
    neverSent.send();  // an ended request does not start again
    // The count stays at 1, from the request aborted above, as the second one must never reach the
    // server.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(WebRequest, DroppedHandleLetsTheRequestFinishHarmlessly) {
    HttpTestServer server;
    server.setRoute("/slow", {200, "late", {}, 200ms});
    { WebRequest::get(server.url("/slow")).send(); }
    // The sole handle is already gone here, yet the request must still arrive, since dropping
    // handles does not cancel it.
    ASSERT_TRUE(server.waitForRequests(1, 2000ms));
    std::this_thread::sleep_for(300ms);  // the answer arrives for nobody; nothing may crash
    // A second request on the same route shows that the worker still serves others after it has
    // thrown an answer away.
    WebRequest after = WebRequest::get(server.url("/slow"));
    after.send();
    ASSERT_TRUE(waitDone(after));
    EXPECT_EQ(after.text(), "late");
}

TEST(WebRequest, FileUrlsReadLocalFilesButRedirectsCannotReachThem) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("webrequest_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "image.bin";
    {
        // The inner scope closes the stream, which flushes the data to disk before a request reads
        // it. The length 8 keeps the zero byte in the content.
        std::ofstream out(file, std::ios::binary);
        out << std::string("PNG\0data", 8);
    }
    WebRequest local = WebRequest::get("file://" + file.string());
    WebRequest missing = WebRequest::get("file://" + (dir / "none.bin").string());
    HttpTestServer server;
    server.setRoute("/redirect", {302, "", {{"Location", "file://" + file.string()}}});
    WebRequest redirected = WebRequest::get(server.url("/redirect"));
    for (WebRequest* r : {&local, &missing, &redirected}) {
        r->send();
        ASSERT_TRUE(waitDone(*r));
    }
    EXPECT_EQ(local.result(), WebRequest::Result::Success);
    EXPECT_EQ(local.responseCode(), 0);
    EXPECT_EQ(local.bytes().size(), 8u);
    EXPECT_EQ(missing.result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(redirected.result(), WebRequest::Result::ConnectionError);
    // Beyond the error result, the file's content must not show up in the body either.
    EXPECT_TRUE(redirected.text().find("PNG") == std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(WebRequest, RedirectsBetweenHttpAddressesAreFollowed) {
    HttpTestServer server;
    // The redirect gives an absolute address on the same server; the status, body and header
    // checked below must all come from the second answer.
    server.setRoute("/old", {301, "", {{"Location", server.url("/new")}}});
    server.setRoute("/new", {200, "moved here", {{"X-Final", "yes"}}});
    WebRequest request = WebRequest::get(server.url("/old"));
    request.send();
    ASSERT_TRUE(waitDone(request));
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.text(), "moved here");
    EXPECT_EQ(request.responseHeader("X-Final"), "yes");
}

TEST(WebRequest, EmptyHandleAnswersNeutrally) {
    WebRequest none;
    none.setRequestHeader("a", "b");
    none.send();
    none.abort();
    EXPECT_FALSE(none.valid());
    // An empty handle is never done, so a loop that waits for one without a limit would not end.
    EXPECT_FALSE(none.isDone());
    EXPECT_EQ(none.responseCode(), 0);
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(none.url(), "");
}
