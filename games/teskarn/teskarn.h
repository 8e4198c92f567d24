#pragma once

#include <string_view>

#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The grid-clearing prototype: a square board of blocks; a click removes a block, a drag
// pans the board.
namespace Teskarn {

constexpr std::string_view kScene = "teskarn";

// The look (tuning values): the world's background and the blocks.
inline constexpr engine::Color kBackground{0.09f, 0.14f, 0.13f, 1.0f};
inline constexpr engine::Color kBlock{0.36f, 0.80f, 0.62f, 1.0f};

GameModule module();

}  // namespace Teskarn
