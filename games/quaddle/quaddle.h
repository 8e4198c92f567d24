#pragma once

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The tile game: a board of coloured tiles on the floor; drag a tile onto a neighbour to
// turn both tiles' groups, with what lies mirror-wise across the line, over like a page.
namespace Quaddle {

constexpr std::string_view kScene = "quaddle";

// The look (tuning values): the floor behind the board, the tile colours and the highlight.
inline constexpr engine::Color kBackground{0.13f, 0.15f, 0.20f, 1.0f};
inline constexpr engine::Color kTileColours[] = {{0.90f, 0.30f, 0.25f, 1.0f},
                                                 {0.20f, 0.55f, 0.90f, 1.0f},
                                                 {0.95f, 0.80f, 0.20f, 1.0f},
                                                 {0.30f, 0.75f, 0.35f, 1.0f}};
inline constexpr engine::Color kHighlight{1.0f, 1.0f, 1.0f, 1.0f};

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);
// A new tile template as the scene uses it (a Fliptile on its root); also used by tests.
engine::GameObject* tileTemplate();

}  // namespace Quaddle
