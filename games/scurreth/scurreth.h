#pragma once

#include <string_view>

#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The falling-boulder prototype: boulders roll in from the right at a steady rate; the
// character falls at the first release of the pointer and jumps after each touch.
namespace Scurreth {

constexpr std::string_view kScene = "scurreth";

// The look (tuning values).
inline constexpr engine::Color kSky{0.55f, 0.74f, 0.86f, 1.0f};
inline constexpr engine::Color kGround{0.36f, 0.27f, 0.20f, 1.0f};
inline constexpr engine::Color kCharacter{0.95f, 0.55f, 0.20f, 1.0f};
inline constexpr engine::Color kBoulder{0.52f, 0.50f, 0.48f, 1.0f};

GameModule module();

}  // namespace Scurreth
