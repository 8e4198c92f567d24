#include "framework/services/ads/ad_network_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/events/notification_server.h"
#include "testing/engine_fixture.h"

namespace {

class AdNetworkControllerTest : public EngineFixture {};

TEST_F(AdNetworkControllerTest, AnEndedInterstitialPostsTheSoundEventWithoutPayload) {
    std::vector<engine::Value> payloads;
    NotificationServer::instance().addObserver(
        createObject("Sound"), "SoundEvent_AdDidComplete",
        [&payloads](const engine::Value& v) { payloads.push_back(v); });
    AdNetworkController::instance().interstitialDidComplete(true);
    AdNetworkController::instance().interstitialDidComplete(false);
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_TRUE(payloads[0].isNone());
    EXPECT_TRUE(payloads[1].isNone());
    EXPECT_EQ(&AdNetworkController::instance(), &AdNetworkController::instance());
}

}  // namespace
