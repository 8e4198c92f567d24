#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/services/autotest/autotest_controller.h"
#include "framework/services/autotest/autotest_script_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "framework/services/autotest/testbot_status.h"
#include "testing/framework/framework_fixture.h"

// A menu with the autotest bot: the root "UI" (canvas, menu controller, registry) with the
// panels MainMenu, A and B, the modal status panel "TestbotStatus" and the wait panel
// "PleaseWait"; the object "Autotest" with the bot, its script runner and the finger. The
// bot is booted but in mode none. Frames step 0.05 s, so that the press's 0.15, 0.25 and
// 0.35 s fall on frame boundaries. Every button press is counted by the button's name.
class AutotestFixture : public FrameworkFixture {
  protected:
    static constexpr double kStep = 0.05;

    void SetUp() override {
        FrameworkFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        harness().setStep(kStep);
        ui = createObject("UI");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        ui->addComponent<engine::CanvasScaler>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        for (const char* name : {"MainMenu", "A", "B"}) makePanel(name);
        PanelMover* status = makePanel(TestbotStatus::kPanelName, true);
        statusPanel = status->gameObject()->addComponent<TestbotStatus>();
        engine::GameObject* content = createObject("Content", status->gameObject());
        statusPanel->contentBlock = content->addComponent<engine::Text>();
        engine::GameObject* countdown = createObject("Countdown", status->gameObject());
        statusPanel->countdownLabel = countdown->addComponent<engine::Text>();
        for (const char* stuff : {"Fail", "Starting", "Success"}) {
            engine::GameObject* o = createObject(stuff, status->gameObject());
            if (std::string_view(stuff) == "Fail") statusPanel->failStuff = o;
            if (std::string_view(stuff) == "Starting") statusPanel->startingStuff = o;
            if (std::string_view(stuff) == "Success") statusPanel->successStuff = o;
        }
        makePanel("PleaseWait", true);

        botObject = createObject("Autotest");
        bot = botObject->addComponent<AutotestController>();
        runner = botObject->addComponent<AutotestScriptController>();
        engine::GameObject* fingerCanvas = createObject("FingerCanvas");
        fingerCanvas->addComponent<engine::RectTransform>();
        engine::GameObject* finger = createObject("Finger", fingerCanvas);
        finger->addComponent<engine::RectTransform>();
        bot->fingerMover = finger;
        bot->fingerUp = createObject("Up", finger);
        bot->fingerDown = createObject("Down", finger);
        menu->bootstrap();
        bot->bootstrap();
        bot->bootstrapDidComplete();
        runFrames(1);
    }

    PanelMover* makePanel(const std::string& name, bool modal = false) {
        engine::GameObject* o = createObject(name, ui);
        o->addComponent<engine::RectTransform>();
        auto* mover = o->addComponent<PanelMover>();
        mover->panelIsModal = modal;
        return mover;
    }

    PanelMover* panel(std::string_view name) { return menu->panelWithName(name); }

    // A button under parent that counts its clicks by its name.
    engine::Button* makeButton(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* o = createObject(name, parent);
        o->addComponent<engine::RectTransform>();
        o->addComponent<engine::Image>();
        auto* button = o->addComponent<engine::Button>();
        button->onClick().addListener([this, name] { ++clicks[name]; });
        return button;
    }
    engine::Button* makeButton(std::string_view panelName, const std::string& name) {
        return makeButton(panel(panelName)->gameObject(), name);
    }

    void show(std::string_view name) { ASSERT_TRUE(MenuController::showUI(name)); }

    // Runs frames for about that many seconds of unscaled time.
    void runSeconds(double seconds) { runFrames(static_cast<int>(seconds / kStep + 0.5)); }

    engine::GameObject* ui = nullptr;
    MenuController* menu = nullptr;
    TestbotStatus* statusPanel = nullptr;
    engine::GameObject* botObject = nullptr;
    AutotestController* bot = nullptr;
    AutotestScriptController* runner = nullptr;
    std::map<std::string, int> clicks;
};
