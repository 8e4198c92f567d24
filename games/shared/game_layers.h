#pragma once

#include <string_view>

// The physics layers the games name, each named once here so that no two games give one
// layer number two names. Layers 0 to 7 are the engine's own.
namespace Tovin::GameLayers {

// The wrap-around shooter's rocks (2D colliders).
inline constexpr int kAsteroid = 8;
inline constexpr std::string_view kAsteroidName = "Asteroid";
// What the shooter's spawn and re-entry tests treat as taken beside the rocks (the ship's
// and the shield's spot).
inline constexpr int kShieldCheck = 9;
inline constexpr std::string_view kShieldCheckName = "ShieldCheck";
// The 3D plane behind the shooter's field that its aiming rays hit.
inline constexpr int kPlayfield = 10;
inline constexpr std::string_view kPlayfieldName = "Playfield";

// The shooter's bullets and coins.
inline constexpr int kShot = 11;
inline constexpr std::string_view kShotName = "Shot";
// The shooter's bullet-time area (no bullets or coins enter it).
inline constexpr int kBulletTime = 12;
inline constexpr std::string_view kBulletTimeName = "BulletTime";

// The golf toy's balls: the solver's copies fly through one another.
inline constexpr int kGolfBall = 20;
inline constexpr std::string_view kGolfBallName = "GolfBall";

// What a pooled particle view's camera draws (the spline puzzle's particle view).
inline constexpr int kParticleView = 21;
inline constexpr std::string_view kParticleViewName = "ParticleView";

// Gives the layers above their names (process-wide; calling it again changes nothing).
void nameLayers();

}  // namespace Tovin::GameLayers
