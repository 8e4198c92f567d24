#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The ladder game: a two-armed climber on an endless ladder. Hold to raise the selected
// arm, let go over a rung above the other hand to grab it; a failed grab drops the climber
// until the climb button lets a hand catch a rung again.
namespace Rungwhistle {

constexpr std::string_view kScene = "rungwhistle";

// The look (tuning values).
inline constexpr engine::Color kSky{0.55f, 0.75f, 0.92f, 1.0f};
inline constexpr engine::Color kRungColour{0.62f, 0.40f, 0.20f, 1.0f};
inline constexpr engine::Color kLeftArmColour{0.95f, 0.45f, 0.20f, 1.0f};
inline constexpr engine::Color kRightArmColour{0.20f, 0.65f, 0.55f, 1.0f};

GameModule module();

// The game scene; also used by tests.
void buildScene(engine::Scene& scene);
// The scene's world without its panels and boot: the climber with its camera and the
// ladder (not built yet); also used by tests.
void buildWorld(engine::Scene& scene);

}  // namespace Rungwhistle
