/*
 * Turns button presses into ad requests and follows the rewarded one through the notification
 * server. A press registers an observer for each row of kOutcomes; the first event to arrive
 * writes the status label and removes them all.
 */
#include "shell/ui/ad_test_panel.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "framework/core/events/notification_server.h"
#include "framework/services/ads/ad_network_controller.h"

namespace {

// Pairs each event name with the text shown for it. Registering and removing both walk this table,
// so a new row is handled by both.
constexpr const char* kOutcomes[][2] = {{"AnalyticEvent_AdFailed", "ad failed "},
                                        {"AnalyticEvent_AdCompleted", "ad completed "},
                                        {"AnalyticEvent_AdSkipped", "ad skipped "}};

// A payload that is not a string gives empty text, leaving just the prefix in the status.
std::string payloadText(const engine::Value& value) {
    return value.kind() == engine::Value::Kind::String ? value.as<std::string>() : std::string();
}

}  // namespace

void AdTestPanel::setStatus(const std::string& text) {
    if (engine::Text* label = status.get()) label->setText(text);
}

void AdTestPanel::showInterstitialWasPressed() {
    AdNetworkController::showDefaultInterstitial(nullptr);
}

void AdTestPanel::showRewardedWasPressed() {
    setStatus("TRY REWARDED");
    // A second press before an outcome keeps one set of observers.
    stopListening();
    NotificationServer& bus = NotificationServer::instance();
    for (const auto& outcome : kOutcomes) {
        const std::string prefix = outcome[1];
        // The prefix is captured by value because the local string ends with its loop pass, before
        // an outcome arrives.
        bus.addObserver(gameObject(), outcome[0], [this, prefix](const engine::Value& value) {
            setStatus(prefix + payloadText(value));
            stopListening();
        });
    }
    // Requested only after the observers are in place, so an outcome posted during this call is
    // still seen.
    AdNetworkController::showDoubleCollectableRewardVideo(nullptr, nullptr);
}

void AdTestPanel::stopListening() {
    NotificationServer& bus = NotificationServer::instance();
    for (const auto& outcome : kOutcomes) bus.removeObserver(gameObject(), outcome[0]);
}
