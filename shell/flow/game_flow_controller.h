#pragma once

#include <string_view>

#include "engine/core/behaviour.h"

// The shell's component in the boot scene, bound to the boot controller's two events:
// before the boot chains run it sets up the menus; after boot it finishes start-up one
// frame later and opens the first game scene (single-game mode) or the game picker.
class GameFlowController : public engine::Behaviour {
    ENGINE_COMPONENT(, GameFlowController)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(preBoot), ENGINE_MESSAGE(gameStartAfterLoad))

  public:
    // Scenes are builders registered by name, not files: the scene-file extension that
    // single-game mode appends to the product name is empty.
    static constexpr std::string_view kSceneFileExtension = "";

    void preBoot();
    void gameStartAfterLoad();
    void finalBootStep();
    // Reads the instance of every singleton class once, so each finds its component now.
    void doPrecaching();
    void startMainMenu();
};
