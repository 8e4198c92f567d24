#pragma once

#include "framework/presentation/pool/behaviour_that_pools.h"

// A pooled object that can deactivate itself a while after each hand-out. It is only
// deactivated, not returned: it stays listed as handed out until something returns it.
class PoolableObject : public BehaviourThatPools {
    ENGINE_COMPONENT(, PoolableObject)

  public:
    // Seconds of game time after a hand-out; 0 or less: no limit.
    float timeToLive = -1.0f;

    void OnExitPool(BehaviourObjectPool& pool) override;
};
