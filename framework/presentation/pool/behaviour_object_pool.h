#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

class ObjectFactory;

// A keyed pool of scene objects whose components derive from BehaviourThatPools. Per key,
// returned objects wait in a first-in-first-out queue (deactivated, under
// containerParent) and handed-out objects are listed in hand-out order. Keys compare
// exactly; a key's queue and list are made empty on first use.
//
// Create pools with std::make_shared: a handed-out object keeps a weak link to its pool
// for returnSelfToPool.
class BehaviourObjectPool : public std::enable_shared_from_this<BehaviourObjectPool> {
  public:
    using Queue = std::deque<engine::Ref<BehaviourThatPools>>;
    using List = std::vector<engine::Ref<BehaviourThatPools>>;

    // The parent of returned objects; none leaves them where they are.
    engine::Ref<engine::Transform> containerParent;
    std::map<std::string, Queue, std::less<>> objectPool;
    std::map<std::string, List, std::less<>> activeItems;

    // An activated object of the template's key: the oldest waiting one, or a new copy
    // named exactly like the template. None for a none template or one without a
    // BehaviourThatPools.
    engine::GameObject* nextObjectThatMatches(engine::GameObject* templateObject);
    // The object of the key's next waiting item, taken out of the queue; none when empty.
    engine::GameObject* nextObjectWithKey(const std::string& key);
    // Takes an object back: reparents it under containerParent, unlists it and asks its
    // OnEnterPool whether to keep (queue) or destroy it. An object already waiting is
    // refused, so that one object is never handed to two users.
    void returnObject(engine::GameObject* object);
    void returnObjects(const std::vector<engine::GameObject*>& objects);
    // Deactivates the object and queues it under its key (refused when already queued).
    void enqueuePoolItem(BehaviourThatPools* item);
    void addActiveItem(BehaviourThatPools* item);
    void removeActiveItem(BehaviourThatPools* item);
    Queue& getPoolQueueWithKey(const std::string& key);
    List& getActiveListWithKey(const std::string& key);
    bool isObjectInPool(BehaviourThatPools* item);
    // Queues every handed-out object (no reparenting, no OnEnterPool) and forgets the lists.
    void returnAllObjects();
    // Returns, through returnObject, every listed object whose scene object is no longer
    // active (for example a PoolableObject past its time to live); every listed object is
    // visited once.
    void returnInactiveObjects();
    int pooledObjectsCount(engine::GameObject* templateObject);
    int activeObjectsCount(engine::GameObject* templateObject);

    // The factory whose checkForDoubleRepooling governs this pool; none means the scene's
    // factory, if there is one.
    engine::Ref<ObjectFactory> owner;

  private:
    bool reportsDoubleReturns();
    void refuseDoubleReturn(BehaviourThatPools* item);
    static BehaviourThatPools* poolableOf(engine::GameObject* object,
                                          const char* fallbackName = "null");
    // poolableOf(templateObject), remembered per template while the template and its
    // component live: a hand-out needs only the key, not a type test of every component.
    BehaviourThatPools* templateItemOf(engine::GameObject* templateObject);
    struct TemplateItem {
        engine::ObjectHandle templateHandle;
        engine::Ref<BehaviourThatPools> item;
    };
    std::unordered_map<const engine::GameObject*, TemplateItem> templateItems_;
};
