/*
 * Tests the text of the debug messages through the captured console and a JSON parser, and the
 * sender through a local HTTP server. The logger's state is static, so the fixture resets it
 * before and after each test.
 */
#include "framework/core/network/zweb_debug.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/console.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"

using namespace std::chrono_literals;

namespace {

class ZWebDebugTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        ZWebDebug::resetClassState();
        // Opens the log to info lines, which the captured messages need.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    }
    void TearDown() override {
        ZWebDebug::resetClassState();
        FrameworkFixture::TearDown();
    }
};

TEST_F(ZWebDebugTest, LogsOneJsonObjectPerMessageOnceNamed) {
    engine::ConsoleCapture capture;
    ZWebDebug::Log("early");
    EXPECT_TRUE(capture.lines().empty());

    ZWebDebug::SetGameName("Other");
    // The second name replaces the first, as the expected line below shows.
    ZWebDebug::SetGameName("Wembry");
    ZWebDebug::Log("Hello");
    ZWebDebug::Log("Again");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text,
              std::string("Weblog: ") + std::string(ZWebDebug::kDefaultLogURL) +
                  " { \"message\":\"Hello\",\"game\":\"Wembry\",\"user\":\"none\"}");

    // The message is an info line, so at this level it is dropped and the count stays at 2.
    ZDebug::SetLogLevel(ZDebug::LogLevel::WarningAndAbove);
    ZWebDebug::Log("quiet");
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(ZWebDebugTest, ValuesAreEscapedIntoValidJson) {
    ZWebDebug::SetGameName("say \"hi\"");
    // Ends in a byte that is never valid in UTF-8; the parse below succeeds only because that byte
    // is replaced.
    const std::string hostile = "quote \" backslash \\ newline \n tab \t bell \x07 bad \xff";
    const nlohmann::json parsed = nlohmann::json::parse(ZWebDebug::jsonFor(hostile));
    EXPECT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed.at("game"), "say \"hi\"");
    // The first 40 bytes end with the word bell, so the comparison stops before the replaced byte,
    // where the texts must differ.
    EXPECT_EQ(parsed.at("message").get<std::string>().substr(0, 40), hostile.substr(0, 40));
    EXPECT_EQ(parsed.begin().key(), "game");  // nlohmann sorts; the text keeps the order:
    const std::string text = ZWebDebug::jsonFor("m");
    EXPECT_LT(text.find("\"message\""), text.find("\"game\""));
    EXPECT_LT(text.find("\"game\""), text.find("\"user\""));
}

TEST_F(ZWebDebugTest, SenderPostsToTheConfiguredAddress) {
    testsupport::HttpTestServer server;
    // Must come before getWebLogger, which reads the address only when it creates the sender.
    EnvironmentController::addEnvironmentValueForKey(server.url("/gelf"), "webLogURL");
    WebDebugLogger* logger = ZWebDebug::getWebLogger();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(ZWebDebug::getWebLogger(), logger);
    EXPECT_EQ(logger->gameObject()->name(), "WebDebugLogger");
    EXPECT_EQ(ZWebDebug::logURL(), server.url("/gelf"));
    // The user is this run's local time in ticks: a large decimal number.
    const nlohmann::json object = nlohmann::json::parse(ZWebDebug::jsonFor("x"));
    // At 100 ns each, this many ticks are about 1901 years, so a present-day clock that counts
    // from the year 1 is well above it.
    EXPECT_GT(std::stoll(object.at("user").get<std::string>()), 600'000'000'000'000'000LL);

    logger->sendLog(ZWebDebug::logURL(), ZWebDebug::jsonFor("posted"));
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(request.body).at("message"), "posted");
    // The routine ends once the request is done.
    const auto end = std::chrono::steady_clock::now() + 10s;
    // The routine looks at its request once per frame, so frames must run for it to end; the time
    // bound turns a hang into a failed check.
    while (logger->routineCount() != 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
        runFrames(1);
    }
    EXPECT_EQ(logger->routineCount(), 0u);
}

}  // namespace
