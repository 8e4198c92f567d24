/*
 * Tests the downloads, the internet check and the boot item built on it against a local HTTP
 * server whose routes can answer late. Three kinds of time are in play: game time moves with the
 * frames run, real time passes in sleeps and in the server's delays, and a fake clock can replace
 * the real one for the time limits. A test starts requests on the host component, steps frames so
 * that their routines poll, and then reads counters that the callbacks have filled. Extra frames
 * after the first result show that no second callback follows.
 */
#include "framework/core/network/download_helper.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/console.h"
#include "engine/core/time.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/internet_reachability.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"

using namespace std::chrono_literals;
using testsupport::HttpTestServer;

namespace {

class DownloadTestHost : public engine::Behaviour {
    ENGINE_COMPONENT(, DownloadTestHost)
};
using Host = DownloadTestHost;

// Counts the callbacks instead of only noting that one came, so that a callback that runs twice or
// beside the other one is caught.
struct Outcome {
    int completions = 0;
    int errors = 0;
    std::string id;
    std::string body;
    std::string error;
    double at = -1;  // game time of the callback
};

class DownloadHelperTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        host = createObject("host")->addComponent<Host>();
    }
    void TearDown() override {
        // The clock is static and its lambda holds this fixture's address, so it must be removed
        // before the fixture goes away.
        DownloadHelper::realClock = nullptr;
        FrameworkFixture::TearDown();
    }
    // Time limits read this clock instead of the steady one; it moves only when told.
    void useStoppedClock() {
        DownloadHelper::realClock = [this] { return fakeNow; };
    }

    // Both callbacks write to out by reference, so it must live until the download has reported or
    // its host is gone.
    void start(const std::string& url, float timeout, Outcome& out) {
        DownloadHelper::download(
            host, url,
            [&out](const std::string& id, const engine::WebRequest& request) {
                ++out.completions;
                out.id = id;
                out.body = request.text();
                out.at = engine::Time::timeAsDouble();
            },
            [&out](const std::string& id, const std::string& error) {
                ++out.errors;
                out.id = id;
                out.error = error;
                out.at = engine::Time::timeAsDouble();
            },
            "someID", timeout);
    }

    // Steps frames, each after a short real pause so that requests on the worker can
    // finish, until done holds; false after 10 s of real time.
    bool pump(const std::function<bool()>& done, std::chrono::microseconds pause = 1000us) {
        // Measured on the steady clock itself, not on realSeconds, so that the wait still ends
        // when a test has stopped the fake clock.
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The condition is tested before the first frame, so a state that already holds costs no
        // step.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(pause);
            runFrames(1);
        }
        return true;
    }

    Host* host = nullptr;
    HttpTestServer server;
    double fakeNow = 1000;
};

// Sockets of this process connected to the given local port (the client ends).
int connectionsTo(int port) {
    int count = 0;
    // Linux lists the open descriptors of a process in this directory. Entries that are not
    // connected sockets make getpeername fail and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        // Compares the port of the far end. A socket accepted by a server in this same process has
        // the client's port there, so one connection is not counted twice.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            ++count;
    }
    return count;
}

}  // namespace

// Downloads and internet checks that were given up close their connections: a server
// that accepts and never answers does not keep a socket of ours open.
TEST_F(DownloadHelperTest, GivenUpRequestsCloseTheirConnections) {
    useStoppedClock();
    server.setRoute("/hang", {200, "", {}, 600000ms});
    EnvironmentController::addEnvironmentValueForKey(server.url("/hang"), "InternetCheckURL");
    Outcome a, b;
    start(server.url("/hang"), 0.5f, a);
    start(server.url("/hang"), 0.5f, b);
    int checkFailures = 0;
    DownloadHelper::checkInternetConnection(
        host, [] {}, [&] { ++checkFailures; });
    // Waits until the two downloads and the check are really connected. Without this the later
    // count of zero could hold simply because no connection had been opened yet.
    ASSERT_TRUE(pump([&] { return connectionsTo(server.port()) == 3; }));
    // One jump passes both limits: 0.5 seconds for the downloads and 5 for the check.
    fakeNow += 10;
    ASSERT_TRUE(pump([&] { return a.errors + b.errors == 2 && checkFailures == 1; }));
    EXPECT_EQ(a.error, "[WEB] URL Load:" + server.url("/hang") + "  -->taking too long.. bailed");
    // The sockets may close a little after the callbacks have run, so the count is polled instead
    // of read once.
    EXPECT_TRUE(pump([&] { return connectionsTo(server.port()) == 0; }))
        << connectionsTo(server.port()) << " connections still open";
    runFrames(60);
    EXPECT_EQ(a.errors + b.errors + checkFailures, 3);  // told once each
    EXPECT_EQ(a.completions + b.completions, 0);
}

