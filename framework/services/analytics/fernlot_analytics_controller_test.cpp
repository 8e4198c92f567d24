#include "framework/services/analytics/fernlot_analytics_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

class FernlotAnalyticsControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        for (const char* key : {"sendAnalytics", "enable analytics", "enable analytics service"}) {
            EnvironmentController::addEnvironmentValueForKey("yes", key);
        }
        service = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(service);
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        catalogue = createObject("Analytics")->addComponent<FernlotAnalyticsController>();
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    // The boot item's pass, then the scene's signal.
    void bootAndSignal() {
        bool completed = false;
        catalogue->bootstrap([&completed] { completed = true; });
        ASSERT_TRUE(completed);
        NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
    }

    std::shared_ptr<engine::FakeAnalyticsService> service;
    FernlotAnalyticsController* catalogue = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(FernlotAnalyticsControllerTest, NothingIsSentBeforeTheScenesSignal) {
    bool completed = false;
    catalogue->bootstrap([&completed] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_FALSE(catalogue->ready());
    catalogue->logEventMailingListClick("MainMenu");
    EXPECT_TRUE(service->events().empty());
    EXPECT_TRUE(log->lines().empty());

    NotificationServer::instance().postNotification("AnalyticsCanBootNotification");
    EXPECT_TRUE(catalogue->ready());
    // Later signals find no observer.
    EXPECT_EQ(NotificationServer::instance().observerCount("AnalyticsCanBootNotification"), 0u);
}

TEST_F(FernlotAnalyticsControllerTest, TheMailingListClickCarriesTheButtonLocation) {
    bootAndSignal();
    catalogue->logEventMailingListClick("OptionsPanel");
    ASSERT_EQ(service->events().size(), 1u);
    const auto& sent = service->events()[0];
    EXPECT_EQ(sent.name, "GAMEPLAY_MAILING_LIST_CLICK");
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data.find("button_location")->as<std::string>(), "OptionsPanel");
    EXPECT_EQ(log->count("[FernlotAnalyticsController] Mailing list button click"), 1);
}

TEST_F(FernlotAnalyticsControllerTest, ACallersMapBecomesTheWorkingDictionary) {
    bootAndSignal();
    auto extra = std::make_shared<engine::AnalyticsEventData>();
    extra->set("button_location", "stale");
    extra->set("level", "3");
    catalogue->logEventMailingListClick("MainMenu", extra);
    catalogue->logEventMailingListClick("ConfirmationPanel");

    ASSERT_EQ(service->events().size(), 2u);
    const auto& first = service->events()[0];
    EXPECT_EQ(first.source, extra.get());
    EXPECT_EQ(first.data.find("button_location")->as<std::string>(),
              "MainMenu");  // the event's own key wins
    EXPECT_EQ(first.data.find("level")->as<std::string>(), "3");
    // The next event without a map reuses the same object, emptied first.
    const auto& second = service->events()[1];
    EXPECT_EQ(second.source, extra.get());
    EXPECT_EQ(second.data.size(), 1u);
    EXPECT_EQ(catalogue->analyticsDictCache, extra);
}

TEST_F(FernlotAnalyticsControllerTest, TheInstanceIsFoundCachedAndLookedForAgain) {
    EXPECT_EQ(FernlotAnalyticsController::instance(), catalogue);
    engine::destroyImmediate(catalogue->gameObject());
    log->clear();
    EXPECT_EQ(FernlotAnalyticsController::instance(), nullptr);
    EXPECT_EQ(log->count("[FernlotAnalyticsController] Could not locate a "
                         "FernlotAnalyticsController object. You have "
                         "to have exactly one FernlotAnalyticsController in the scene."),
              1);
    auto* replacement = createObject("Again")->addComponent<FernlotAnalyticsController>();
    EXPECT_EQ(FernlotAnalyticsController::instance(), replacement);
}

}  // namespace
