/*
 * Holds the scene's colours: fixed ones as compile-time constants, and the level themes as
 * gradients built at run time. Components run from 0 to 1 in the order red, green, blue, alpha.
 * For the themes, colorSets passes lists of times and colours through gradient() and returns them
 * by value, and the scene builder gives that list to the tunnel controller.
 */
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "games/corvantide/tunnel_controller.h"

// The colours of the tunnel shooter's scene (tuning values).
namespace Corvantide::Palette {

inline constexpr engine::Color kMenuBackground{0.06f, 0.05f, 0.14f, 1.0f};
inline constexpr engine::Color kButton{0.98f, 0.55f, 0.16f, 1.0f};
inline constexpr engine::Color kButtonText{0.08f, 0.06f, 0.12f, 1.0f};
// The panels and the shop.
inline constexpr engine::Color kSoftText{0.72f, 0.70f, 0.90f, 1.0f};
inline constexpr engine::Color kOffer{0.20f, 0.16f, 0.38f, 1.0f};
inline constexpr engine::Color kToggleRow{0.55f, 0.82f, 0.95f, 1.0f};
inline constexpr engine::Color kTrack{0.16f, 0.13f, 0.30f, 1.0f};
inline constexpr engine::Color kFill{0.10f, 0.85f, 0.75f, 1.0f};
inline constexpr engine::Color kPopup{0.14f, 0.11f, 0.30f, 1.0f};
inline constexpr engine::Color kShopCard{0.22f, 0.18f, 0.42f, 1.0f};
// The same orange as kButton at alpha 0.45, so what lies behind it shows through; a change to one
// usually calls for the other.
inline constexpr engine::Color kSelected{0.98f, 0.55f, 0.16f, 0.45f};
inline constexpr engine::Color kCoinStrip{0.12f, 0.10f, 0.26f, 0.85f};
inline constexpr engine::Color kCameraClear{0.0f, 0.0f, 0.0f, 1.0f};
// Normal and Player are both white and differ in alpha alone, 0 against 0.55, so Normal draws
// nothing visible. Zap changes the hue as well, which keeps a deadly lane distinct from the
// player's own.
inline constexpr engine::Color kHighlightNormal{1.0f, 1.0f, 1.0f, 0.0f};
inline constexpr engine::Color kHighlightPlayer{1.0f, 1.0f, 1.0f, 0.55f};
inline constexpr engine::Color kHighlightZap{1.0f, 0.2f, 0.2f, 0.7f};

// ---- Enemies, spikes and pick-ups ----
inline constexpr engine::Color kDrifter{0.30f, 0.95f, 1.0f, 1.0f};   // cyan
inline constexpr engine::Color kWeaver{0.55f, 1.0f, 0.25f, 1.0f};    // lime
inline constexpr engine::Color kHopper{1.0f, 0.35f, 0.90f, 1.0f};    // magenta
inline constexpr engine::Color kGunner{1.0f, 0.60f, 0.15f, 1.0f};    // orange
inline constexpr engine::Color kSplitter{1.0f, 0.92f, 0.25f, 1.0f};  // yellow
inline constexpr engine::Color kSpinner{0.65f, 0.45f, 1.0f, 1.0f};   // violet
inline constexpr engine::Color kZapper{0.55f, 0.75f, 1.0f, 1.0f};    // ice blue
inline constexpr engine::Color kBomber{1.0f, 0.55f, 0.55f, 1.0f};    // salmon
inline constexpr engine::Color kEnemyShot{1.0f, 0.25f, 0.20f, 1.0f};
// At alpha 0.35 the warning lets 65 percent of the background through, while the beam at 0.9 lets
// through 10 percent, so the two stages are easy to tell apart.
inline constexpr engine::Color kZapWarning{0.6f, 0.8f, 1.0f, 0.35f};
inline constexpr engine::Color kZapBeam{0.85f, 0.95f, 1.0f, 0.9f};
inline constexpr engine::Color kSpikeBody{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kSpikeActiveHead{1.0f, 0.2f, 0.3f, 1.0f};
inline constexpr engine::Color kSpikeInactiveHead{0.6f, 0.6f, 0.7f, 1.0f};
inline constexpr engine::Color kCoin{1.0f, 0.82f, 0.15f, 1.0f};

// The ships' shots and the head-up display (each ship has its shop picture's colour).
inline constexpr engine::Color kPlayerShot{1.0f, 1.0f, 0.70f, 1.0f};
inline constexpr engine::Color kHudText{1.0f, 1.0f, 1.0f, 1.0f};
// The same white as kHudText, set back by its alpha of 0.6.
inline constexpr engine::Color kHudCaption{1.0f, 1.0f, 1.0f, 0.6f};
inline constexpr engine::Color kVirtualStick{1.0f, 1.0f, 1.0f, 1.0f};

inline engine::Gradient gradient(std::vector<std::pair<float, engine::Color>> keys) {
    engine::Gradient g;
    std::vector<engine::GradientColorKey> colourKeys;
    // The pairs hold the time first, but the key's constructor takes the colour first, so the two
    // are swapped here.
    for (const auto& [time, colour] : keys)
        colourKeys.push_back(engine::GradientColorKey(colour, time));
    // The alpha keys are 1 at both ends, so the gradient is opaque throughout and the alpha of the
    // colours passed in has no effect.
    g.setKeys(colourKeys,
              {engine::GradientAlphaKey(1.0f, 0.0f), engine::GradientAlphaKey(1.0f, 1.0f)});
    return g;
}

// Level 1 uses set 0; later levels set (level mod count).
inline std::vector<ColorSet> colorSets() {
    using engine::Color;
    // In each set the sky gradient comes first and the lane gradient second. Both have the same
    // type, so swapping them would still compile but exchange their colours. Each lane gradient
    // ends on the colour it starts with, so stepping from 1 back to 0 shows no seam. In the first
    // set, time 0.25 lies midway between magenta and cyan, at about (0.53, 0.48, 0.80).
    return {
        // Magenta to cyan lanes over a deep violet sky.
        {gradient(
             {{0.0f, Color(0.05f, 0.02f, 0.12f, 1.0f)}, {1.0f, Color(0.20f, 0.05f, 0.30f, 1.0f)}}),
         gradient({{0.0f, Color(0.95f, 0.10f, 0.65f, 1.0f)},
                   {0.5f, Color(0.10f, 0.85f, 0.95f, 1.0f)},
                   {1.0f, Color(0.95f, 0.10f, 0.65f, 1.0f)}})},
        // Lime to gold over green night.
        {gradient(
             {{0.0f, Color(0.01f, 0.08f, 0.04f, 1.0f)}, {1.0f, Color(0.05f, 0.25f, 0.12f, 1.0f)}}),
         gradient({{0.0f, Color(0.55f, 0.95f, 0.15f, 1.0f)},
                   {0.5f, Color(1.0f, 0.80f, 0.10f, 1.0f)},
                   {1.0f, Color(0.55f, 0.95f, 0.15f, 1.0f)}})},
        // Orange to red over dusk.
        {gradient(
             {{0.0f, Color(0.12f, 0.03f, 0.02f, 1.0f)}, {1.0f, Color(0.35f, 0.10f, 0.05f, 1.0f)}}),
         gradient({{0.0f, Color(1.0f, 0.45f, 0.05f, 1.0f)},
                   {0.5f, Color(0.95f, 0.10f, 0.15f, 1.0f)},
                   {1.0f, Color(1.0f, 0.45f, 0.05f, 1.0f)}})},
        // Ice blue to white over navy.
        {gradient(
             {{0.0f, Color(0.01f, 0.03f, 0.12f, 1.0f)}, {1.0f, Color(0.05f, 0.12f, 0.35f, 1.0f)}}),
         gradient({{0.0f, Color(0.30f, 0.60f, 1.0f, 1.0f)},
                   {0.5f, Color(0.85f, 0.95f, 1.0f, 1.0f)},
                   {1.0f, Color(0.30f, 0.60f, 1.0f, 1.0f)}})},
    };
}

// ---- Effects: stars, explosions and hit sparks ----
inline constexpr engine::Color kStar{0.85f, 0.92f, 1.0f, 1.0f};
// Less red and green than kStar at the same full blue, which makes these stars look dimmer and
// bluer.
inline constexpr engine::Color kStarFar{0.55f, 0.65f, 1.0f, 1.0f};
inline constexpr engine::Color kExplosionHot{1.0f, 0.85f, 0.35f, 1.0f};
inline constexpr engine::Color kExplosionFire{1.0f, 0.35f, 0.08f, 1.0f};
inline constexpr engine::Color kExplosionMagenta{0.95f, 0.15f, 0.7f, 1.0f};
inline constexpr engine::Color kExplosionCyan{0.2f, 0.9f, 1.0f, 1.0f};
inline constexpr engine::Color kHitSpark{1.0f, 1.0f, 0.9f, 1.0f};
// Slightly transparent, unlike the star, explosion and spark colours above, which have alpha 1.
inline constexpr engine::Color kWarpRing{0.8f, 0.95f, 1.0f, 0.8f};

}  // namespace Corvantide::Palette
