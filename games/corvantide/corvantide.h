#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The tunnel shooter: a ship on the rim of a morphing tube.
namespace Corvantide {

constexpr std::string_view kScene = "corvantide";
// Its board on the game services and the name of its share picture.
constexpr std::string_view kLeaderboardID = "corvantide_high_scores";
constexpr std::string_view kSharePicture = "CorvantideSharePicture";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Corvantide
