#pragma once

#include <string_view>

#include "engine/core/scene.h"
#include "engine/math/color.h"
#include "shell/games/game_module.h"

// The dinosaur terrarium: a terrarium that scrolls up and down behind its game panel, and
// a record panel that loops a dinosaur's sounds and can delete them (the dinosaur's sound
// file is written then).
namespace Drevin {

constexpr std::string_view kScene = "drevin";

// The look (tuning values).
inline constexpr engine::Color kSky{0.56f, 0.80f, 0.96f, 1.0f};
inline constexpr engine::Color kGround{0.45f, 0.32f, 0.20f, 1.0f};
inline constexpr engine::Color kMenuBackground{0.20f, 0.30f, 0.22f, 1.0f};
inline constexpr engine::Color kRecordBackground{0.16f, 0.20f, 0.30f, 1.0f};
inline constexpr engine::Color kFillColour{0.95f, 0.35f, 0.30f, 1.0f};
// The terrarium's scroll range: at the bottom of the scroll view (0) it stands high, its
// ground in view; at the top (1) low, its sky in view.
inline constexpr float kTerrariumMinY = 10.0f;
inline constexpr float kTerrariumMaxY = -10.0f;
// The dinosaur whose sounds the record panel keeps.
inline constexpr std::string_view kDinoID = "Rexy";

GameModule module();

void buildScene(engine::Scene& scene);

}  // namespace Drevin
