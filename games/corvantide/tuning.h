#pragma once

#include <string_view>

// Every value of the tunnel shooter that is chosen for play rather than given: the
// scene builder reads them from here.
namespace Corvantide::Tuning {

// The tube.
constexpr int kLanesMin = 24;
constexpr int kLanesMax = 32;
constexpr float kTubeLengthMin = 36.0f;
constexpr float kTubeLengthMax = 44.0f;
constexpr float kRotateSpeedMin = -0.02f;  // turns per second
constexpr float kRotateSpeedMax = 0.02f;
constexpr float kNormalRadius = 10.0f;
constexpr float kLaneFill =
    0.9f;  // share of a lane's width its surface covers; the rest shows the backdrop
constexpr float kPolygonSide = 1.0f;

// The manager.
constexpr float kColorRotateSpeed = 0.02f;  // gradient turns per second
constexpr float kShapePeriod = 12.0f;       // game seconds from one morph start to the next
constexpr float kShapeTransitionDuration = 2.0f;
constexpr float kLevelTransitionDuration = 2.5f;
constexpr float kSpikeIntervalMin = 6.0f;
constexpr float kSpikeIntervalMax = 10.0f;
constexpr float kSpikeRatePerLevel = 0.95f;
constexpr float kArriveAmplitude = 120.0f;  // the new tube starts this far ahead
constexpr float kDepartAmplitude = 80.0f;   // the old tube falls this far back
constexpr float kStarfieldZoom = 3.0f;

// The camera rig.
constexpr float kCameraHomeZ = -13.0f;
constexpr float kTiltFactor = 0.25f;
constexpr float kCameraDamping = 0.35f;
constexpr float kMinAspectHFOV = 62.0f;  // tall screens
constexpr float kMaxAspectHFOV = 52.0f;  // wide screens
constexpr float kTransitionNearClip = 0.05f;
constexpr float kNormalNearClip = 0.3f;
constexpr float kBackdropDistance = 300.0f;
// Wide enough to fill a tall portrait view at that distance while the camera tilts and rolls.
constexpr float kBackdropSize = 2400.0f;

// The round.
constexpr int kMinPointsForContinue = 60;  // a round of a few dozen kills is worth continuing
constexpr int kMinCoinsForDoubleCoins = 10;
constexpr float kInitialEnemyHPPerLevel = 20.0f;
constexpr float kAdditionalEnemyHPPerLevel = 10.0f;
constexpr float kLevelTransitionWarningPercentage = 0.8f;

// The ship, its gun and shots, the head-up display.
constexpr float kShipMaxSpeed = 40.0f;        // edge units per second (Direct, VirtualStick)
constexpr float kShipDamping = 0.08f;         // seconds
constexpr float kShipBankAtMaxSpeed = 35.0f;  // degrees
constexpr float kShipNonDirectSpeed = 16.0f;  // edge units per second (LeftRight, Circular, keys)
constexpr float kShipNonDirectDamping = 0.12f;
constexpr float kShipScale = 1.3f;
constexpr float kShipTriggerRadius = 0.6f;
constexpr float kFiringRate = 7.0f;  // shots per second
constexpr bool kSnapShotsToLaneCentre = true;
constexpr float kShotSpeed = 55.0f;  // depth units per second
constexpr float kShotLifespan = 2.0f;
constexpr float kShotDamage = 1.0f;
constexpr float kShotTriggerRadius = 0.45f;
constexpr float kShotHalfWidth = 0.3f;  // the bolt's look
constexpr float kShotLength = 2.4f;
constexpr float kDiagonalShotSideSpeed = 12.0f;  // edge units per second, clockwise
constexpr float kHudMargin = 40.0f;              // reference pixels
constexpr float kHudPauseButtonSize = 150.0f;
constexpr float kHudCornerReserve = 180.0f;  // the application's options button, top right
constexpr float kVirtualStickSize = 380.0f;
constexpr float kVirtualStickHeight = 0.17f;  // of the screen's height, its centre

// The panels, the shop and the music.
constexpr float kPanelButtonWidth = 700.0f;  // reference units of the 1080 x 1920 layout
constexpr float kPanelButtonHeight = 150.0f;
constexpr int kBannerAdMinHeight = 200;
constexpr int kArrowShipCost = 200;  // coins
constexpr int kStingShipGoal = 100;  // "enemies killed"
constexpr int kBladeShipGoal = 25;   // "spikes destroyed"

// The label the ad events carry for the advertising service (the local stand-in).
constexpr std::string_view kAdNetworkLabel = "local";

// ---- Enemies, spikes, pick-ups and the screen shake ----
// The spawner.
constexpr float kSpawnIntervalMin = 1.2f;  // game seconds between scheduled spawns
constexpr float kSpawnIntervalMax = 2.2f;
constexpr float kSpawnRatePerLevel = 0.93f;  // the interval's factor per effective level
constexpr int kMaxEnemies = 12;
constexpr float kHitFlashDuration = 0.08f;
constexpr float kDeathShake = 0.6f;     // intensity of an ordinary enemy's death
constexpr float kBigDeathShake = 1.2f;  // the heavier kinds
// Enemy speeds toward the rim, units per second (drawn per flight).
constexpr float kDrifterSpeedMin = 3.5f;
constexpr float kDrifterSpeedMax = 5.0f;
constexpr float kWeaverSpeed = 3.5f;
constexpr float kHopperSpeed = 2.8f;
constexpr float kGunnerSpeed = 2.2f;
constexpr float kSplitterSpeed = 3.0f;
constexpr float kSpinnerSpeed = 1.8f;
constexpr float kZapperSpeed = 1.3f;
constexpr float kBomberSpeed = 3.6f;
constexpr float kEnemySize = 1.7f;  // sprite width in units
// Where a sprite's picture stands on its object (0: its lower edge), so that pictures
// rise off the lane's surface instead of half sinking into it.
constexpr float kSpritePivotY = 0.1f;
constexpr float kEnemyColliderRadius = 0.8f;
// Enemy guns.
constexpr float kEnemyShotSpeed = 9.0f;
constexpr float kEnemyShotLifespan = 8.0f;
constexpr float kEnemyShotRadius = 0.35f;
constexpr float kGunnerFiringRate = 0.5f;  // shots per game second
constexpr float kSpinnerFiringRate = 0.3f;
constexpr float kSpinnerMaxDepth = 30.0f;  // fires only nearer the rim than this
constexpr float kBomberMaxDepth = 12.0f;
constexpr float kZapperFiringRate = 0.25f;
constexpr float kZapWarning = 1.2f;
constexpr float kZapDuration = 1.5f;
// Spikes.
constexpr float kSpikeWarning = 1.5f;
constexpr float kSpikeSpeedMin = 2.0f;
constexpr float kSpikeSpeedMax = 3.5f;
constexpr float kSpikeStopBufferMin = 4.0f;  // how far short of the rim growth stops
constexpr float kSpikeStopBufferMax = 8.0f;
constexpr int kSpikeHP = 3;
constexpr float kSpikeActivePushback = 1.5f;
constexpr float kSpikeInactivePushback = 3.0f;
constexpr float kSpikeHeadRetreatSpeed = 12.0f;
constexpr float kSpikeWidth = 0.45f;
constexpr float kSpikeHeadSize = 1.4f;
constexpr float kSpikeSurfaceLift = 0.3f;  // the drawn spike stands this far off its lane
// Pick-ups.
constexpr float kCoinDropRate = 0.3f;
constexpr float kCoinSpeed = 6.0f;
// The screen shake.
constexpr float kShakeFrequency = 25.0f;
constexpr float kShakeDamping = 2.5f;
constexpr float kShakeXYHalfDistance = 8.0f;
constexpr float kShakeZHalfDistance = 15.0f;
constexpr float kShakeAmplitudeX = 0.6f;
constexpr float kShakeAmplitudeY = 0.6f;
constexpr float kShakeAmplitudeZ = 0.2f;

// ---- Effects: the star field, the explosion and hit effects, the effect sounds ----
constexpr float kStarMenuSpeed = 0.35f;  // star simulation speeds
constexpr float kStarGameSpeed = 1.0f;
constexpr float kStarPauseSpeed = 0.08f;
constexpr float kStarTransitionTime = 0.6f;  // seconds of a speed change
constexpr float kStarfieldZ = 260.0f;        // where the stars are born, ahead of the tube
constexpr float kStarfieldRadius = 90.0f;
constexpr float kStarSpeed = 70.0f;  // units a second towards the camera
constexpr float kStarLifetime = 4.2f;
constexpr float kStarRate = 160.0f;  // stars a second
constexpr float kStarSizeMin = 0.25f;
constexpr float kStarSizeMax = 0.7f;
constexpr float kCometZ = 150.0f;      // the comets circle the tube's axis this far ahead
constexpr float kCometHeight = 40.0f;  // above the axis
constexpr float kCometRadius = 45.0f;
constexpr float kCometSpeed = 30.0f;
constexpr int kExplosionParticles = 48;
constexpr float kExplosionSpeedMin = 4.0f;
constexpr float kExplosionSpeedMax = 14.0f;
constexpr float kExplosionLifetimeMin = 0.45f;
constexpr float kExplosionLifetimeMax = 1.0f;
constexpr float kExplosionSizeMin = 0.25f;
constexpr float kExplosionSizeMax = 0.7f;
constexpr float kExplosionDragPerStep = 0.93f;  // velocity kept per physics step of the debris
constexpr float kHitPlaybackSpeed = 1.4f;       // hit sparks run a little faster than time
constexpr float kWarpRingZ = 48.0f;             // just past the tube's far end
constexpr float kWarpRingFps = 10.0f;
constexpr float kWarpRingRadii[] = {4.0f, 7.0f, 11.0f, 16.0f, 22.0f};
constexpr int kGlintParticles = 10;
constexpr float kGlintViewportX = 0.82f;  // where the sky glint sits in the game view
constexpr float kGlintViewportY = 0.72f;
constexpr float kGlintDistance = 60.0f;
constexpr float kGlintDelayMin = 1.5f;  // seconds between glints
constexpr float kGlintDelayMax = 4.0f;
constexpr float kSprayRate = 70.0f;  // sparks a second behind the ship while the screen is held
constexpr float kImplosionRewind = 1.0f;  // seconds out, then as many back in
constexpr float kSwirlDegrees = 120.0f;   // how far a neon explosion turns
constexpr float kSwirlSeconds = 1.2f;
constexpr int kHitParticles = 14;
constexpr float kHitSpeed = 7.0f;
constexpr float kHitLifetime = 0.3f;
constexpr float kHitSize = 0.25f;
// The sound a coin makes when the ship picks it up (the collectable's sound key).
constexpr std::string_view kCoinSoundKey = "coinpickup";

}  // namespace Corvantide::Tuning
