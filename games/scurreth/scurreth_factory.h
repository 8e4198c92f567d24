#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "games/scurreth/scurreth_boulder.h"

namespace engine {
class GameObject;
}

namespace Scurreth {

// Fills a fixed pool of boulders and releases one from the spawn point at a steady rate,
// pushed sideways by a random impulse.
class ScurrethFactory : public engine::Behaviour {
    ENGINE_COMPONENT(, ScurrethFactory)

  public:
    // Scene data (tuning values).
    std::vector<engine::Ref<engine::GameObject>> boulderTypes;
    int numberOfBoulders = 20;
    float minBoulderSpawnVelocity = -3.5f;
    float maxBoulderSpawnVelocity = -6.5f;
    engine::Ref<engine::Transform> boulderSpawnPoint;
    float boulderSpawnTime = 0.25f;

    std::vector<engine::Ref<ScurrethBoulder>> boulders;
    // Seconds since the last spawn attempt.
    float timer = 0.0f;

    void cacheBoulders();
    // Restarts the timer and spawns the first pooled boulder, if any is free.
    void spawnAttempt();

  protected:
    void update() override;
};

}  // namespace Scurreth
