#pragma once

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "shell/games/game_module.h"

// The golf toy: pull back anywhere, release to shoot the ball along the arrow, and reach
// the flag without touching a kill zone. A shot solver fires fans of ball copies.
namespace Pellowin {

constexpr std::string_view kScene = "pellowin";

// The look and the level's measures (tuning values), in world units: the camera shows 20
// units of height.
inline constexpr engine::Color kBackground{0.42f, 0.70f, 0.38f, 1.0f};
inline constexpr engine::Color kMenuBackground{0.16f, 0.36f, 0.22f, 1.0f};
inline constexpr engine::Color kKillColour{0.20f, 0.45f, 0.85f, 1.0f};
inline constexpr engine::Color kWallColour{0.55f, 0.40f, 0.25f, 1.0f};
inline constexpr engine::Vector3 kTee{0.0f, -7.0f, 0.0f};
inline constexpr engine::Vector3 kFlag{2.5f, 6.0f, 0.0f};
inline constexpr float kFlagSize = 1.2f;
inline constexpr float kBallRadius = 0.3f;

GameModule module();

// The game scene.
void buildScene(engine::Scene& scene);
// The level template (inactive, outside any scene); also used by tests and the solver's
// benchmark. It also keeps the balls' layer from colliding with itself.
engine::GameObject* buildLevelTemplate();

}  // namespace Pellowin
