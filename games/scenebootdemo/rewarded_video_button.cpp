/*
 * Requests a rewarded video on a press and writes the outcome, reward or none, as localised text
 * into the result label.
 */
#include "games/scenebootdemo/rewarded_video_button.h"

#include <string>

#include "framework/presentation/localization/localization_controller.h"
#include "framework/services/ads/ad_network_controller.h"

namespace {

// The localised text of `key` with "<1>" replaced, in the language's font.
void show(engine::Text& text, const char* key, const std::string& value) {
    std::string line = LocalizationController::stringForKey(key).value_or(key);
    const std::size_t at = line.find("<1>");
    // Only the first "<1>" is replaced, 3 being its length; text without one stays whole.
    if (at != std::string::npos) line.replace(at, 3, value);
    text.setFont(LocalizationController::currentFont());
    text.setText(line);
}

}  // namespace

void RewardedVideoButton::buttonWasPressed() {
    // The callbacks capture this copy instead of the button, so they never touch its members.
    engine::Ref<engine::Text> label = resultLabel;
    AdNetworkController::showContinueRewardVideo(
        [label] {
            if (engine::Text* text = label.get()) show(*text, "demo_no_reward", "");
        },
        [label](int reward) {
            if (engine::Text* text = label.get())
                show(*text, "demo_reward", std::to_string(reward));
        });
}
