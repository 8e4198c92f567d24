/*
 * Shows one localised message and runs a callback when it is tapped away. The static calls look up
 * the text, pack it with the callback into a context map and pass that to the menu controller;
 * setPanelContext unpacks it on the panel, and panelDidTap pops the panel and runs the callback.
 * The two share debounce: a tap sets it, the next context clears it.
 */
#include "framework/presentation/panels/utility_error_panel.h"

#include <string>
#include <utility>

#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"

engine::Value UtilityErrorPanel::makeContext(Completion completion, std::string content) {
    engine::Value::Map map;
    // An empty callback is stored as an empty Value, not as a wrapped empty function.
    map.emplace("action", completion ? engine::Value::of(std::move(completion)) : engine::Value());
    map.emplace("content", engine::Value(std::move(content)));
    return engine::Value(std::move(map));
}

void UtilityErrorPanel::showErrorPanel(std::string_view key, Completion completion) {
    // A key without a text still shows the panel, with an empty message.
    std::string content = LocalizationController::stringForKey(key).value_or(std::string());
    MenuController::showUI(kPanelName, makeContext(std::move(completion), std::move(content)));
}

void UtilityErrorPanel::showAdUnavailableErrorPanel(Completion completion) {
    showErrorPanel(adUnavailableErrorKey, std::move(completion));
}

void UtilityErrorPanel::showAdSkippedErrorPanel(Completion completion) {
    showErrorPanel(adSkippedErrorKey, std::move(completion));
}

void UtilityErrorPanel::setPanelContext(const engine::Value& context) {
    const Completion* action = context["action"].tryGet<Completion>();
    // A context without an action also clears what an earlier showing left behind, so an old
    // callback cannot run for a new message.
    completion = action != nullptr ? *action : Completion();
    const std::string* content = context["content"].tryGet<std::string>();
    if (engine::Text* text = description.get()) {
        // The message is localised: drawn in the current language's font.
        text->setFont(LocalizationController::currentFont());
        text->setText(content != nullptr ? *content : std::string());
    }
    debounce = false;
}

void UtilityErrorPanel::panelDidTap() {
    if (debounce) return;
    debounce = true;
    MenuController::popUI();
    // Taken before it runs, so that a callback that shows the panel again keeps its own.
    Completion action = std::move(completion);
    completion = nullptr;
    if (action) action();
}
