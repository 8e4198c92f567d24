/*
 * Checks the provider against a fake analytics service: what is forwarded before and after boot,
 * and what the two static readers answer for each kind of value.
 */
#include "framework/services/analytics/standard_events_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/framework/framework_fixture.h"

namespace {

class StandardEventsProviderTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The test keeps its own pointer to the installed fake, so it can read back what arrived
        // there.
        service = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(service);
    }
    std::shared_ptr<engine::FakeAnalyticsService> service;
};

TEST_F(StandardEventsProviderTest, EventsGoOnToTheEngineProviderItMakesAtBoot) {
    StandardEventsProvider provider;
    engine::AnalyticsEventData data;
    data.set("score", engine::Value(std::string("12")));
    provider.logEvent("BEFORE_BOOT", data);  // nothing to forward to yet
    EXPECT_TRUE(service->events().empty());

    provider.bootstrap();
    ASSERT_NE(provider.engineAnalytics, nullptr);
    provider.logEvent("GAMEPLAY_ROUND_OVER", data);
    // A size of one also shows that the event sent before boot was dropped, not held back and sent
    // later.
    ASSERT_EQ(service->events().size(), 1u);
    EXPECT_EQ(service->events()[0].name, "GAMEPLAY_ROUND_OVER");
    // The user id and flushes stay the base's: they do nothing.
    provider.setUserID("player-7");
    provider.flushEvents();
    EXPECT_EQ(service->userId(), "");
    EXPECT_EQ(service->flushes(), 0);
}

// Needs no fixture, since the readers touch only the data map.
TEST(StandardEventsProviderReaders, AnswerTheValueOrTheNeutralOne) {
    engine::AnalyticsEventData data;
    data.set("text", engine::Value(std::string("ten")));
    data.set("count", engine::Value(7));
    data.set("ratio", engine::Value(0.5));
    data.set("flag", engine::Value(true));
    struct Case {
        const char* key;
        const char* text;
        int number;
    };
    // Only "count" holds an integer, so it alone gives a number other than 0; "ratio" reads as
    // "0.5" in text but as 0 in number.
    for (const Case& c : {Case{"text", "ten", 0}, Case{"count", "7", 7}, Case{"ratio", "0.5", 0},
                          Case{"flag", "True", 0}, Case{"missing", "NoData", 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(StandardEventsProvider::safeEventDataString(c.key, data), c.text);
        EXPECT_EQ(StandardEventsProvider::safeEventDataInt(c.key, data), c.number);
    }
}

}  // namespace
