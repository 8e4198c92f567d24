#pragma once

#include <string_view>

#include "shell/games/game_module.h"

// A small game scene that shows the scene boot: its chain (analytics catalogue, panels),
// its configuration script and the start of playtime.
namespace SceneBootDemo {

constexpr std::string_view kScene = "scenebootdemo";

GameModule module();

}  // namespace SceneBootDemo
