/*
 * Fills a text element from the configuration when the component starts and again on each
 * notification, both through updateText, until onDestroy removes the observer.
 */
#include "framework/core/config/config_text.h"

#include "framework/core/config/command_text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"

namespace {
constexpr std::string_view kRefreshNotification = "GameWillBeginNotification";
}

void ConfigText::start() {
    if (!myText) myText = engine::Ref<engine::Text>(getComponent<engine::Text>());
    NotificationServer::instance().addObserver(
        gameObject(), kRefreshNotification,
        NotificationServer::Action([this](const engine::Value& payload) { updateText(payload); }));
    updateText();
}

// The registered action captures this, so it must not outlast the component.
void ConfigText::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kRefreshNotification);
}

void ConfigText::updateText(const engine::Value&) {
    engine::Text* text = myText.get();
    if (!text) return;
    const auto value = EnvironmentController::stringForKey(CommandText::lower(key));
    text->setText(value ? *value : "NOT FOUND: " + key);
    // No function may be installed yet, and calling an empty std::function throws.
    if (currentFont) {
        const std::string font = currentFont();
        if (!font.empty()) text->setFont(font);
    }
}
