/*
 * Clones boulder types into a fixed list of slots, then reuses an inactive slot whenever the frame
 * timer runs out. A boulder's active state is the record of whether it is free, so going back to
 * the pool needs no call to the factory. Until cacheBoulders has run there is nothing to release.
 */
#include "games/scurreth/scurreth_factory.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "framework/core/log/zdebug.h"

namespace Scurreth {

void ScurrethFactory::cacheBoulders() {
    timer = 0.0f;
    boulders.assign(static_cast<std::size_t>(std::max(numberOfBoulders, 0)), {});
    if (boulderTypes.empty()) {
        ZDebug::LogError("[ScurrethFactory] No boulder types to fill the pool with.");
        return;
    }
    for (engine::Ref<ScurrethBoulder>& slot : boulders) {
        const int pick = engine::Random::range(0, static_cast<int>(boulderTypes.size()));
        engine::GameObject* type = boulderTypes[static_cast<std::size_t>(pick)].get();
        // The slot stays null and the list keeps its length; spawnAttempt skips such slots.
        if (type == nullptr) continue;
        engine::GameObject* copy =
            engine::instantiate(type, engine::Vector3(), engine::Quaternion::identity, transform());
        ScurrethBoulder* boulder = copy->getComponent<ScurrethBoulder>();
        if (boulder == nullptr) {
            ZDebug::LogError("[ScurrethFactory] The boulder type '" + type->name() +
                             "' has no ScurrethBoulder.");
            engine::destroy(copy);
            continue;
        }
        slot = boulder;
        // Besides hiding the copy, this looks up the rigid body that spawnBoulder needs for its
        // impulse.
        boulder->returnToPool();
    }
}

void ScurrethFactory::spawnAttempt() {
    // Restarting before the early exits makes a failed attempt wait a full interval too.
    timer = 0.0f;
    const float v = engine::Random::range(minBoulderSpawnVelocity, maxBoulderSpawnVelocity);
    engine::Transform* at = boulderSpawnPoint.get();
    if (at == nullptr) return;
    for (const engine::Ref<ScurrethBoulder>& slot : boulders) {
        ScurrethBoulder* boulder = slot.get();
        if (boulder == nullptr || boulder->gameObject()->activeInHierarchy()) continue;
        boulder->spawnBoulder(at->position(), engine::Vector2(v, 0.0f));
        return;
    }
}

void ScurrethFactory::update() {
    timer += engine::Time::deltaTime();
    if (timer > boulderSpawnTime) spawnAttempt();
}

}  // namespace Scurreth
