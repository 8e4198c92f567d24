/*
 * Shows the bot's status panel, counts it down and hands control back when it has gone.
 * showStatusPanel packs its arguments into a context map for the menu controller, and
 * setPanelContext unpacks that map into the fields that update then works on. Closing only pops
 * the panel; the completion waits for panelDidMoveOut. The start button at the end shares nothing
 * with the panel except the bot whose mode both set.
 */
#include "framework/services/autotest/testbot_status.h"

#include <cmath>
#include <utility>

#include "engine/core/console.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/config/environment_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/autotest/autotest_controller.h"

engine::Value TestbotStatus::makeContext(TestbotState state, std::string content, float duration,
                                         Completion completion) {
    engine::Value::Map map;
    // An empty completion is stored as an empty value, which setPanelContext reads back as no
    // completion.
    map.emplace("action", completion ? engine::Value::of(std::move(completion)) : engine::Value());
    map.emplace("content", engine::Value(std::move(content)));
    map.emplace("duration", engine::Value(duration));
    map.emplace("state", engine::Value::of(state));
    return engine::Value(std::move(map));
}

void TestbotStatus::showStatusPanel(TestbotState state, std::string content, float duration,
                                    Completion completion) {
    MenuController::showUI(kPanelName,
                           makeContext(state, std::move(content), duration, std::move(completion)));
}

// Replaces all state left from an earlier showing. A missing action, content or state falls back
// to no completion, empty text or unknown.
void TestbotStatus::setPanelContext(const engine::Value& context) {
    const Completion* action = context["action"].tryGet<Completion>();
    completion = action != nullptr ? *action : Completion();
    const std::string* content = context["content"].tryGet<std::string>();
    const std::string text = content != nullptr ? *content : std::string();
    if (engine::Text* block = contentBlock.get()) block->setText(text);
    countdown = static_cast<float>(context["duration"].as<double>());
    // Zero still counts as auto-close and ends the panel on the first update in which time has
    // passed; -1 leaves it open.
    autoClose = countdown >= 0.0f;
    closedItself_ = false;
    engine::Console::info("TESTBOT STATUS: \n " + text);
    const TestbotState* given = context["state"].tryGet<TestbotState>();
    const TestbotState state = given != nullptr ? *given : TestbotState::unknown;
    // At most one mark is active at a time, and the unknown state turns all three off.
    const auto show = [state](const engine::Ref<engine::GameObject>& stuff, TestbotState when) {
        if (engine::GameObject* object = stuff.get()) object->setActive(state == when);
    };
    show(failStuff, TestbotState::testFail);
    show(startingStuff, TestbotState::startingTest);
    show(successStuff, TestbotState::testSuccess);
}

void TestbotStatus::panelWillMoveIn() {
    // With auto-close on, update writes the label each frame, so only the halted text is set here.
    if (autoClose) return;
    if (engine::Text* label = countdownLabel.get()) label->setText("Autoplay has halted");
}

void TestbotStatus::update() {
    // closedItself_ keeps later frames from popping a second panel while this one is still moving
    // out.
    if (!autoClose || closedItself_) return;
    if (engine::Text* label = countdownLabel.get()) {
        // Rounded to the nearest second and written before the frame's time is taken off, so 3.0
        // starts at "3" and 2.4 shows "2".
        label->setText("Panel will auto close in: " +
                       engine::format::grouped(std::round(countdown), 0) + " seconds");
    }
    countdown -= engine::Time::unscaledDeltaTime();
    if (countdown < 0.0f) {
        closedItself_ = true;
        MenuController::popUI();
    }
}

void TestbotStatus::panelDidMoveOut() {
    // Taken before it runs, so that a completion that shows the panel again keeps its own.
    Completion action = std::move(completion);
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    completion = nullptr;
    if (action) action();
}

void TestbotStatus::closePanel() {
    MenuController::popUI();
}

void TestbotStatus::panelWasTapped() {
    // Must come before the close, because panelDidMoveOut runs whatever completion is still held.
    completion = nullptr;
    if (AutotestController* bot = AutotestController::find()) bot->mode = AutotestMode::none;
    closePanel();
}

void StartAutotestButton::panelWillMoveIn() {
    if (EnvironmentController::boolForKey("showAutoplayerButton")) return;
    // Both the button object and this component go, so turning the flag on later does not bring
    // them back for this panel.
    if (engine::GameObject* button = autoplayerButton.get()) engine::destroy(button);
    engine::destroy(this);
}

void StartAutotestButton::buttonWasPressed() {
    if (AutotestController* bot = AutotestController::find()) bot->mode = AutotestMode::autoplay;
}
