/*
 * Keeps text elements in step with the current language. The components find the engine::Text on
 * their own object through textOf, which caches it in myText, and take texts and fonts from
 * LocalizationController. The two label types register for the controller's update notification in
 * start, look their key up again whenever it comes, and unregister in onDestroy. LanguageUIText is
 * tied to one fixed language instead, while the currency and font types set only the font when
 * they update, so whatever the element shows stays.
 */
#include "framework/presentation/localization/localized_texts.h"

#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/localization/localization_controller.h"

namespace {

constexpr const char* kLanguageDidChange = "LanguageDidChangeNotification";

// Looks the element up again as long as the cached reference is empty, so one added later is still
// found. Returns null after a warning when there is none; callers must check.
engine::Text* textOf(engine::Component& component, engine::Ref<engine::Text>& myText) {
    if (myText.get() == nullptr) myText = component.getComponent<engine::Text>();
    engine::Text* text = myText.get();
    if (text == nullptr) {
        ZDebug::LogWarning(fmt::format("[{}] No text element on '{}'", component.typeName(),
                                       component.gameObject()->name()));
    }
    return text;
}

// The search goes on behind the inserted value, so a value that contains its own placeholder ends
// the loop instead of feeding it: "<1>" replaced by "a<1>" continues at position 4.
std::string replaceAll(std::string text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// Shows the text in the interface font. A right-to-left text needs nothing more: the text
// element orders each paragraph's runs and keeps its lines in reading order, so reversing
// the laid-out lines afterwards (as an element without right-to-left layout would need)
// would put the last line first.
void showInInterfaceFont(engine::Text& text, std::string content) {
    text.setText(std::move(content));
    // This is the current language's own font once a language is set, and the interface font only
    // when it has none or before that.
    text.setFont(LocalizationController::currentFont());
}

}  // namespace

// LocalizedUIText

void LocalizedUIText::start() {
    // The callback holds a bare this pointer, which is why onDestroy has to remove the observer.
    NotificationServer::instance().addObserver(
        gameObject(), LocalizationController::kLanguageDidUpdate, [this] { updateText(); });
}

void LocalizedUIText::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(),
                                                  LocalizationController::kLanguageDidUpdate);
}

void LocalizedUIText::updateText() {
    LocalizationController* controller = LocalizationController::instance();
    // Before a language is set the table is empty and the label would show its bare key. Nothing
    // is lost by leaving, as setting the language posts the notification that leads back here.
    if (controller == nullptr || !controller->languageHasBeenSet) return;
    engine::Text* text = textOf(*this, myText);
    if (text == nullptr) return;
    std::optional<std::string> found = LocalizationController::stringForKey(std::string_view(key));
    // The lookup gives none only when unfoundReturnsKey is off; otherwise a missing key shows as
    // itself in lower case.
    showInInterfaceFont(*text, found ? std::move(*found) : "NOT FOUND: " + key);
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
    if (LocalizationController::instance() == nullptr) return;
    engine::Text* text = textOf(*this, myText);
    if (text == nullptr) return;
    std::optional<std::string> found = LocalizationController::stringForKey(std::string_view(key));
    if (!found) {
        showInInterfaceFont(*text, "NOT FOUND: " + key);
        return;
    }
    // The passes run one after another over the whole text, so a later one also sees what an
    // earlier one inserted: with "<2>" as replacement1 and "7" as replacement2, "<1>" ends as "7".
    std::string content = replaceAll(std::move(*found), "<1>", replacement1);
    content = replaceAll(std::move(content), "<2>", replacement2);
    content = replaceAll(std::move(content), "<3>", replacement3);
    showInInterfaceFont(*text, std::move(content));
}

// The values are kept in the members so that a language change can fill them into the new
// language's text. "<1>/<2>" with "3" and "10" shows "3/10".
void LocalizedUIDynamicText::updateReplacements(std::string rep1, std::string rep2,
                                                std::string rep3) {
    replacement1 = std::move(rep1);
    replacement2 = std::move(rep2);
    replacement3 = std::move(rep3);
    updateText();
}

// Empties only the element; key and replacements stay, so the next update brings the text back.
void LocalizedUIDynamicText::clearText() {
    if (engine::Text* text = textOf(*this, myText)) text->setText(std::string());
}

// LanguageUIText

void LanguageUIText::onEnable() {
    // Runs again whenever the object is enabled, which picks up a font map filled in the meantime.
    if (automaticUpdate) updateText();
}

void LanguageUIText::start() {
    if (automaticUpdate) updateText();
}

void LanguageUIText::updateText() {
    engine::Text* text = textOf(*this, myText);
    if (text == nullptr) return;
    // Asks for the font of the component's own language, not the current one, so a list of
    // languages can show each name in its own script.
    text->setFont(LocalizationController::fontForLanguage(language));
    text->setText(LocalizationController::stringForKeyInLanguage(key, language)
                      .value_or("NOT FOUND: " + key));
}

// Leaves the font alone; a later updateText overwrites the content with the key's text.
void LanguageUIText::setTextContent(std::string content) {
    if (engine::Text* text = textOf(*this, myText)) text->setText(std::move(content));
}

// LocalizedUICurrency

void LocalizedUICurrency::start() {
    textOf(*this, myText);
    NotificationServer::instance().addObserver(
        gameObject(), kLanguageDidChange, [this](const engine::Value& note) { updateText(note); });
    // Sets the font right away instead of waiting for a first notification; the empty value is
    // fine because updateText does not read it.
    updateText({});
}

void LocalizedUICurrency::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kLanguageDidChange);
}

void LocalizedUICurrency::updateText(const engine::Value&) {
    if (engine::Text* text = textOf(*this, myText))
        text->setFont(LocalizationController::currentFont());
}

// Writes plain digits without grouping, so 1234567 shows as "1234567" in any language.
void LocalizedUICurrency::setCurrencyValue(std::int64_t theAmount) {
    if (engine::Text* text = textOf(*this, myText)) text->setText(std::to_string(theAmount));
}

// LocalizedUIFont

void LocalizedUIFont::updateText() {
    if (engine::Text* text = textOf(*this, myText))
        text->setFont(LocalizationController::currentFont());
}
