#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The tap-tracking toy: a 3D ball that starts by itself, a paddle the pointer steers along
// the bottom, a paddle mirroring the ball along the top and two side paddles; each paddle
// hit makes the ball 10 % faster, a reset region sends it back to the middle.
namespace Wendlemark {

constexpr std::string_view kScene = "wendlemark";

// The look and the arena (tuning values): the camera, 10 units in front of the arena's
// plane, shows about 11.5 units of height.
inline constexpr engine::Color kBackground{0.08f, 0.09f, 0.14f, 1.0f};
inline constexpr engine::Color kBallColour{0.98f, 0.85f, 0.30f, 1.0f};
inline constexpr engine::Color kPlayerColour{0.30f, 0.80f, 0.95f, 1.0f};
inline constexpr engine::Color kAutoColour{0.90f, 0.40f, 0.45f, 1.0f};
inline constexpr float kBallRadius = 0.25f;
inline constexpr float kSideX = 3.0f;

GameModule module();

void buildScene(engine::Scene& scene);

}  // namespace Wendlemark