TEST_F(DownloadHelperTest, CompletionReceivesTheIdentifierAndTheFinishedRequest) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    server.setRoute("/config", {200, "payload", {}});
    Outcome out;
    // The limit of 600 seconds is far above the 10 that pump waits, so a time-out cannot be
    // mistaken for the result under test.
    start(server.url("/config"), 600, out);
    ASSERT_TRUE(pump([&] { return out.completions + out.errors > 0; }));
    runFrames(60);  // nothing further arrives
    EXPECT_EQ(out.completions, 1);
    EXPECT_EQ(out.errors, 0);
    EXPECT_EQ(out.id, "someID");
    EXPECT_EQ(out.body, "payload");
    EXPECT_TRUE(capture.contains("Loading: " + server.url("/config")));
    EXPECT_TRUE(capture.contains("loaded bytes: 7"));
}

TEST_F(DownloadHelperTest, ErrorStatusAndTransportErrorsReachTheErrorCallback) {
    Outcome notFound, refused;
    start(server.url("/missing"), 600, notFound);
    // Relies on nothing listening on port 1 of this machine, so that the connection itself fails
    // and no HTTP status exists.
    start("http://127.0.0.1:1/", 600, refused);
    ASSERT_TRUE(pump([&] { return notFound.errors + refused.errors == 2; }));
    EXPECT_EQ(notFound.completions + refused.completions, 0);
    EXPECT_EQ(notFound.error,
              "[WEB] URL Load:" + server.url("/missing") + "  -->ERROR:HTTP/1.1 404 Not Found");
    EXPECT_TRUE(refused.error.starts_with("[WEB] URL Load:http://127.0.0.1:1/  -->ERROR:"))
        << refused.error;
    // The wording of a transport error is left open; the test only asks that some text follows the
    // prefix.
    EXPECT_GT(refused.error.size(),
              std::string("[WEB] URL Load:http://127.0.0.1:1/  -->ERROR:").size());
}

// The limit is real time: game time running on does not end a download or the internet
// check; once the real clock passes the limit, the next poll bails and the one after it
// reports the time-out.
TEST_F(DownloadHelperTest, TimeOutsRunOnRealTimeNotOnTheGameClock) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    useStoppedClock();
    server.setRoute("/hang", {200, "late", {}, 60000ms});
    EnvironmentController::addEnvironmentValueForKey(server.url("/hang"), "InternetCheckURL");
    // The limit of 0 shows that the comparison is strict: while the clock stands still, the time
    // left is exactly 0, which is not below 0, so the download keeps waiting.
    for (float timeout : {15.0f, 7.0f, 0.0f}) {
        SCOPED_TRACE(timeout);
        Outcome out;
        int checkFailures = 0;
        this->start(server.url("/hang"), timeout, out);
        DownloadHelper::checkInternetConnection(
            host, [] {}, [&] { ++checkFailures; });
        runFrames(1000);  // far more game time than any limit
        EXPECT_EQ(out.errors + out.completions + checkFailures, 0);
        // The larger of the two limits decides, since the check has its own 5 seconds: the clock
        // moves by 15.01, 7.01 and 5.01 in the three rounds.
        fakeNow += std::max(timeout, 5.0f) + 0.01;
        runFrames(40);  // two polls of each
        EXPECT_EQ(out.completions, 0);
        EXPECT_EQ(out.errors, 1);
        EXPECT_EQ(checkFailures, 1);
        EXPECT_EQ(out.error,
                  "[WEB] URL Load:" + server.url("/hang") + "  -->taking too long.. bailed");
    }
    EXPECT_TRUE(capture.contains("[WEB] taking too long.. bailing"));
    EXPECT_TRUE(capture.contains("[WEB] loading ...15"));
    // The second round starts at clock 1015.01, where adding 7 and subtracting again may leave a
    // tiny rounding error. The routine narrows the value to float before logging it, which removes
    // that error.
    EXPECT_TRUE(capture.contains("[WEB] loading ...7"));
}

// With the steady clock, an unpaced run with a long step (frames far faster than the
// server) still gets the answers of a server that takes its time.
TEST_F(DownloadHelperTest, AnUnpacedRunWaitsForASlowServer) {
    server.setRoute("/slow", {200, "late", {}, 300ms});
    EnvironmentController::addEnvironmentValueForKey(server.url("/slow"), "InternetCheckURL");
    Outcome out;
    int checkSuccesses = 0, checkFailures = 0;
    start(server.url("/slow"), 15, out);
    DownloadHelper::checkInternetConnection(
        host, [&] { ++checkSuccesses; }, [&] { ++checkFailures; });
    // These frames are meant to run out before the server's 300 ms are over, so that a limit on
    // game time would already have failed both requests.
    runFrames(2000);  // at once: more game time than both limits
    // From here each frame has a real pause, which gives the server the time to answer.
    ASSERT_TRUE(pump(
        [&] { return out.completions + out.errors > 0 && checkSuccesses + checkFailures > 0; }));
    EXPECT_EQ(out.completions, 1) << out.error;
    EXPECT_EQ(out.body, "late");
    EXPECT_EQ(checkSuccesses, 1);
    EXPECT_EQ(checkFailures, 0);
}

