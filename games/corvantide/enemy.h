#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/corvantide/tunnel_entity.h"

namespace Corvantide {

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
