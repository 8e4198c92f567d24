/*
 * Hands out scene objects by key and takes them back for reuse. nextObjectThatMatches derives the
 * key from a template, takes the oldest waiting object or instantiates a copy, activates it and
 * lists it as active; returnObject unlists it and either queues or destroys it. Queue and list are
 * both found through the item's poolKey(), so that key must stay the same between hand-out and
 * return. The waitingInPool_ flag mirrors queue membership: enqueuePoolItem sets it,
 * nextObjectWithKey clears it, and a return is refused while it is set.
 */
#include "framework/presentation/pool/behaviour_object_pool.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/pool/object_factory.h"

// Finds the object's poolable component, or logs an error and gives null; callers then stop
// without logging again. The fallback name stands in the message when there is no object to name.
BehaviourThatPools* BehaviourObjectPool::poolableOf(engine::GameObject* object,
                                                    const char* fallbackName) {
    BehaviourThatPools* item =
        object != nullptr ? object->getComponent<BehaviourThatPools>() : nullptr;
    if (item == nullptr) {
        ZDebug::LogError(fmt::format(
            "[BehaviourObjectPool] Universal Object Pool only works with types that inherit from "
            "BehaviourThatPools: [{}]",
            object != nullptr ? object->name() : std::string(fallbackName)));
    }
    return item;
}

BehaviourThatPools* BehaviourObjectPool::templateItemOf(engine::GameObject* templateObject) {
    // Components keep their order and object: a live first poolable stays the first.
    auto found = templateItems_.find(templateObject);
    // The map is keyed by address, and a new object can reuse the address of a destroyed one.
    // Resolving the stored handle proves that the entry still belongs to this very template.
    if (found != templateItems_.end() &&
        engine::Object::resolve(found->second.templateHandle) == templateObject) {
        BehaviourThatPools* item = found->second.item.get();
        if (item != nullptr && item->gameObject() == templateObject) return item;
    }
    BehaviourThatPools* item = poolableOf(templateObject);
    if (item != nullptr) {
        // Covers both a first look-up and an entry that has gone stale; if no component is found,
        // the stale entry is erased below.
        templateItems_[templateObject] = TemplateItem{templateObject->handle(), item};
    } else if (found != templateItems_.end()) {
        templateItems_.erase(found);
    }
    return item;
}

engine::GameObject* BehaviourObjectPool::nextObjectThatMatches(engine::GameObject* templateObject) {
    if (templateObject == nullptr) return nullptr;
    BehaviourThatPools* templateItem = templateItemOf(templateObject);
    if (templateItem == nullptr) return nullptr;
    const std::string& key = templateItem->poolKey();

    engine::GameObject* object = nextObjectWithKey(key);
    // Null means either an empty queue or a front entry whose object was destroyed; both end in a
    // fresh copy.
    if (object == nullptr) {
        engine::Transform* source = templateObject->transform();
        object =
            engine::instantiate(templateObject, source->position(), source->rotation(), nullptr);
        if (object == nullptr) return nullptr;
        object->setName(templateObject->name());
    } else if (object->activeSelf()) {
        // Reported but not refused: the object is handed out all the same.
        engine::Console::error(
            fmt::format("Fetched sceneobject '{}' from pool and it's already active!!",
                        object->name()),
            object);
    }
    object->setActive(true);

    BehaviourThatPools* item = object->getComponent<BehaviourThatPools>();
    if (item == nullptr) return object;
    // The hook runs after activation but before the link to this pool is set and the item is
    // listed.
    item->OnExitPool(*this);
    // Empty unless a shared_ptr owns this pool; returnSelfToPool would then destroy the object
    // instead of returning it.
    item->myPool = weak_from_this();
    addActiveItem(item);
    return object;
}

engine::GameObject* BehaviourObjectPool::nextObjectWithKey(const std::string& key) {
    Queue& queue = getPoolQueueWithKey(key);
    if (queue.empty()) return nullptr;
    // Copied before pop_front, which destroys the queue's own entry.
    engine::Ref<BehaviourThatPools> next = queue.front();
    queue.pop_front();
    BehaviourThatPools* item = next.get();
    if (item == nullptr || item->gameObject() == nullptr) {
        ZDebug::LogError(
            fmt::format("[BehaviourObjectPool] Had trouble dequeing an pooled item for: {}", key));
        // The dead entry has already left the queue, so it is reported once and the next call sees
        // the entry behind it.
        return nullptr;
    }
    // From here a return is accepted again.
    item->waitingInPool_ = false;
    return item->gameObject();
}

