/*
 * Tests the analytics controller together with the real platform provider, against a fake
 * analytics service and a recorder of log lines. The usual path is configure(), boot(), a call on
 * the controller, then a look at what the fake received and what was logged. One test bypasses the
 * boot to insert providers of its own, and the bucketing helpers are tested without the fixture.
 */
#include "framework/services/analytics/analytics_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

// A provider that records the events it receives, or fails while told to.
class RecordingProvider : public AnalyticsProvider {
  public:
    // The list belongs to the test and must outlive the provider, which keeps only the pointer.
    explicit RecordingProvider(std::vector<std::string>* received, bool throws = false)
        : received_(received), throws_(throws) {}
    void logEvent(std::string_view eventType, const engine::AnalyticsEventData&) override {
        // Throws before recording, so a failing provider leaves no entry in the shared list.
        if (throws_) throw std::runtime_error("queue full");
        received_->push_back(std::string(eventType));
    }
    std::string_view typeName() const override {
        return throws_ ? "FailingProvider" : "RecordingProvider";
    }

  private:
    std::vector<std::string>* received_;
    bool throws_;
};

class AnalyticsControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the fake is installed before any test boots the
        // controller or sends through it.
        FrameworkFixture::SetUp();
        service = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(service);
        log = std::make_unique<FrameLogRecorder>();
        // Lets every log level through, since the tests count logged messages.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        controller = createObject("Analytics")->addComponent<AnalyticsController>();
    }
    void TearDown() override {
        // The recorder goes before the framework is torn down, the reverse of the order in
        // SetUp().
        log.reset();
        FrameworkFixture::TearDown();
    }

    // Only writes the settings; they take effect at the next boot(). The parameter named service
    // hides the fixture's fake inside this method.
    void configure(bool send, bool enable, bool service) {
        EnvironmentController::addEnvironmentValueForKey(send ? "yes" : "no", "sendAnalytics");
        EnvironmentController::addEnvironmentValueForKey(enable ? "yes" : "no", "enable analytics");
        EnvironmentController::addEnvironmentValueForKey(service ? "yes" : "no",
                                                         "enable analytics service");
    }

    void boot() {
        bool completed = false;
        controller->bootstrap([&completed] { completed = true; });
        // Checks that the completion has run by the time bootstrap() returns. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(completed);
    }

    std::shared_ptr<engine::FakeAnalyticsService> service;
    AnalyticsController* controller = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(AnalyticsControllerTest, IsReadyOnlyWithBothSwitchesAndAProvider) {
    struct Case {
        bool send, enable, service, ready;
    };
    // One case with everything on, then one for each switch turned off alone. The same controller
    // is booted four times, which also relies on each boot clearing the provider list: the last
    // case would otherwise still find a provider and be ready.
    for (const Case& c : {Case{true, true, true, true}, Case{true, false, true, false},
                          Case{false, true, true, false}, Case{true, true, false, false}}) {
        configure(c.send, c.enable, c.service);
        boot();
        EXPECT_EQ(controller->ready(), c.ready) << c.send << c.enable << c.service;
        EXPECT_EQ(AnalyticsController::sendAnalytics, c.send && c.enable);
        // The boot counts as completed even when analytics ends up switched off.
        EXPECT_TRUE(controller->bootstrapCompleted);
    }
}

TEST_F(AnalyticsControllerTest, NotReadyEventsAreRefusedWithAnError) {
    // Both switches are on, so the missing provider is the sole reason for the refusal.
    configure(true, true, false);
    boot();
    controller->logEvent("GAMEPLAY_GAME_START", {});
    EXPECT_EQ(log->count("[AnalyticsController] Unable to log event 'GAMEPLAY_GAME_START' - The "
                         "analytics controller "
                         "is not ready yet"),
              1);
    EXPECT_TRUE(service->events().empty());
}

TEST_F(AnalyticsControllerTest, EventsReachThePlatformServiceInKeyOrder) {
    configure(true, true, true);
    boot();
    engine::AnalyticsEventData data;
    data.set("score", "10");
    data.set("challenge", "none");
    data.set("score", "12");  // replaced in place
    controller->logEvent("GAMEPLAY_ROUND_OVER", data);
    ASSERT_EQ(service->events().size(), 1u);
    const auto& sent = service->events()[0];
    EXPECT_EQ(sent.name, "GAMEPLAY_ROUND_OVER");
    // Three set() calls leave two entries: the second "score" overwrites the value 10 with 12 and
    // keeps its first position ahead of "challenge".
    ASSERT_EQ(sent.data.size(), 2u);
    EXPECT_EQ(sent.data.entries()[0].first, "score");
    EXPECT_EQ(sent.data.entries()[0].second.as<std::string>(), "12");
    EXPECT_EQ(sent.data.entries()[1].first, "challenge");
}

