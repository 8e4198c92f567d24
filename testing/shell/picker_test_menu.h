/*
 * Builds a small menu hierarchy through an EngineHarness in one constructor, wires its components
 * together by hand, and lets a test press a list entry without pointer input. The controller, both
 * panel movers and the picker stay reachable through raw pointers. The struct releases nothing
 * itself, so those pointers are good only while the harness's objects live.
 */
#pragma once

// Test support: a menu canvas with the panels "MainMenu" and "GamePickerPanel" (with its
// template button), an AnimationHelper, and panels registered with the menu controller.

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "shell/flow/game_picker_panel.h"
#include "shell/flow/scene_load_button.h"
#include "testing/engine_fixture.h"

struct PickerTestMenu {
    explicit PickerTestMenu(EngineHarness& harness) {
        harness.createObject("Helpers")->addComponent<AnimationHelper>();
        engine::GameObject* ui = harness.createObject("MenuCanvas");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        menu = ui->addComponent<MenuController>();
        // The helper sits on the same object as the controller, which gets its pointer here by
        // assignment.
        menu->panelHelper = ui->addComponent<PanelHelper>();

        engine::GameObject* main = harness.createObject("MainMenu", ui);
        main->addComponent<engine::RectTransform>();
        mainPanel = main->addComponent<PanelMover>();

        engine::GameObject* pickerObject = harness.createObject("GamePickerPanel", ui);
        pickerObject->addComponent<engine::RectTransform>();
        pickerPanel = pickerObject->addComponent<PanelMover>();
        picker = pickerObject->addComponent<GamePickerPanel>();
        engine::GameObject* buttonObject = harness.createObject("SceneButton", pickerObject);
        buttonObject->addComponent<engine::RectTransform>();
        // Relative to the picker panel, the button's parent; the label below is a child of the
        // button and so moves with it.
        buttonObject->transform()->setLocalPosition(engine::Vector3(10.0f, 20.0f, 0.0f));
        auto* button = buttonObject->addComponent<engine::Button>();
        auto* sceneButton = buttonObject->addComponent<SceneLoadButton>();
        sceneButton->nameLabel =
            harness.createObject("Label", buttonObject)->addComponent<engine::Text>();
        // The listener is named by a string, so the compiler will not notice if that method of
        // SceneLoadButton is renamed; this text has to change with it.
        button->onClick().addListener(engine::Ref<engine::Component>(sceneButton),
                                      "buttonWasPressed");
        // Assigned last, once the template has its label and click listener.
        picker->firstButton = sceneButton;
    }

    // Presses the button of the list entry at index.
    void press(std::size_t index) {
        // Looks in the picker's own list, not at firstButton, so the list must already hold more
        // than index entries.
        SceneLoadButton* button = picker->buttons.at(index).get();
        // Fires the click event directly, so no input has to be queued and no event system is
        // needed.
        button->getComponent<engine::Button>()->onClick().invoke();
    }

    MenuController* menu = nullptr;
    PanelMover* mainPanel = nullptr;
    PanelMover* pickerPanel = nullptr;
    GamePickerPanel* picker = nullptr;
};
