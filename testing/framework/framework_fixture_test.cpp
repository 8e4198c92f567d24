/*
 * Fills the framework's process-wide state with leftovers, calls the reset once and checks what
 * remains. Flags and registries are read back directly, while the log level and format are judged
 * by what a captured console receives. A second reset at the end clears up after that logging
 * check.
 */
#include "testing/framework/framework_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/console.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/remote_settings.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/services/analytics/analytics_controller.h"

namespace {

// Every piece of state a test may leave behind is back to a new process's after one call.
TEST(FrameworkStateReset, BringsEveryProcessWideStateBackToAFreshStart) {
    // The harness is built by hand because this is a plain TEST: with the fixture, resets would
    // also run outside the call under test.
    EngineHarness harness;
    engine::GameObject* owner = harness.createObject("owner");
    EnvironmentController::addEnvironmentValueForKey("left over", "leak");
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    ZDebug::SetLogFormat(ZDebug::LogFormat::Timestamped);
    NotificationServer::instance().addObserver(owner, "LeakNotification", [] {});
    // A registration and a queued line are separate leftovers, checked below by hasFunction and
    // queuedLineCount.
    CommandDispatch::dispatcher().registerFunction("leak", [](Command&) {});
    CommandDispatch::dispatcher().addCommand("leak");
    AnalyticsController::sendAnalytics = true;
    InternetReachability::internetIsAvailable = true;
    GameStateController::gameIsPaused = true;
    GameStateController::gameSpeed = 3.0f;
    // The test keeps its own pointer to the fake, so the object outlives the reset and the later
    // comparison cannot meet a new object at the same address.
    auto remote = std::make_shared<engine::FakeRemoteSettings>();
    engine::RemoteSettings::install(remote);
    auto analytics = std::make_shared<engine::FakeAnalyticsService>();
    engine::AnalyticsService::install(analytics);

    resetFrameworkState();

    EXPECT_FALSE(EnvironmentController::stringForKey("leak").has_value());
    EXPECT_EQ(NotificationServer::instance().observerCount("LeakNotification"), 0u);
    EXPECT_FALSE(CommandDispatch::dispatcher().hasFunction("leak"));
    EXPECT_EQ(CommandDispatch::dispatcher().queuedLineCount(), 0u);
    EXPECT_FALSE(BootController::bootstrapIsComplete());
    EXPECT_FALSE(CloudTime::cloudTimeIsReady());
    EXPECT_FALSE(AnalyticsController::sendAnalytics);
    EXPECT_FALSE(InternetReachability::internetIsAvailable);
    EXPECT_FALSE(GameStateController::gameIsPaused);
    EXPECT_EQ(GameStateController::gameSpeed, 1.0f);
    EXPECT_NE(engine::RemoteSettings::current(), remote);
    EXPECT_NE(engine::AnalyticsService::current(), analytics);
    // Logging is silent again, in the standard format.
    engine::ConsoleCapture capture;
    ZDebug::Log("not printed");
    EXPECT_TRUE(capture.lines().empty());
    // Only the level is raised again. The exact match on the text below therefore also shows that
    // the format left Timestamped.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    ZDebug::Log("printed");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, "printed");
    resetFrameworkState();
}

}  // namespace