TEST_F(DownloadHelperTest, ALateAnswerAfterTheTimeOutIsIgnored) {
    useStoppedClock();
    server.setRoute("/slow", {200, "late", {}, 300ms});
    Outcome out;
    start(server.url("/slow"), 0.5f, out);
    // Must come after start, which takes the deadline at 1000.5; the clock then stands at 1001, so
    // the next poll finds the limit passed.
    fakeNow += 1;  // the real clock runs ahead of the server
    ASSERT_TRUE(runUntil([&] { return out.errors > 0; }, 200));
    // Longer than the route's delay of 300 ms, so the frames that follow would deliver the answer
    // if the routine still listened.
    std::this_thread::sleep_for(500ms);  // the answer arrives now
    runFrames(60);
    EXPECT_EQ(out.errors, 1);
    EXPECT_EQ(out.completions, 0);
}

TEST_F(DownloadHelperTest, DestroyingTheHostEndsTheDownloadWithoutACallback) {
    server.setRoute("/slow", {200, "late", {}, 200ms});
    Outcome out;
    start(server.url("/slow"), 15, out);
    engine::destroy(host->gameObject());
    // Outlasts the 200 ms of the route, so an answer exists by the time the frames run and only
    // the end of the routine can keep the callbacks silent.
    std::this_thread::sleep_for(300ms);
    runFrames(1000);
    EXPECT_EQ(out.completions + out.errors, 0);
}

TEST_F(DownloadHelperTest, InternetCheckSucceedsOnAnAnswerAndFailsOnErrorsOrSilence) {
    server.setRoute("/ok", {200, "<html>", {}});
    server.setRoute("/broken", {500, "", {}});
    server.setRoute("/hang", {200, "", {}, 60000ms});
    struct Case {
        const char* path;
        bool success;
    } cases[] = {{"/ok", true}, {"/broken", false}, {"/hang", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Set before the check starts, because the routine reads the address once at its
        // beginning.
        EnvironmentController::addEnvironmentValueForKey(server.url(c.path), "InternetCheckURL");
        EXPECT_EQ(DownloadHelper::internetCheckURL(), server.url(c.path));
        int successes = 0, failures = 0;
        // With the clock stopped, the first two cases cannot time out: the failure for the broken
        // route must come from its status 500.
        useStoppedClock();
        DownloadHelper::checkInternetConnection(
            host, [&] { ++successes; }, [&] { ++failures; });
        // A silent server: given up once five seconds of real time have passed.
        if (std::string(c.path) == "/hang") {
            runFrames(200);
            EXPECT_EQ(failures, 0);
            // The check gives up only when the clock is past its deadline, hence slightly more
            // than its 5 seconds.
            fakeNow += 5.01;
        }
        ASSERT_TRUE(pump([&] { return successes + failures > 0; }));
        runFrames(30);
        EXPECT_EQ(successes, c.success ? 1 : 0);
        EXPECT_EQ(failures, c.success ? 0 : 1);
    }
    EnvironmentController::reset();
    // Once the configuration is reset, the built-in address must come back.
    EXPECT_EQ(DownloadHelper::internetCheckURL(), DownloadHelper::defaultInternetCheckURL);
}

TEST_F(DownloadHelperTest, InternetReachabilityKeepsTheAnswerAndCompletesTheBootItem) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    server.setRoute("/ok", {200, "<html>", {}});
    auto* reach = createObject("reach")->addComponent<InternetReachability>();
    for (const auto& [path, expected] :
         {std::pair{"/ok", true}, std::pair{"/nothing-here", false}}) {
        EnvironmentController::addEnvironmentValueForKey(server.url(path), "InternetCheckURL");
        // Starts from the opposite of the expected answer, so the later comparison passes only if
        // the callback has really written the flag.
        InternetReachability::internetIsAvailable = !expected;
        int completions = 0;
        reach->bootstrap([&] { ++completions; });
        ASSERT_TRUE(pump([&] { return completions > 0; }));
        EXPECT_EQ(InternetReachability::internetIsAvailable, expected);
        EXPECT_EQ(completions, 1);
    }
    EXPECT_TRUE(capture.contains("[InternetReachability] Network available"));
    EXPECT_TRUE(capture.contains("[InternetReachability] Network unreachable"));
    EXPECT_FALSE(reach->shouldCallBootstrapDidComplete());
}
