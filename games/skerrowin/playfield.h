#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "games/shared/value_range.h"

namespace Skerrowin {

class Asteroid;

enum class Edge { Left = 0, Upper = 1, Right = 2 };

// The field the game is played on: the unit square of its object's transform, standing at
// the world origin (its width and height are the x and y of the local scale). Spawns the
// rocks from its left, upper and right edges at a pace that grows with the level, keeps
// the live rocks, picks the kinds a level may spawn, tints the field with the level
// colour, places the short-lived effects and the coins, and holds the bullet-time flag.
class Playfield : public SingletonBehaviour<Playfield> {
    ENGINE_COMPONENT(Skerrowin, Playfield)

  public:
    // Scene data.
    Tovin::FloatRange spawnInterval{2.0f, 4.0f};
    float hitFlashDuration = 0.1f;
    int maxAsteroids = 10;
    engine::Ref<engine::Transform> asteroidParent;
    engine::Ref<engine::Transform> collectableParent;
    bool disable = false;
    std::vector<engine::Ref<engine::GameObject>> asteroidTemplates;
    float multiplySpawnRatePerLevel = 1.0f;
    engine::Ref<engine::GameObject> testAsteroid;
    float minSpawnDistFromBottom = 0.33333334f;
    engine::Ref<engine::GameObject> explosionTemplate;
    engine::Ref<engine::GameObject> collisionTemplate;
    engine::Color asteroidFlashColor = engine::Color::white;
    engine::Ref<engine::GameObject> coinTemplate;
    float coinSpawnChance = 0.0f;
    float maxIncidenceAngle = 75.0f;
    engine::Ref<engine::LineRenderer> border;
    std::vector<std::shared_ptr<engine::Material>> colorMaterials;

    // State.
    std::vector<Asteroid*> liveAsteroids;  // a set: no duplicates; spawn order kept
    bool useBulletTime = false;
    static constexpr float bulletTimeMultiplier = 0.5f;
    float nextSpawnTime = -2.0f;
    Tovin::FloatRange currSpawnInterval{0.0f, 0.0f};
    float densityModifier = 1.0f;
    float asteroidSpeedModifier = 1.0f;
    std::vector<engine::Ref<engine::GameObject>> templatesForThisLevel;
    int extraLevelDifficulty = 0;
    std::uint32_t asteroidMask = 0;

    // Half the field's width and height.
    engine::Vector2 halfSize() const;
    void StartLevel(int level);
    void ReconstructAsteroidList(int level);
    bool EdgePointIsClear(const engine::Vector2& position, float radius) const;
    engine::Vector2 RandomEdgePoint(float radius, Edge& edge) const;
    Asteroid* SpawnAsteroid(engine::GameObject* asteroidTemplate, const engine::Vector2& position,
                            Edge edge);
    Asteroid* SpawnAsteroidAtPoint(engine::GameObject* asteroidTemplate,
                                   const engine::Vector2& position);
    void SpawnCoinAtPoint(const engine::Vector2& position);
    // Places a pooled effect that drifts `velocity` world units over one second of game
    // time (easing in and out), then goes back to its pool.
    void ExplosionAtPoint(engine::GameObject* effectTemplate, const engine::Vector3& position,
                          float radius, const engine::Vector2& velocity,
                          std::optional<engine::Quaternion> rotation = std::nullopt);
    // Effects placed by ExplosionAtPoint that are still drifting.
    int driftingEffectCount() const { return static_cast<int>(drifts_.size()); }
    void RemoveAsteroid(Asteroid* asteroid);
    void SetMaterialColors();
    bool isLive(const Asteroid* asteroid) const;

  protected:
    void start() override;
    void update() override;
    void lateUpdate() override;

  private:
    // One placed effect on its way: a crowded field keeps dozens of them, so all of them
    // move in one pass a frame rather than each with a routine of its own.
    struct Drift {
        engine::Ref<engine::Transform> moved;
        engine::Ref<BehaviourThatPools> give;
        int reuse = 0;  // the effect's reuse count at placement: a later return ends the drift
        engine::Vector3 from;
        engine::Vector3 velocity;
        double start = 0.0;
        float fraction = 0.0f;  // the elapsed share of the second last applied
    };
    std::vector<Drift> drifts_;
    std::vector<engine::Ref<BehaviourThatPools>> finished_;  // scratch of advanceDrifts
    engine::AnimationCurve driftCurve_ = engine::AnimationCurve::easeInOut(0, 0, 1, 1);

    Asteroid* takeAsteroid(engine::GameObject* asteroidTemplate, const engine::Vector2& position);
    void edgeSpawn();
    void advanceDrifts();
};

// Fits the field to the free part of the screen whenever the layout changes, keeping its
// area, then sizes the cameras and places the camera rig, the ship and the shield.
class PlayfieldResizer : public engine::Behaviour {
    ENGINE_COMPONENT(Skerrowin, PlayfieldResizer)

  public:
    struct Bounds {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };
    engine::Vector2 canonicalSize{10.0f, 16.0f};
    Bounds screenBounds;
    engine::Ref<engine::RectTransform> uiCanvas;
    engine::Ref<engine::RectTransform> contentRtf;
    engine::Vector2 canvasSize;

    void Reposition();

  protected:
    void update() override;
};

// The camera rig: the orthographic cameras that show the game.
class CamController : public SingletonBehaviour<CamController> {
    ENGINE_COMPONENT(Skerrowin, CamController)

  public:
    std::vector<engine::Ref<engine::Camera>> sizeCams;
    void SetSize(float size);
};

// A pooled effect picture that fades out over `duration` seconds of game time from each
// hand-out (it stands still in a pause).
class FadingEffect : public BehaviourThatPools {
    ENGINE_COMPONENT(Skerrowin, FadingEffect)

  public:
    engine::Ref<engine::VectorRenderer> picture;
    float duration = 0.6f;
    engine::Color colour = engine::Color::white;
    float age = 0.0f;

    void OnExitPool(BehaviourObjectPool& pool) override;

  protected:
    void update() override;

  private:
    bool faded_ = false;
};

}  // namespace Skerrowin
