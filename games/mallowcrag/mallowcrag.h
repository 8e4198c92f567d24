#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The hammer game: a figure at the centre of a floor spins a chain hammer; holding a
// button or a key swings the head outward and spins faster, letting go pulls it in.
// Zombies rise on a circle and walk in; a struck zombie is knocked away and scores, one
// that reaches the figure ends the round.
namespace Mallowcrag {

constexpr std::string_view kScene = "mallowcrag";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Mallowcrag
