#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "shell/games/game_module.h"

// The wrap-around shooter: a gun ship with a shield under a field of splitting rocks.
namespace Skerrowin {

constexpr std::string_view kScene = "skerrowin";

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);

}  // namespace Skerrowin
