#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/physics2d/contact2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/vector_renderer.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "games/shared/value_range.h"

namespace Skerrowin {

// One rock: a pooled object with a dynamic 2D body, a circular collider on the layer
// "Asteroid" (tag "Asteroid") and a picture tinted with the level colour. Each physics
// step it wraps around the field's edges (bending its path so that it never crawls along
// an edge, sliding its re-entry point until the spot is free) and keeps its speed; a kill
// by the player scores, reports, may split it and may drop a coin.
class Asteroid : public BehaviourThatPools, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Skerrowin, Asteroid)

  public:
    // Kind settings.
    float startingHP = 1.0f;
    float maxRotation = 90.0f;
    Tovin::IntRange numSpawnedAsteroidsOnDeath{0, 0};
    std::vector<engine::Ref<engine::GameObject>> spawnAsteroidOnDeathTemplates;
    int appearsOnLevel = 1;
    Tovin::FloatRange speedRange{1.0f, 2.0f};

    // State.
    float hp = 1.0f;
    engine::Ref<engine::VectorRenderer> svg;
    float radius = 0.0f;
    engine::Ref<engine::Rigidbody2D> rb;
    // Back in the pool after a death; cleared by the playfield at every spawn.
    bool dead = false;
    // Inside Die: the notifications a death posts may end the round, whose observers ask
    // this rock to die again before it is dead.
    bool dying = false;
    // The speed drawn at spawn: the rock keeps it (at most speedRange.max), halved in
    // bullet time.
    float drawnSpeed = 0.0f;

    // The radius of the first circle collider of the object or its children times that
    // collider object's x scale.
    static float colliderRadius(const engine::GameObject& object);

    void Die(bool killedByPlayer);
    void ResetFlashRenderers();
    void BendVelocity(bool vertical);
    std::optional<engine::Vector2> FindClearLoopPoint(const engine::Vector2& position,
                                                      bool vertical) const;
    std::vector<engine::Vector2> SpawnedAsteroidPositions(int n) const;
    // The path of the object's transform: "/" before each name from the root down.
    std::string hierarchyPath() const;

    void OnExitPool(BehaviourObjectPool& pool) override;
    void onCollisionEnter2D(const engine::Collision2D& collision) override;

  protected:
    void awake() override;
    void onEnable() override;
    void fixedUpdate() override;
    void onDestroy() override;

  private:
    engine::Routine poolCheck();
};

// The bullet-time area: a trigger across the field above the ship. While a rock moves
// upward through it, every rock slows down.
class BulletTime : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Skerrowin, BulletTime)

  public:
    bool asteroidInTriggerArea = false;
    bool asteroidIsMovingUpwards = false;

    void onTriggerEnter2D(engine::Collider2D* other) override { report(other); }
    void onTriggerStay2D(engine::Collider2D* other) override { report(other); }

  protected:
    void update() override;

  private:
    void report(engine::Collider2D* other);
};

}  // namespace Skerrowin
