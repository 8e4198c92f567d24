#pragma once

#include <limits>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector2.h"

namespace Corvantide {

class Enemy;
class Movement;

// A gun on an enemy's child: fires one pooled shot at a time toward the player's rim while
// it is armed and its limits allow.
class EnemyGun : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, EnemyGun)

  public:
    engine::Ref<engine::GameObject> bulletTemplate;
    float firingRate = 1.0f;
    float lastFireTime = 0.0f;
    float maxDistanceFromEdge = std::numeric_limits<float>::infinity();
    float maxDistanceFromPlayer = std::numeric_limits<float>::infinity();
    bool fireAlongTunnel = false;
    bool canFire = false;
    engine::Ref<Movement> _movement;
    engine::Ref<Enemy> _enemy;

    Movement* movement();
    Enemy* enemy();

    virtual bool goodToFire();
    virtual void Reset();
    virtual void OnReturnToPool();

  protected:
    void update() override;
    // One shot from the pool at the enemy's cylinder point, flying along `direction`
    // when it has a linear motion; none without a template or a pool.
    engine::GameObject* fireProjectile(const engine::Vector2& direction);
    engine::Vector2 baseDirection();
};

// Fires a fan of shots, one after another, and may make its enemy blow itself up after.
class RadialGun : public EnemyGun {
    ENGINE_COMPONENT(Corvantide, RadialGun)

  public:
    float sprayAngle = 360.0f;
    float timeInterval = 0.0f;
    int numBullets = 8;
    bool explodeEnemyOnFire = false;

    // The directions of one volley around the base direction (lowers a full circle once).
    std::vector<engine::Vector2> volleyDirections(const engine::Vector2& base);

  protected:
    void update() override;

  private:
    engine::Routine volley();
};

// Warns, then electrifies the lane under its enemy for a while.
class ZapGun : public EnemyGun {
    ENGINE_COMPONENT(Corvantide, ZapGun)

  public:
    float zapDuration = 1.0f;
    float warningDuration = 1.0f;
    engine::Ref<engine::GameObject> zapWarning;

    void OnReturnToPool() override;
    void FireZap();

  protected:
    void update() override;

  private:
    void place(engine::Transform* t);
};

}  // namespace Corvantide
