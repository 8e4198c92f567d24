/*
 * Gives a scene component its pool key and its way back to the pool. The pool sets myPool on
 * hand-out; returnSelfToPool and onDestroy lock that weak link, so a component never keeps its
 * pool alive and copes when the pool is gone.
 */
#include "framework/presentation/pool/behaviour_that_pools.h"

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "framework/presentation/pool/behaviour_object_pool.h"

BehaviourThatPools::BehaviourThatPools(const BehaviourThatPools& other)
    : engine::Behaviour(other),
      myPool(other.myPool),
      cachedKey(other.cachedKey),
      reuseIndex(other.reuseIndex) {}

// "Enemy" gives "enemy". Without a game object the key stays empty and is tried again on the next
// call.
const std::string& BehaviourThatPools::poolKey() {
    if (cachedKey.empty() && gameObject() != nullptr) {
        cachedKey = engine::ascii::toLower(gameObject()->name());
    }
    return cachedKey;
}

bool BehaviourThatPools::OnEnterPool(BehaviourObjectPool& pool) {
    ++reuseIndex;
    return true;
}

void BehaviourThatPools::OnExitPool(BehaviourObjectPool& pool) {}

void BehaviourThatPools::returnSelfToPool() {
    engine::GameObject* object = gameObject();
    if (object == nullptr) return;
    if (std::shared_ptr<BehaviourObjectPool> pool = myPool.lock()) {
        pool->returnObject(object);
        return;
    }
    engine::destroy(object);
}

void BehaviourThatPools::onDestroy() {
    // A queued object stays in its queue: its turn reports it and hands out a fresh copy.
    if (waitingInPool_) return;
    // The default key was cached at hand-out, so a renamed object is still found in its own list.
    if (std::shared_ptr<BehaviourObjectPool> pool = myPool.lock()) pool->removeActiveItem(this);
}
