#pragma once

#include <string_view>

#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The choices prototype: a fixed sequence of panels, one pick on each, and a list of the
// picks, newest first, with a restart.
namespace Ferrowick {

constexpr std::string_view kScene = "ferrowick";

// The look (tuning values): the panels' backdrop and the choice buttons' body.
inline constexpr engine::Color kBackground{0.20f, 0.12f, 0.26f, 1.0f};
inline constexpr engine::Color kChoiceBody{0.92f, 0.90f, 0.84f, 1.0f};

GameModule module();

}  // namespace Ferrowick
