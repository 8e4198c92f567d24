#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The slingshot puck game: pull the puck back and let it fly through short levels,
// collect the stars that open the goal and reach it within the level's shots.
namespace Bollerin {

constexpr std::string_view kScene = "bollerin";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Bollerin
