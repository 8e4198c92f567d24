#pragma once

#include <string_view>

#include "engine/math/color.h"

// Every value of the wrap-around shooter that is chosen for play rather than given: the
// scene builder reads them from here.
namespace Skerrowin::Tuning {

// The round.
constexpr int kMinPointsForContinue = 40;  // a round of a dozen big rocks is worth continuing
constexpr int kMinCoinsForDoubleCoins = 4;
constexpr float kInitialAsteroidHPPerLevel = 25.0f;
constexpr float kAdditionalAsteroidHPPerLevel = 10.0f;
// One colour a level, used in turn: field border, tinted materials and the rocks.
constexpr engine::Color kLevelColors[] = {
    {0.40f, 0.85f, 1.00f, 1.0f},  // ice blue
    {1.00f, 0.62f, 0.25f, 1.0f},  // amber
    {0.55f, 1.00f, 0.45f, 1.0f},  // lime
    {1.00f, 0.45f, 0.75f, 1.0f},  // rose
    {0.80f, 0.60f, 1.00f, 1.0f},  // lilac
};
constexpr float kPopSize = 1.667f;  // the coin counter's pop
constexpr float kPopDuration = 0.4f;

// The playfield and its fit to the screen.
constexpr float kCanonicalWidth = 10.0f;  // world units; the fitted field keeps this area
constexpr float kCanonicalHeight = 16.0f;
constexpr int kScreenBoundsLeft = 30;  // canvas units kept free around the field
constexpr int kScreenBoundsRight = 30;
constexpr int kScreenBoundsTop = 230;  // the HUD's score, level and pause button
constexpr int kScreenBoundsBottom = 60;
constexpr float kSpawnIntervalMin = 1.6f;  // seconds between edge spawns at level 0
constexpr float kSpawnIntervalMax = 3.2f;
constexpr float kMultiplySpawnRatePerLevel = 0.92f;
constexpr int kMaxAsteroids = 14;
constexpr float kHitFlashDuration = 0.08f;
constexpr float kCoinSpawnChance = 0.25f;
constexpr float kMaxIncidenceAngle = 75.0f;
constexpr float kBorderWidth = 0.06f;
constexpr engine::Color kAsteroidFlashColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kBackground{0.03f, 0.03f, 0.07f, 1.0f};
// The bullet-time area: a band across the field above the ship, as a fraction of the
// field's height measured from its bottom edge.
constexpr float kBulletTimeBottom = 0.12f;
constexpr float kBulletTimeTop = 0.42f;

// The asteroid kinds.
struct AsteroidKind {
    const char* name;
    const char* image;
    float startingHP;
    float radius;  // world units
    float maxRotation;
    float speedMin;
    float speedMax;
    int appearsOnLevel;
    int childrenMin;
    int childrenMax;
    const char* childName;  // nullptr: no children
};
constexpr AsteroidKind kAsteroidKinds[] = {
    {"RockSmall", "skerrowin_rock_small", 1.0f, 0.32f, 120.0f, 1.4f, 2.6f, 1, 0, 0, nullptr},
    {"RockMedium", "skerrowin_rock_medium", 2.0f, 0.55f, 80.0f, 1.1f, 2.1f, 1, 2, 2, "RockSmall"},
    {"RockLarge", "skerrowin_rock_large", 3.5f, 0.85f, 50.0f, 0.8f, 1.6f, 2, 2, 3, "RockMedium"},
    {"RockGiant", "skerrowin_rock_giant", 6.0f, 1.2f, 30.0f, 0.6f, 1.2f, 4, 2, 3, "RockLarge"},
};
constexpr float kAsteroidBounciness = 1.0f;
constexpr float kExplosionRadiusScale = 2.2f;  // the death puff's size per unit of radius

// The ship, its gun and bullets.
constexpr float kShipMaxSpeed = 400.0f;  // degrees per second
constexpr float kShipDamping = 0.05f;    // seconds
constexpr float kShipMaxAngle = 70.0f;
constexpr float kFiringRate = 6.0f;             // shots per second
constexpr float kShipVerticalPosition = 0.07f;  // of the field's height, above its bottom
constexpr float kShipTriggerRadius = 0.42f;
constexpr float kShipSize = 1.1f;        // world units across the picture
constexpr float kKeyTurnSpeed = 120.0f;  // degrees per second with Left/Right or A/D
constexpr float kGunPointHeight = 0.6f;
constexpr float kInaccurateSpread = 15.0f;  // degrees either side of the aim
// The muzzle flash: a burst of sparks along the aim at every shot.
constexpr int kFireSparks = 6;
constexpr float kFireSparkLifetime = 0.12f;
constexpr float kFireSparkSpeed = 5.0f;
constexpr float kFireSparkSize = 0.14f;
constexpr float kFireSparkAngle = 20.0f;  // degrees of the cone
constexpr float kBulletSpeed = 12.0f;
constexpr float kBulletDamage = 1.0f;
constexpr float kBulletLifespan = 2.5f;
constexpr float kBulletRadius = 0.12f;

// The shield.
constexpr float kShieldRadius = 1.15f;
constexpr float kDrainSpeed = 0.22f;
constexpr float kRechargeSpeed = 0.18f;
constexpr float kDrainPerAsteroidWeight = 0.08f;
constexpr float kMaxMeterFill = 1.0f;
constexpr float kMinChargeToUse = 0.3f;
constexpr engine::Color kShieldNormal{0.45f, 0.85f, 1.0f, 0.55f};
constexpr engine::Color kShieldLow{1.0f, 0.35f, 0.3f, 0.55f};

// The coin.
constexpr float kCoinSpeedMin = 0.5f;
constexpr float kCoinSpeedMax = 1.2f;
constexpr float kCoinRotateSpeed = 180.0f;
constexpr float kCoinRadius = 0.28f;
constexpr std::string_view kCoinSoundKey = "coinpickup";

// The menus.
constexpr int kBannerAdMinHeight = 200;

// The music: stems, the effects level and the music offset (decibels).
constexpr int kMusicStems = 3;
constexpr float kSfxOnDB = 0.0f;
constexpr float kMusicOnDB = -4.0f;

// The HUD.
constexpr float kHudMargin = 40.0f;  // reference pixels
constexpr float kHudPauseButtonSize = 150.0f;
constexpr float kHudCornerReserve = 180.0f;     // the application's options button, top right
constexpr float kHudShieldButtonSize = 190.0f;  // the shield's button, bottom right

// The label the ad events carry for the advertising service (the local stand-in).
constexpr std::string_view kAdNetworkLabel = "local";

}  // namespace Skerrowin::Tuning
