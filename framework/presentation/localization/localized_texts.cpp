#include "framework/presentation/localization/localized_texts.h"

#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_controller.h"

namespace {

constexpr float kReversalDelay = 0.1f;
constexpr const char* kLanguageDidChange = "LanguageDidChangeNotification";

engine::Text* textOf(engine::Component& component, engine::Ref<engine::Text>& myText) {
    if (myText.get() == nullptr) myText = component.getComponent<engine::Text>();
    engine::Text* text = myText.get();
    if (text == nullptr) {
        ZDebug::LogWarning(fmt::format("[{}] No text element on '{}'", component.typeName(),
                                       component.gameObject()->name()));
    }
    return text;
}

std::string replaceAll(std::string text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// Shows the text in the interface font, and for a right-to-left language reverses its
// laid-out lines a moment later. The host's earlier reversal was cancelled by the caller.
// A host on an inactive object schedules none: it refreshes again when it is enabled.
void showWithDirection(engine::Behaviour& host, engine::Text& text, std::string content, bool log) {
    text.setText(content);
    text.setFont(LocalizationController::currentFont());
    if (LocalizationController::layoutDirection() != LocalizedLanguageDirection::RightToLeft)
        return;
    if (!host.gameObject()->activeInHierarchy()) return;
    engine::Ref<engine::Text> target(&text);
    AnimationHelper::playAfterDelay(&host, kReversalDelay,
                                    [target, content = std::move(content), log] {
                                        if (engine::Text* shown = target.get())
                                            reverseTextLines(*shown, content, log);
                                    });
}

}  // namespace

std::string reverseLaidOutLines(std::string_view content,
                                const std::vector<std::size_t>& lineStarts, bool log) {
    if (log) ZDebug::Log(fmt::format("GENERATOR1: {}", lineStarts.size()));
    std::string result;
    result.reserve(content.size() + lineStarts.size());
    std::size_t end = content.size();
    for (std::size_t i = lineStarts.size(); i-- > 0;) {
        const std::size_t start = std::min(lineStarts[i], end);
        const std::string_view piece = content.substr(start, end - start);
        if (log) ZDebug::Log(fmt::format("GENERATOR1: {}", piece));
        result += piece;
        if (i > 0) result += '\n';
        end = start;
    }
    if (log) ZDebug::Log(fmt::format("GENERATOR1: {}", result));
    return result;
}

void reverseTextLines(engine::Text& text, const std::string& content, bool log) {
    // The lines of the content as it is laid out now (the element shows `content`).
    text.setText(content);
    std::vector<std::size_t> starts;
    for (const engine::TextLine& line : text.lines()) starts.push_back(line.startByte);
    text.setText(reverseLaidOutLines(content, starts, log));
}

// LocalizedUIText

void LocalizedUIText::start() {
    NotificationServer::instance().addObserver(
        gameObject(), LocalizationController::kLanguageDidUpdate, [this] { updateText(); });
}

void LocalizedUIText::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(),
                                                  LocalizationController::kLanguageDidUpdate);
}

void LocalizedUIText::updateText() {
    LocalizationController* controller = LocalizationController::instance();
    if (controller == nullptr || !controller->languageHasBeenSet) return;
    stopAllRoutines();
    engine::Text* text = textOf(*this, myText);
    if (text == nullptr) return;
    std::optional<std::string> found = LocalizationController::stringForKey(std::string_view(key));
    if (!found) {
        // Nothing was found to reverse: the notice is shown as it is.
        text->setText("NOT FOUND: " + key);
        text->setFont(LocalizationController::currentFont());
        return;
    }
    showWithDirection(*this, *text, std::move(*found), true);
}

// LocalizedUIDynamicText

void LocalizedUIDynamicText::start() {
    NotificationServer::instance().addObserver(
        gameObject(), LocalizationController::kLanguageDidUpdate, [this] { updateText(); });
}

void LocalizedUIDynamicText::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(),
                                                  LocalizationController::kLanguageDidUpdate);
}

void LocalizedUIDynamicText::updateText() {
    stopAllRoutines();
    if (LocalizationController::instance() == nullptr) return;
    engine::Text* text = textOf(*this, myText);
    if (text == nullptr) return;
    std::optional<std::string> found = LocalizationController::stringForKey(std::string_view(key));
    if (!found) {
        text->setText("NOT FOUND: " + key);
        text->setFont(LocalizationController::currentFont());
        return;
    }
    std::string content = replaceAll(std::move(*found), "<1>", replacement1);
    content = replaceAll(std::move(content), "<2>", replacement2);
    content = replaceAll(std::move(content), "<3>", replacement3);
    showWithDirection(*this, *text, std::move(content), false);
}

void LocalizedUIDynamicText::updateReplacements(std::string rep1, std::string rep2,
                                                std::string rep3) {
    replacement1 = std::move(rep1);
    replacement2 = std::move(rep2);
    replacement3 = std::move(rep3);
    updateText();
}

void LocalizedUIDynamicText::clearText() {
    if (engine::Text* text = textOf(*this, myText)) text->setText(std::string());
}

// LanguageUIText

void LanguageUIText::onEnable() {
    if (automaticUpdate) updateText();
}

void LanguageUIText::start() {
    if (automaticUpdate) updateText();
}

void LanguageUIText::updateText() {
    engine::Text* text = textOf(*this, myText);
    if (text == nullptr) return;
    text->setFont(LocalizationController::fontForLanguage(language));
    text->setText(LocalizationController::stringForKeyInLanguage(key, language)
                      .value_or("NOT FOUND: " + key));
}

void LanguageUIText::setTextContent(std::string content) {
    if (engine::Text* text = textOf(*this, myText)) text->setText(std::move(content));
}

// LocalizedUICurrency

void LocalizedUICurrency::start() {
    textOf(*this, myText);
    NotificationServer::instance().addObserver(
        gameObject(), kLanguageDidChange, [this](const engine::Value& note) { updateText(note); });
    updateText({});
}

void LocalizedUICurrency::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kLanguageDidChange);
}

void LocalizedUICurrency::updateText(const engine::Value&) {
    if (engine::Text* text = textOf(*this, myText))
        text->setFont(LocalizationController::currentFont());
}

void LocalizedUICurrency::setCurrencyValue(std::int64_t theAmount) {
    if (engine::Text* text = textOf(*this, myText)) text->setText(std::to_string(theAmount));
}

// LocalizedUIFont

void LocalizedUIFont::updateText() {
    if (engine::Text* text = textOf(*this, myText))
        text->setFont(LocalizationController::currentFont());
}
