#pragma once

#include <string_view>

#include "engine/math/color.h"
#include "shell/games/game_module.h"
#include "shell/scenes/scene_building.h"

// The starter game: no gameplay, one scene with every base panel of the shell on the
// game's own panel classes. A new game starts as a copy of this folder.
namespace Template {

constexpr std::string_view kScene = "template";

// The look of the starter (tuning values) on the 1080 x 1920 reference screen: its panels'
// backdrop and its buttons.
inline constexpr engine::Color kBackground{0.16f, 0.14f, 0.30f, 1.0f};
inline constexpr engine::Color kButton = SceneBuilding::kButtonColor;

GameModule module();

}  // namespace Template