// Sends three events: one with a reserved name, one with reserved keys, and one that has the
// prefix only in the middle of a key. Just the last may reach the service.
TEST_F(AnalyticsControllerTest, ReservedNamesAreRefusedByThePlatformProvider) {
    configure(true, true, true);
    boot();
    const std::string prefix(engine::AnalyticsService::kReservedPrefix);

    controller->logEvent(prefix + "event", {});
    engine::AnalyticsEventData badKey;
    badKey.set("fine", "1");
    badKey.set(prefix + "key", "2");
    // A second bad key, to show that the check stops at the first: the event yields one error, not
    // two.
    badKey.set(prefix + "other", "3");
    controller->logEvent("CUSTOM", badKey);
    engine::AnalyticsEventData laterInText;
    laterInText.set("my_" + prefix + "key", "1");
    controller->logEvent("CUSTOM_OK", laterInText);

    EXPECT_EQ(log->count("Event '" + prefix + "event' not sent"), 1);
    EXPECT_EQ(log->count("Event 'CUSTOM' not sent: its key '" + prefix + "key'"), 1);
    // One error for the name and one for the keys; the accepted event adds none.
    EXPECT_EQ(log->count(engine::LogType::Error), 2);
    ASSERT_EQ(service->events().size(), 1u);
    EXPECT_EQ(service->events()[0].name, "CUSTOM_OK");
}

TEST_F(AnalyticsControllerTest, AServiceRefusalIsLogged) {
    configure(true, true, true);
    boot();
    // The event passes the provider's own checks, so the error comes from the result the service
    // returns.
    service->setResult(engine::AnalyticsResult::TooManyRequests);
    controller->logEvent("GAMEPLAY_GAME_START", {});
    EXPECT_EQ(
        log->count("'GAMEPLAY_GAME_START' was refused by the analytics service: TooManyRequests"),
        1);
}

// The failing provider is placed first, so the second receives the event only if the loop survives
// the exception. No boot is run, since it would clear the two providers added by hand.
TEST_F(AnalyticsControllerTest, AFailingProviderNeverStopsTheOthers) {
    configure(true, true, false);
    std::vector<std::string> received;
    controller->providers.push_back(std::make_unique<RecordingProvider>(&received, true));
    controller->providers.push_back(std::make_unique<RecordingProvider>(&received));
    // The boot builds the list from configuration: switch on by hand around these two.
    AnalyticsController::sendAnalytics = true;
    controller->bootstrapCompleted = true;

    controller->logEvent("GAMEPLAY_GAME_START", {});

    // A single entry shows that the second provider was reached and that the first recorded
    // nothing.
    EXPECT_EQ(received, (std::vector<std::string>{"GAMEPLAY_GAME_START"}));
    EXPECT_EQ(
        log->count("[AnalyticsController] Error logging event 'GAMEPLAY_GAME_START' for provider "
                   "'FailingProvider': queue full"),
        1);
}

// The first half runs without a provider and expects one error per call; the second boots the same
// controller with the platform provider and expects both calls to arrive.
TEST_F(AnalyticsControllerTest, UserIdsAndFlushesFanOutOnlyWhenReady) {
    configure(true, true, false);
    boot();
    controller->setUserID("player-7");
    controller->flushEvents();
    EXPECT_EQ(log->count("[AnalyticsController] Unable to set user ID 'player-7' - The analytics "
                         "controller is not ready yet"),
              1);
    EXPECT_EQ(log->count("[AnalyticsController] Unable to flush events - The analytics "
                         "controller is not ready yet"),
              1);
    configure(true, true, true);
    boot();
    controller->setUserID("player-7");
    controller->flushEvents();
    EXPECT_EQ(service->userId(), "player-7");
    // Exactly one flush: the refused one from the first half was dropped, not kept for later.
    EXPECT_EQ(service->flushes(), 1);
}

TEST(AnalyticsBuckets, RoundAndGroupAsTheEventDataNeeds) {
    EXPECT_EQ(AnalyticsController::roundTime(75, 600), 60);
    // 700 is first cut to 690 and then limited to 600.
    EXPECT_EQ(AnalyticsController::roundTime(700, 600), 600);
    // Division truncates toward zero, so -45 becomes -30 before the lower bound lifts it to 0.
    EXPECT_EQ(AnalyticsController::roundTime(-45, 600), 0);
    EXPECT_EQ(AnalyticsController::roundTime(45.0f, 600.0f), 60.0f);  // 1.5 rounds to 2
    EXPECT_EQ(AnalyticsController::roundTime(75.0f, 600.0f), 60.0f);  // 2.5 rounds to 2
    EXPECT_EQ(AnalyticsController::groupIntToIncrement(10.0), 3);
    EXPECT_EQ(AnalyticsController::groupIntToIncrement(-4.0), 0);
}

}  // namespace
