#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The flipper-table puck game: keep the puck on the table with two flippers, hit the
// bumpers and lanes for points and a multiplier, take the coins that show up, and do not
// let it drain.
namespace Drumhollow {

constexpr std::string_view kScene = "drumhollow";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Drumhollow
