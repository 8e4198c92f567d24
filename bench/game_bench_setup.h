#pragma once

// The framework objects a game's scene finds around it in the application (the saved
// state, the menu canvas with its controller, and the services the game asks for), made
// in a benchmark's harness before the game's scene is built, one frame run so they start.

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "testing/engine_harness.h"

namespace benchsupport {

struct GameServices {
    bool objectFactory = true;
    bool animationHelper = true;
    // Each save asks it whether network time is known, as in the application.
    bool cloudTime = true;
};

struct MadeServices {
    GameStateController* state = nullptr;
    ObjectFactory* factory = nullptr;  // null unless asked for
    MenuController* menu = nullptr;
};

inline MadeServices addGameServices(EngineHarness& h, GameServices wanted = {}) {
    MadeServices made;
    if (wanted.cloudTime) h.createObject("CloudTime")->addComponent<CloudTime>();
    made.state = h.createObject("GameState")->addComponent<GameStateController>();
    made.state->bootstrap([] {});
    if (wanted.animationHelper) h.createObject("AnimationHelper")->addComponent<AnimationHelper>();
    if (wanted.objectFactory) {
        made.factory = h.createObject("ObjectFactory")->addComponent<ObjectFactory>();
        made.factory->bootstrap([] {});
    }
    engine::GameObject* menu = h.createObject("MenuCanvas");
    menu->addComponent<engine::RectTransform>();
    menu->addComponent<engine::Canvas>();
    made.menu = menu->addComponent<MenuController>();
    made.menu->panelHelper = menu->addComponent<PanelHelper>();
    h.runFrames(1);
    return made;
}

}  // namespace benchsupport