void BehaviourObjectPool::returnObject(engine::GameObject* object) {
    BehaviourThatPools* item = poolableOf(object);
    if (item == nullptr) return;
    // Checked before anything changes, so a refused object keeps its parent and its OnEnterPool is
    // not called a second time.
    if (item->waitingInPool_) {
        refuseDoubleReturn(item);
        return;
    }
    if (engine::Transform* parent = containerParent.get())
        object->transform()->setParent(parent, true);
    // Done before the keep-or-destroy choice, so a destroyed object does not stay listed either.
    removeActiveItem(item);
    if (item->OnEnterPool(*this)) {
        enqueuePoolItem(item);
    } else {
        engine::destroy(object);
    }
}

void BehaviourObjectPool::returnObjects(const std::vector<engine::GameObject*>& objects) {
    for (engine::GameObject* object : objects) returnObject(object);
}

void BehaviourObjectPool::enqueuePoolItem(BehaviourThatPools* item) {
    if (item == nullptr || item->gameObject() == nullptr) return;
    // Repeated here because returnAllObjects and outside callers reach this method without going
    // through returnObject.
    if (item->waitingInPool_) {
        refuseDoubleReturn(item);
        return;
    }
    item->gameObject()->setActive(false);
    getPoolQueueWithKey(item->poolKey()).push_back(item);
    item->waitingInPool_ = true;
}

// Decides only whether a double return is logged; the return is refused either way. The scene
// search runs just when the pool has no live owner.
bool BehaviourObjectPool::reportsDoubleReturns() {
    ObjectFactory* factory = owner.get();
    if (factory == nullptr) factory = engine::findObjectOfType<ObjectFactory>();
    return factory != nullptr && factory->checkForDoubleRepooling;
}

void BehaviourObjectPool::refuseDoubleReturn(BehaviourThatPools* item) {
    if (!reportsDoubleReturns()) return;
    ZDebug::LogError(
        fmt::format("Attempting to return object '{}' to pool more than once!", item->name()),
        item);
}

void BehaviourObjectPool::addActiveItem(BehaviourThatPools* item) {
    if (item == nullptr) return;
    getActiveListWithKey(item->poolKey()).push_back(item);
}

void BehaviourObjectPool::removeActiveItem(BehaviourThatPools* item) {
    if (item == nullptr) return;
    List& list = getActiveListWithKey(item->poolKey());
    // Handles name one object for good: no look-up of every listed object.
    const engine::ObjectHandle handle = item->handle();
    auto found = std::find_if(list.begin(), list.end(),
                              [handle](const auto& ref) { return ref.handle() == handle; });
    // erase closes the gap, so the rest keep their hand-out order; an item that is not listed is
    // no error.
    if (found != list.end()) list.erase(found);
}

BehaviourObjectPool::Queue& BehaviourObjectPool::getPoolQueueWithKey(const std::string& key) {
    return objectPool[key];
}

BehaviourObjectPool::List& BehaviourObjectPool::getActiveListWithKey(const std::string& key) {
    return activeItems[key];
}

// Searches the key's queue itself instead of reading waitingInPool_, so the cost grows with the
// queue.
bool BehaviourObjectPool::isObjectInPool(BehaviourThatPools* item) {
    if (item == nullptr) return false;
    const Queue& queue = getPoolQueueWithKey(item->poolKey());
    return std::any_of(queue.begin(), queue.end(),
                       [item](const auto& ref) { return ref.get() == item; });
}

void BehaviourObjectPool::returnAllObjects() {
    if (activeItems.empty()) return;
    // Taken out first: enqueueing may not change the lists being walked.
    auto lists = std::move(activeItems);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
    activeItems.clear();
    for (auto& [key, list] : lists) {
        // Entries whose item is gone resolve to null, which enqueuePoolItem ignores.
        for (auto& ref : list) enqueuePoolItem(ref.get());
    }
}

void BehaviourObjectPool::returnInactiveObjects() {
    for (auto& [key, list] : activeItems) {
        // A copy: returnObject removes each returned object from the list itself.
        const List listed = list;
        for (const auto& ref : listed) {
            BehaviourThatPools* item = ref.get();
            // Objects can die while the copy is walked, so each entry is resolved when its turn
            // comes.
            if (item == nullptr || item->gameObject() == nullptr) continue;
            if (!item->gameObject()->activeSelf()) returnObject(item->gameObject());
        }
    }
}

// Counts queue entries: an object destroyed while waiting is included until its turn removes it. A
// template without a poolable component is logged and counts as 0.
int BehaviourObjectPool::pooledObjectsCount(engine::GameObject* templateObject) {
    BehaviourThatPools* item = poolableOf(templateObject);
    if (item == nullptr) return 0;
    return static_cast<int>(getPoolQueueWithKey(item->poolKey()).size());
}

int BehaviourObjectPool::activeObjectsCount(engine::GameObject* templateObject) {
    BehaviourThatPools* item = poolableOf(templateObject);
    if (item == nullptr) return 0;
    return static_cast<int>(getActiveListWithKey(item->poolKey()).size());
}
