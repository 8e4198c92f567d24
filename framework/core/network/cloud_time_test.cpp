/*
 * Exercises CloudTime against a loopback SNTP server and a local HTTP server, so that real sockets
 * and threads are used without an outside network. One test checks the reply parser on its own;
 * the others boot a component, step frames and then look at request counts, console lines and the
 * resulting time. Retry ticks follow the engine's frames while attempts and downloads take real
 * time, so the helpers that step frames also sleep, and some wait for an attempt to end.
 * Class-wide state outlives a component, which is why tests that boot repeatedly reset it before
 * each boot.
 */
#include "framework/core/network/cloud_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/console.h"
#include "engine/core/time.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

using namespace std::chrono_literals;
using engine::DateTime;
using engine::TimeSpan;
using testsupport::HttpTestServer;
using testsupport::SntpTestServer;

namespace {

// Ticks are 100 ns, so 10,000 make a millisecond; any finer part is dropped. This is the unit that
// the SNTP server takes.
std::int64_t unixMs(const DateTime& t) {
    return (t.ticks() - DateTime::kUnixEpochTicks) / 10'000;
}

// Holds the SNTP server and the component under test, along with the two ways of stepping frames:
// pump() lets ticks overtake a slow attempt, pumpSettled() does not.
class CloudTimeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Shorter than the 2 s between ticks and than the 3 s that pumpSettled() waits, so that
        // even a silent server's attempt ends in time.
        CloudTime::ntpTimeoutMilliseconds = 1500;
        sntp.setUnixTimeMilliseconds(unixMs(engine::Clock::utcNow()));
    }
    void TearDown() override {
        // Let attempts in flight end before the next test can see their results.
        if (cloud) pump([&] { return !cloud->isCurrentlyChecking(); }, 20000);
        // The time-out is a static that would carry over into later tests. It is restored after
        // the wait above.
        CloudTime::ntpTimeoutMilliseconds = 6000;
        FrameworkFixture::TearDown();
    }

    // All hosts are the same loopback server, so their number sets how many tries a cycle has and
    // not who answers.
    void configure(int hosts = 1) {
        const char* keys[] = {"CloudTimeNTPServer1", "CloudTimeNTPServer2", "CloudTimeNTPServer3"};
        for (int i = 0; i < hosts; ++i)
            EnvironmentController::addEnvironmentValueForKey("127.0.0.1", keys[i]);
        EnvironmentController::addEnvironmentValueForKey(std::to_string(sntp.port()),
                                                         "CloudTimeNTPPort");
    }

    // Runs the two boot steps by hand. The count of 2 shows that both completions are called
    // before the steps return, without waiting for the network.
    void boot() {
        cloud = createObject("cloud")->addComponent<CloudTime>();
        int completions = 0;
        cloud->bootstrap([&] { ++completions; });
        EXPECT_TRUE(cloud->shouldCallBootstrapDidComplete());
        cloud->bootstrapDidComplete([&] { ++completions; });
        EXPECT_EQ(completions, 2);
    }

    // Steps frames while real time passes, so that attempt threads can report.
    bool pump(const std::function<bool()>& done, int maxFrames = 3000) {
        // The short sleep gives the other threads a chance to run. Frames still pass faster than
        // real time, so seconds of ticks can go by while one attempt waits on its socket.
        return runUntil(
            [&] {
                std::this_thread::sleep_for(200us);
                return done();
            },
            maxFrames);
    }

    // The same, but before each frame waits (up to 3 s of real time) for an attempt in
    // flight to end: attempts that each end within their 2 s tick, however slow the
    // machine, so that the count of attempts per tick is fixed.
    bool pumpSettled(const std::function<bool()>& done, int maxFrames,
                     std::chrono::microseconds pause = 200us) {
        return runUntil(
            [&] {
                std::this_thread::sleep_for(pause);
                // The deadline is in real time, because the time-out of the attempt is too. It
                // keeps a stuck attempt from hanging the test run.
                const auto end = std::chrono::steady_clock::now() + 3s;
                while (cloud && cloud->isCurrentlyChecking() &&
                       std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(100us);
                return done();
            },
            maxFrames);
    }

    // Null until a test adds a component, hence the guards in TearDown() and pumpSettled(). Tests
    // that destroy the object boot at once afterwards, which replaces the pointer before it is
    // used again.
    CloudTime* cloud = nullptr;
    SntpTestServer sntp;
};

}  // namespace

