/*
 * Builds a name-keyed map from a list of template objects at boot and hands out pooled copies of
 * them. A lookup by name lower-cases the text, finds the template and passes it to the pool, which
 * does the queueing; returns and counts go to that same pool. bootstrap has to run before any
 * lookup by name, because it fills the map, while the overload that takes a template object needs
 * no map entry.
 */
#include "framework/presentation/pool/object_factory.h"

#include <fmt/format.h>

#include "engine/core/ascii.h"
#include "framework/core/log/zdebug.h"

ObjectFactory::ObjectFactory() : objectPool(std::make_shared<BehaviourObjectPool>()) {
    objectPool->owner = this;
}

// A copied factory gets a pool of its own: two factories never share queues.
ObjectFactory::ObjectFactory(const ObjectFactory& other)
    : SingletonBehaviour<ObjectFactory>(other),
      listOfTemplates(other.listOfTemplates),
      objectPool(std::make_shared<BehaviourObjectPool>()),
      checkForDoubleRepooling(other.checkForDoubleRepooling) {
    // The new pool must point back at this copy, not at the source. templateMap is not copied, so
    // the copy finds no names until fillMap runs on it.
    objectPool->owner = this;
}

void ObjectFactory::bootstrap(Completion completion) {
    objectPool->containerParent = transform();
    fillMap();
    if (completion) completion();
}

void ObjectFactory::bootstrapDidComplete(Completion completion) {
    if (completion) completion();
}

void ObjectFactory::fillMap() {
    std::string previousName = "none";
    for (const auto& entry : listOfTemplates) {
        engine::GameObject* templateObject = entry.get();
        if (templateObject == nullptr) {
            ZDebug::LogError(
                fmt::format("[ObjectFactory] NULL TEMPLATE IN OBJECT FACTORY! (right after: '{}')",
                            previousName));
            // previousName stays as it was, so two empty slots in a row report the same neighbour.
            continue;
        }
        std::string key = engine::ascii::toLower(templateObject->name());
        ZDebug::LogPink(fmt::format("add to map: {}", key));
        // Assignment, not insertion: "coin" and then "COIN" share the key "coin", and the second
        // one stays. The replaced template is still deactivated below.
        templateMap[key] = templateObject;
        previousName = templateObject->name();
        templateObject->setActive(false);
    }
}

engine::GameObject* ObjectFactory::getObject(std::string_view name) {
    ObjectFactory* factory = instance();
    return factory != nullptr ? factory->pooledObject(name) : nullptr;
}

engine::GameObject* ObjectFactory::pooledObject(std::string_view name) {
    engine::GameObject* templateObject = templateWithName(name);
    if (templateObject == nullptr) return nullptr;
    return objectPool->nextObjectThatMatches(templateObject);
}

engine::GameObject* ObjectFactory::pooledObject(engine::GameObject* templateObject) {
    return objectPool->nextObjectThatMatches(templateObject);
}

engine::GameObject* ObjectFactory::templateWithName(std::string_view name) {
    auto found = templateMap.find(engine::ascii::toLower(name));
    if (found != templateMap.end()) {
        // A template destroyed since filing reads as null here and takes the same error path as an
        // unknown name.
        if (engine::GameObject* templateObject = found->second.get()) return templateObject;
    }
    ZDebug::LogError(
        fmt::format("[ObjectFactory] Cannot find template with name: '{}'. Returning null", name));
    return nullptr;
}

void ObjectFactory::returnPooledObject(engine::GameObject* object) {
    objectPool->returnObject(object);
}

void ObjectFactory::returnPooledObjects(const std::vector<engine::GameObject*>& objects) {
    objectPool->returnObjects(objects);
}

int ObjectFactory::pooledObjectsCount(engine::GameObject* templateObject) {
    return objectPool->pooledObjectsCount(templateObject);
}

int ObjectFactory::activeObjectsCount(engine::GameObject* templateObject) {
    return objectPool->activeObjectsCount(templateObject);
}
