#pragma once

#include "engine/math/color.h"
#include "engine/math/vector3.h"

// The hammer game's scene values (tuning values): sizes in world units, speeds in units or
// degrees per second, times in seconds.
namespace Mallowcrag::Tuning {

// The figure: its spin (degrees per second; the top speed keeps the head's sweep between two
// physics steps shorter than its reach), its trigger and its height.
inline constexpr float kMinRotationSpeed = 150.0f;
inline constexpr float kMaxRotationSpeed = 1200.0f;
inline constexpr float kFigureRadius = 0.35f;

// The chain and the head.
inline constexpr int kLinks = 10;
inline constexpr float kLinkSpacing = 0.25f;
inline constexpr float kChainHeight = 0.55f;
inline constexpr float kFirstLinkZ = 0.3f;
inline constexpr float kMinHeadZ = 0.6f;
inline constexpr float kMaxHeadZ = 2.7f;
inline constexpr float kExtensionSpeed = 3.2f;
inline constexpr float kRetractionSpeed = 4.0f;
// The head's trigger: long along the sweep, so that a fast spin does not pass a zombie by.
inline constexpr engine::Vector3 kHeadTrigger{1.1f, 0.8f, 0.7f};

// Zombies.
inline constexpr float kZombieSpeed = 0.8f;
inline constexpr float kZombieRiseSpeed = 1.0f;
inline constexpr float kZombieRadius = 0.3f;
inline constexpr float kZombieColliderHeight = 0.55f;
inline constexpr float kSpawnDistance = 5.0f;

// The floor and its glow (the fill colour multiplies the floor's own colour).
inline constexpr float kFloorRadius = 6.5f;
inline constexpr engine::Color kFloorColour{0.40f, 0.52f, 0.36f, 1.0f};
inline constexpr engine::Color kGlowBase{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kGlowMax{1.45f, 0.85f, 0.45f, 1.0f};
inline constexpr float kGlowDuration = 0.5f;
inline constexpr int kComboMin = 2;
inline constexpr int kComboMax = 5;

// The look.
inline constexpr engine::Color kSky{0.13f, 0.11f, 0.22f, 1.0f};
inline constexpr engine::Color kFigureColour{0.93f, 0.80f, 0.35f, 1.0f};
inline constexpr engine::Color kFigureDeadColour{0.55f, 0.50f, 0.45f, 1.0f};
inline constexpr engine::Color kChainColour{0.70f, 0.72f, 0.78f, 1.0f};
inline constexpr engine::Color kHeadColour{0.35f, 0.36f, 0.42f, 1.0f};
inline constexpr engine::Color kLogoColour{1.0f, 0.72f, 0.18f, 1.0f};
inline constexpr engine::Color kZombieSkin{0.45f, 0.72f, 0.35f, 1.0f};
inline constexpr engine::Color kZombieShirtA{0.32f, 0.36f, 0.62f, 1.0f};
inline constexpr engine::Color kZombieShirtB{0.62f, 0.28f, 0.26f, 1.0f};
inline constexpr engine::Color kZombieTrousers{0.30f, 0.24f, 0.20f, 1.0f};
inline constexpr engine::Vector3 kLightDirection{0.35f, -1.0f, 0.45f};
inline constexpr engine::Color kAmbient{0.38f, 0.36f, 0.42f, 1.0f};

// The cameras: the gameplay camera over the floor, the focus camera near the figure.
inline constexpr engine::Vector3 kGameplayOffset{0.0f, 13.0f, -5.5f};
inline constexpr float kGameplayFieldOfView = 70.0f;
inline constexpr engine::Vector3 kFocusOffset{0.0f, 2.4f, -4.6f};
inline constexpr engine::Vector3 kFocusAim{0.0f, 0.7f, 0.0f};
inline constexpr float kFocusFieldOfView = 55.0f;
inline constexpr float kBlendTime = 1.2f;

}  // namespace Mallowcrag::Tuning
