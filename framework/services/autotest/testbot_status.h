#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"

enum class TestbotState { unknown = 0, startingTest = 1, testSuccess = 2, testFail = 3 };

// The bot's status panel "TestbotStatus": a text, the state's marks and a countdown that
// closes the panel by itself (on the unscaled clock). The completion runs when the panel
// has moved out; tapping the panel drops it and stops the bot. Its context is a map:
// "action" (a Completion or nothing), "content" (text), "duration" (seconds; negative: no
// auto-close) and "state" (a TestbotState).
class TestbotStatus : public engine::Behaviour {
    ENGINE_COMPONENT(, TestbotStatus)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(panelDidMoveOut),
                    ENGINE_MESSAGE(closePanel), ENGINE_MESSAGE(panelWasTapped))

  public:
    using Completion = std::function<void()>;
    static constexpr const char* kPanelName = "TestbotStatus";

    Completion completion;
    // Scene data.
    engine::Ref<engine::Text> contentBlock;
    engine::Ref<engine::Text> countdownLabel;
    bool autoClose = true;
    engine::Ref<engine::GameObject> failStuff;
    engine::Ref<engine::GameObject> startingStuff;
    engine::Ref<engine::GameObject> successStuff;
    float countdown = 0.0f;

    static void showStatusPanel(TestbotState state, std::string content, float duration,
                                Completion completion);
    static engine::Value makeContext(TestbotState state, std::string content, float duration,
                                     Completion completion);

    void setPanelContext(const engine::Value& context);
    void panelWillMoveIn();
    void panelDidMoveOut();
    void closePanel();
    void panelWasTapped();

  protected:
    void update() override;

  private:
    // Set once the countdown has closed the panel.
    bool closedItself_ = false;
};

// A panel's button that switches the bot to free play; it takes itself away for good
// unless the configuration flag "showAutoplayerButton" is on.
class StartAutotestButton : public engine::Behaviour {
    ENGINE_COMPONENT(, StartAutotestButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(buttonWasPressed))

  public:
    engine::Ref<engine::GameObject> autoplayerButton;

    void panelWillMoveIn();
    void buttonWasPressed();
};