// Runs the parser on built replies, without sockets or a component. The accepted cases compare
// exact ticks, the refused ones must leave an error text.
TEST(CloudTimeReply, AcceptsOnlyValidServerRepliesAndReadsTheEra) {
    using Reply = SntpTestServer::Reply;
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        return *DateTime::fromParts(y, mo, d, h, mi, s, engine::DateTimeKind::Utc);
    };
    // An empty time means that the reply must be refused. The first case adds 250 ms, or 2,500,000
    // ticks, to cover the fraction. 06:28:15 on 7 February 2036 is the last second that fits in 32
    // bits, 0xFFFFFFFF, so it stays in the first era, while the date in 2040 has wrapped to a
    // small number and needs 2^32 added.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<DateTime> time;
    } cases[] = {
        {"2024", SntpTestServer::makeReply(Reply::Good, unixMs(at(2024, 1, 15, 12, 0, 0)) + 250),
         at(2024, 1, 15, 12, 0, 0).add(TimeSpan(250 * 10'000))},
        {"1999", SntpTestServer::makeReply(Reply::Good, unixMs(at(1999, 12, 31, 23, 59, 59))),
         at(1999, 12, 31, 23, 59, 59)},
        {"after the 2036 wrap",
         SntpTestServer::makeReply(Reply::Good, unixMs(at(2040, 6, 1, 8, 30, 0))),
         at(2040, 6, 1, 8, 30, 0)},
        {"just before the wrap",
         SntpTestServer::makeReply(Reply::Good, unixMs(at(2036, 2, 7, 6, 28, 15))),
         at(2036, 2, 7, 6, 28, 15)},
        {"short", SntpTestServer::makeReply(Reply::Short, 1), std::nullopt},
        {"client mode", SntpTestServer::makeReply(Reply::WrongMode, 1), std::nullopt},
        {"stratum 0", SntpTestServer::makeReply(Reply::StratumZero, 1), std::nullopt},
        {"zero transmit time", SntpTestServer::makeReply(Reply::ZeroTransmit, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto time = CloudTime::networkTimeFromReply(c.bytes, error);
        // An assertion, because the lines below read c.time, which has a value just when both
        // sides agree.
        ASSERT_EQ(time.has_value(), c.time.has_value()) << c.name << ": " << error;
        if (time) {
            EXPECT_EQ(time->ticks(), c.time->ticks()) << c.name << " " << time->toString();
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
    // A good reply with one byte changed, so the stratum alone can be the cause of the refusal; 16
    // is the first value above the range.
    auto stratum16 = SntpTestServer::makeReply(Reply::Good, 1);
    stratum16[1] = 16;
    std::string error;
    EXPECT_FALSE(CloudTime::networkTimeFromReply(stratum16, error));
    auto longer = SntpTestServer::makeReply(Reply::Good, 1000);
    longer.resize(68);  // extension fields or a MAC after the header
    EXPECT_TRUE(CloudTime::networkTimeFromReply(longer, error));
}

// Covers the two states in which no check can have run: no component in the scene, and one that
// has not booted.
TEST_F(CloudTimeTest, WithoutAComponentOrBeforeBootTheAnswerIsTheEpoch) {
    // The error goes through ZDebug, so its level must let it reach the capture.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    EXPECT_EQ(CloudTime::utcTime(), DateTime::unixEpoch());
    EXPECT_TRUE(CloudTime::IsOffine());
    // The two calls are utcTime() and IsOffine(); neither caches the failed search.
    EXPECT_EQ(capture.count(engine::LogType::Error), 2u);  // each call looks again
    EXPECT_TRUE(
        capture.contains("[CloudTime] Could not locate a CloudTime object. You have to have "
                         "exactly one CloudTime in the scene."));

    cloud = createObject("cloud")->addComponent<CloudTime>();
    EXPECT_EQ(CloudTime::instance(), cloud);
    EXPECT_TRUE(CloudTime::IsOffine());
    EXPECT_FALSE(CloudTime::cloudTimeIsReady());
    cloud->checkCloudTime();  // not booted: nothing starts
    // Long enough for a tick to have come if the call had scheduled one.
    runFrames(300);
    EXPECT_EQ(sntp.requestCount(), 0u);
}

// Fills the bag without booting, so no attempt starts and the default hosts are not contacted.
TEST_F(CloudTimeTest, ServerBagComesFromTheConfigurationOrTheDefaults) {
    struct Case {
        std::vector<std::string> configured;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"0.pool.ntp.org", "1.pool.ntp.org", "2.pool.ntp.org"}},
        {{"a.example"}, {"a.example"}},
        {{"a.example", "b.example"}, {"a.example", "b.example"}},
    };
    for (const auto& c : cases) {
        // Removes the hosts of the case before, which would otherwise be counted in this one.
        EnvironmentController::reset();
        const char* keys[] = {"CloudTimeNTPServer1", "CloudTimeNTPServer2", "CloudTimeNTPServer3"};
        for (std::size_t i = 0; i < c.configured.size(); ++i)
            EnvironmentController::addEnvironmentValueForKey(c.configured[i], keys[i]);
        auto* fresh = createObject("cloud")->addComponent<CloudTime>();
        fresh->fillServerBag();
        std::vector<std::string> bag;
        for (int i = 0; i < fresh->poolBag().Count(); ++i) bag.push_back(fresh->poolBag()[i]);
        // Sorted so that the order inside the bag does not matter; the expected lists are in
        // sorted order already.
        std::sort(bag.begin(), bag.end());
        EXPECT_EQ(bag, c.expected);
    }
}

// The device clock 120.7 s ahead of the network gives an offset of 120, 120.7 s behind
// one of -120 (truncated toward zero); either way utcTime is the device time minus it.
TEST_F(CloudTimeTest, SynchronisesOverUdpAndKeepsTheTruncatedOffset) {
    configure();
    engine::ConsoleCapture capture;  // the success line prints while ZDebug is silent
    for (double skew : {120.7, -120.7}) {
        SCOPED_TRACE(skew);
        // Without this the second pass would find the first pass's time still ready, and the wait
        // below would end at once.
        CloudTime::resetClassState();
        const DateTime device = engine::Clock::utcNow();
        // The server is set to the device time minus the skew: with 120.7 it runs 120.7 s behind
        // the device, with -120.7 ahead of it.
        sntp.setUnixTimeMilliseconds(unixMs(device) - static_cast<std::int64_t>(skew * 1000));
        // The clock then moves by the explicit advance below and not with the frames, which lets
        // the times be compared for equality.
        harness().setClockFollowsFrames(false);
        if (cloud) engine::destroyImmediate(cloud->gameObject());
        // Offline until the first answer; checked before the boot, because a loopback
        // answer may arrive while the boot's first attempt is still starting.
        EXPECT_TRUE(CloudTime::IsOffine());
        boot();
        ASSERT_TRUE(pump([] { return CloudTime::cloudTimeIsReady(); }));
        const std::int64_t offset = skew > 0 ? 120 : -120;
        // The expected value uses the whole seconds, so at a skew of 120.7 the answer is 0.7 s
        // ahead of the server's time.
        EXPECT_EQ(CloudTime::utcTime(),
                  engine::Clock::utcNow().add(TimeSpan(-offset * TimeSpan::kTicksPerSecond)));
        EXPECT_FALSE(CloudTime::IsOffine());
        EXPECT_FALSE(cloud->isCurrentlyChecking());
        // The device clock moves on; the network time moves with it.
        engine::Clock::advance(TimeSpan::fromSeconds(30));
        EXPECT_EQ(CloudTime::utcTime(),
                  engine::Clock::utcNow().add(TimeSpan(-offset * TimeSpan::kTicksPerSecond)));
    }
    const auto request = sntp.lastRequest();
    // An assertion, since the next lines index into the request. Apart from the first byte the
    // packet is all zero.
    ASSERT_EQ(request.size(), 48u);
    EXPECT_EQ(request[0], 0x1B);
    EXPECT_TRUE(
        std::all_of(request.begin() + 1, request.end(), [](std::uint8_t b) { return b == 0; }));
    // The text stops at the tens of the minutes, so the exact minute and second are left open.
    EXPECT_TRUE(capture.contains(engine::LogType::Info,
                                 "[CloudTime] Success: Monday, 15 January 2024 11:5"));
    // A success ends the ticks: no further attempt.
    const std::size_t requests = sntp.requestCount();
    // The condition is never true, so this steps all 600 frames, enough for several ticks. The one
    // tick still pending finds the time ready and returns without scheduling another.
    pump([] { return false; }, 600);
    EXPECT_EQ(sntp.requestCount(), requests);
}

TEST_F(CloudTimeTest, BadRepliesAreRefusedAndCountAsFailedAttempts) {
    using Reply = SntpTestServer::Reply;
    configure();
    engine::ConsoleCapture capture;  // the failure line prints while ZDebug is silent
    for (Reply reply : {Reply::Short, Reply::WrongMode, Reply::StratumZero, Reply::ZeroTransmit}) {
        SCOPED_TRACE(static_cast<int>(reply));
        // Also clears the mark that a failure was warned about, which is why each case starts with
        // a warning again.
        CloudTime::resetClassState();
        sntp.setReply(reply);
        // The server counts across all cases, so the difference is what belongs to this one.
        const std::size_t before = sntp.requestCount();
        if (cloud) engine::destroyImmediate(cloud->gameObject());
        boot();
        // One host: the first attempt, a second at the 2 s tick, the fallback at 4 s.
        pumpSettled([] { return false; }, 8 * 60);
        EXPECT_EQ(sntp.requestCount() - before, 2u);
        EXPECT_TRUE(CloudTime::IsOffine());
        EXPECT_EQ(CloudTime::serverDate(), DateTime());
        EXPECT_FALSE(cloud->isCurrentlyChecking());
    }
    // Each case's first failure is one warning, its second an info line; nothing is red.
    EXPECT_EQ(capture.count(engine::LogType::Error), 0u);
    // Four cases with one warning each. No fallback endpoint is configured, so lastResort()
    // returns without adding a warning of its own.
    EXPECT_EQ(capture.count(engine::LogType::Warning), 4u);
    EXPECT_TRUE(capture.contains(engine::LogType::Warning, "[CloudTime] NtpImpl() failed: "));
    EXPECT_TRUE(capture.contains(engine::LogType::Info, "[CloudTime] NtpImpl() failed: "));
}

// Three hosts failing within each tick: attempts at 0, 2, 4 and 6 s, the fallback at 8 s.
TEST_F(CloudTimeTest, TicksUseUpTheTriesThenTheHttpFallbackRuns) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    configure(3);
    sntp.setReply(SntpTestServer::Reply::Short);
    HttpTestServer http;
    // Negative until the fallback line is first seen, so that later frames do not overwrite the
    // moment.
    double fallbackAt = -1;
    const DateTime network =
        *DateTime::fromParts(2023, 11, 14, 22, 13, 20, engine::DateTimeKind::Utc);
    http.setHandler("/time", [&](const HttpTestServer::Request&) {
        return HttpTestServer::Response{200, "1700000000.5", {}};
    });
    EnvironmentController::addEnvironmentValueForKey(http.url("/time"),
                                                     "CloudTimeHTTPFallbackEndpoint");
    harness().setClockFollowsFrames(false);
    const double start = engine::Time::timeAsDouble();
    boot();
    // Waiting for each attempt keeps a tick from finding one in flight, which would use up a try
    // without a request. The longer pause gives the download real time to finish.
    ASSERT_TRUE(pumpSettled(
        [&] {
            if (fallbackAt < 0 && capture.contains("Falling back to HTTP"))
                fallbackAt = engine::Time::timeAsDouble() - start;
            return CloudTime::cloudTimeIsReady();
        },
        3000, 1000us));
    // The first attempt plus one for each of the three tries.
    EXPECT_EQ(sntp.requestCount(), 4u);
    EXPECT_NEAR(fallbackAt, 8.0, 0.05);
    EXPECT_EQ(http.requestCount(), 1u);
    // The body ends in .5, and half a second is 5,000,000 ticks, so this also shows that the
    // fraction of a second survives the parsing.
    EXPECT_EQ(CloudTime::serverDate().ticks(), network.add(TimeSpan(5'000'000)).ticks());
    const std::int64_t offset =
        (engine::Clock::utcNow() - network.add(TimeSpan(5'000'000))).ticks() /
        TimeSpan::kTicksPerSecond;
    EXPECT_EQ(CloudTime::utcTime(),
              engine::Clock::utcNow().add(TimeSpan(-offset * TimeSpan::kTicksPerSecond)));
    EXPECT_TRUE(
        capture.contains("[CloudTime] Didn't work the first time, let's try again. [tryCount:2]"));
    EXPECT_TRUE(
        capture.contains("[CloudTime] Didn't work the first time, let's try again. [tryCount:0]"));
    EXPECT_TRUE(capture.contains("[CloudTime] Didn't work at all. Falling back to HTTP"));
    EXPECT_TRUE(capture.contains("[CloudTime] checkCloudTime [already checking?:False]"));
}

// A silent NTP host and a working fallback: the fallback succeeds while the attempt is
// still in flight; the attempt's late failure must not undo that success.
TEST_F(CloudTimeTest, AFailureArrivingAfterASuccessOfTheSameCheckChangesNothing) {
    // Replaces the shorter value from SetUp(), so that the attempt is still waiting in real time
    // when the frames reach the fallback.
    CloudTime::ntpTimeoutMilliseconds = 5000;
    engine::ConsoleCapture capture;
    configure();
    sntp.setReply(SntpTestServer::Reply::Silent);
    HttpTestServer http;
    http.setHandler("/time", [&](const HttpTestServer::Request&) {
        return HttpTestServer::Response{200, "1700000000", {}};
    });
    EnvironmentController::addEnvironmentValueForKey(http.url("/time"),
                                                     "CloudTimeHTTPFallbackEndpoint");
    harness().setClockFollowsFrames(false);
    boot();
    // This must be pump(): pumpSettled() would hold the frames until the attempt ended, and the
    // overlap under test would not occur.
    ASSERT_TRUE(pump([] { return CloudTime::cloudTimeIsReady(); }));
    ASSERT_EQ(http.requestCount(), 1u);
    // Checks the premise: had the attempt failed already, the rest would pass without testing a
    // late failure.
    ASSERT_FALSE(capture.contains("NtpImpl() failed")) << "the attempt ended before the fallback";
    // The attempt times out on its own thread; then a few more frames for its report.
    ASSERT_TRUE(pump([&] { return capture.contains("NtpImpl() failed"); }, 200000));
    // Stops early if the time is lost, else runs 300 frames. The failure line is logged before
    // fail() is called, so seeing the line is not yet proof that the result was handled.
    pump([] { return !CloudTime::cloudTimeIsReady(); }, 300);
    EXPECT_TRUE(CloudTime::cloudTimeIsReady());
    EXPECT_FALSE(CloudTime::IsOffine());
    EXPECT_EQ(CloudTime::serverDate(), DateTime::fromUnixSeconds(1700000000));
}

// Each case lets the NTP attempts fail first, then checks which reason the fallback logs and that
// the time stays missing.
TEST_F(CloudTimeTest, FallbackAnswersThatAreNoTimeFail) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    configure();
    sntp.setReply(SntpTestServer::Reply::StratumZero);
    HttpTestServer http;
    // The status 500 case carries a body that would be a valid time, so the refusal must come from
    // the status. The last case sets the key to an empty text, which is reported without a
    // download, unlike a missing key.
    struct Case {
        std::string body;
        int status;
        bool useEndpoint;
        std::string reason;
    } cases[] = {
        {"not a number", 200, true, "The answer is not a positive number of seconds"},
        {"0", 200, true, "The answer is not a positive number of seconds"},
        {"-5", 200, true, "The answer is not a positive number of seconds"},
        {"", 200, true, "The answer is not a positive number of seconds"},
        {"1700000000", 500, true, "  -->ERROR:HTTP/1.1 500 Internal Server Error"},
        {"", 200, false, "URL is null or empty, skipping."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body + " " + c.reason);
        // Drops the lines of the case before, as the wait below would otherwise end on an old
        // failure line.
        capture.clear();
        CloudTime::resetClassState();
        http.setRoute("/time", {c.status, c.body, {}});
        EnvironmentController::addEnvironmentValueForKey(c.useEndpoint ? http.url("/time") : "",
                                                         "CloudTimeHTTPFallbackEndpoint");
        if (cloud) engine::destroyImmediate(cloud->gameObject());
        boot();
        // A real pause per frame leaves the fallback download time to answer.
        ASSERT_TRUE(pumpSettled(
            [&] {
                return capture.contains(
                    "[CloudTime] CloudTimeHTTPFallbackEndpoint failed. Oh well. ");
            },
            3000, 1000us));
        EXPECT_TRUE(capture.contains(c.reason));
        EXPECT_TRUE(CloudTime::IsOffine());
    }
}

TEST_F(CloudTimeTest, WithoutAFallbackEndpointNothingMoreIsTriedUntilTheNextResume) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    configure();
    sntp.setReply(SntpTestServer::Reply::Short);
    boot();
    // Runs far past the tick that gives up, so any further attempt would show in the counts.
    pumpSettled([] { return false; }, 20 * 60);
    EXPECT_EQ(sntp.requestCount(), 2u);
    EXPECT_EQ(capture.count("Didn't work at all"), 1u);
    // A resume starts a new cycle, which now succeeds.
    sntp.setReply(SntpTestServer::Reply::Good);
    // The two events are delivered separately to show that pausing sends nothing and that the
    // resume does. The last attempt has ended by now, so checkCloudTime() is free to start a new
    // cycle.
    engine().queuePause(true);
    engine().deliverEvents();
    EXPECT_EQ(sntp.requestCount(), 2u);  // pausing does nothing
    engine().queuePause(false);
    engine().deliverEvents();
    ASSERT_TRUE(pump([] { return CloudTime::cloudTimeIsReady(); }));
    // The two failed requests and the one of the new cycle.
    EXPECT_EQ(sntp.requestCount(), 3u);
}

TEST_F(CloudTimeTest, ResumeClearsTheTimeAtOnceAndAnAttemptInFlightDecides) {
    configure();
    boot();
    ASSERT_TRUE(pump([] { return CloudTime::cloudTimeIsReady(); }));
    // With no answer coming, the attempt that the resume starts stays in flight while the checks
    // below run.
    sntp.setReply(SntpTestServer::Reply::Silent);
    engine().queuePause(false);
    engine().deliverEvents();
    // No frame has been stepped since the event, so it is the resume handler itself that cleared
    // the time.
    EXPECT_TRUE(CloudTime::IsOffine());
    EXPECT_EQ(CloudTime::utcTime(), DateTime::unixEpoch());
    EXPECT_TRUE(cloud->isCurrentlyChecking());
    // A second resume while that attempt is in flight only clears the flag again: the
    // attempt in flight decides.
    ASSERT_TRUE(sntp.waitForRequests(2, 2000ms));
    const std::size_t requests = sntp.requestCount();
    engine().queuePause(false);
    engine().deliverEvents();
    // Leaves time for a wrongly started extra attempt to reach the server. No frames pass here, so
    // a retry tick cannot add a request.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sntp.requestCount(), requests);
    EXPECT_TRUE(CloudTime::IsOffine());
    // The attempt times out and its failure ends the check, which leaves the time missing as the
    // resume had made it.
    ASSERT_TRUE(pump([&] { return !cloud->isCurrentlyChecking(); }, 20000));
    EXPECT_TRUE(CloudTime::IsOffine());
}
