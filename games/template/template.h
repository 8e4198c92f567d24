#pragma once

#include <string_view>

#include "shell/games/game_module.h"

// The starter game: no gameplay, one scene with every base panel of the shell on the
// game's own panel classes. A new game starts as a copy of this folder.
namespace Template {

constexpr std::string_view kScene = "template";

GameModule module();

}  // namespace Template
