#pragma once

#include <memory>
#include <string>

#include "engine/core/behaviour.h"

class BehaviourObjectPool;

// Base of every poolable scene component. A pool hands the component's object out and
// takes it back instead of it being created and destroyed again; subclasses reset
// themselves in OnExitPool (handed out) and OnEnterPool (returned).
class BehaviourThatPools : public engine::Behaviour {
    ENGINE_COMPONENT(, BehaviourThatPools)

  public:
    BehaviourThatPools() = default;
    // A copy is a new object: it has never waited in a queue, whatever the original did.
    BehaviourThatPools(const BehaviourThatPools& other);
    BehaviourThatPools& operator=(const BehaviourThatPools&) { return *this; }

    // The object's name in lower case, computed once: a later rename keeps the key.
    virtual const std::string& poolKey();
    // Called on a return. The default counts the reuse and answers true; false makes the
    // pool destroy the object instead of keeping it.
    virtual bool OnEnterPool(BehaviourObjectPool& pool);
    // Called on a hand-out, after the object was activated. Nothing by default.
    virtual void OnExitPool(BehaviourObjectPool& pool);

    // Gives the object back to the pool that handed it out last; an object that no pool
    // issued (or whose pool is gone) is destroyed.
    void returnSelfToPool();
    void assignPool(const std::shared_ptr<BehaviourObjectPool>& pool) { myPool = pool; }

    // Times the object entered a pool through the default OnEnterPool.
    int reuseCount() const { return reuseIndex; }
    // True while the object waits in a pool's queue.
    bool isWaitingInPool() const { return waitingInPool_; }

  protected:
    // An object destroyed while handed out leaves its pool's list of issued items, so
    // levels built from pooled parts and destroyed whole do not grow the lists. Subclasses
    // that override it call it.
    void onDestroy() override;

    // The pool that handed the object out last; none for an object that no pool issued.
    std::weak_ptr<BehaviourObjectPool> myPool;

  private:
    friend class BehaviourObjectPool;

    std::string cachedKey;
    int reuseIndex = 0;
    // Set while the object is queued, so that a second return cannot queue it twice.
    bool waitingInPool_ = false;
};
