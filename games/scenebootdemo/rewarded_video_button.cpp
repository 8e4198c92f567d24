#include "games/scenebootdemo/rewarded_video_button.h"

#include <fmt/format.h>

#include "framework/services/ads/ad_network_controller.h"

void RewardedVideoButton::buttonWasPressed() {
    engine::Ref<engine::Text> label = resultLabel;
    AdNetworkController::showContinueRewardVideo(
        [label] {
            if (engine::Text* text = label.get()) text->setText("No reward");
        },
        [label](int reward) {
            if (engine::Text* text = label.get()) text->setText(fmt::format("Reward: {}", reward));
        });
}
