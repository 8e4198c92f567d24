#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

// Anything that has a cylinder point (edge point, depth).
class ITunnelEntity {
  public:
    virtual ~ITunnelEntity() = default;
    virtual engine::Vector2 cylinderPosition() const = 0;
};

// The player ship's place on the rim: where it is and the edge point it is heading for.
// The steering, the gun and the hits belong to the ship's own behaviour, which sets these.
class PlayerUnit : public SingletonBehaviour<PlayerUnit>, public ITunnelEntity {
    ENGINE_COMPONENT(Corvantide, PlayerUnit)

  public:
    float currEdgePoint = 0.0f;
    float destEdgePoint = 0.0f;

    engine::Vector2 cylinderPosition() const override {
        return engine::Vector2(currEdgePoint, 0.0f);
    }
    // The ship's edge point, 0 when there is no ship.
    static float currentEdgePoint();
    static float destinationEdgePoint();
};

// What the round and the tube need of an enemy: its hit points, whether it is dead, and
// its death. Live enemies register themselves with the enemy manager while enabled.
class Enemy : public engine::Behaviour, public ITunnelEntity {
    ENGINE_COMPONENT(Corvantide, Enemy)

  public:
    float startingHP = 1.0f;
    bool dead = false;

    // killedByPlayer false: the enemy leaves without counting as a kill (no notification).
    virtual void Die(bool killedByPlayer);
    engine::Vector2 cylinderPosition() const override;

  protected:
    void onEnable() override;
    void onDisable() override;
};

class EnemyManager {
  public:
    // The parent enemies go back under when their tube is removed.
    static inline engine::Ref<engine::Transform> enemyParent;
    static std::vector<Enemy*> AllLiveEnemies();
    static void resetClassState();

  private:
    friend class Enemy;
    static std::vector<engine::Ref<Enemy>>& live();
};

}  // namespace Corvantide
