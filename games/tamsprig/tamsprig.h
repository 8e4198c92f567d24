#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The flick puck game: swipe the puck through short levels, collect the stars that open
// the goal and reach it within the level's shots.
namespace Tamsprig {

constexpr std::string_view kScene = "tamsprig";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Tamsprig
