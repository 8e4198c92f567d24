#pragma once

#include <limits>

#include "engine/core/ref.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace Corvantide {

class Movement;

// A pooled shot, fired by the ship's gun and by the enemies' guns. It moves by its own
// motion elements while play runs, ages in game time (so it stands still in pauses and
// level transitions) and goes back to its pool when its lifespan is over, when it hits
// something, when its movement leaves the tube or when the ship dies.
class Projectile : public BehaviourThatPools {
    ENGINE_COMPONENT(Corvantide, Projectile)

  public:
    // Hit points an enemy loses on contact.
    float damage = 1.0f;
    // Game seconds before the shot returns to its pool.
    float lifespan = std::numeric_limits<float>::infinity();
    engine::Ref<Movement> movement;
    float spawnTime = 0.0f;

    void OnExitPool(BehaviourObjectPool& pool) override;
    // Gives the shot back once: a second call in the same frame (two hits, or a hit and
    // the end of its life) finds it inactive and does nothing.
    void returnIfActive();

  protected:
    void awake() override;
    void update() override;
};

}  // namespace Corvantide
