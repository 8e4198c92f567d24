#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The spline puzzle: a paddle slides along a curved track; tap while it is inside the
// highlighted window.
namespace Vexlet {

constexpr std::string_view kScene = "vexlet";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Vexlet
