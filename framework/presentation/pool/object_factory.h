#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/core/lifecycle/i_bootable.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_object_pool.h"

// The scene's single object factory: owns the shared pool and the object templates,
// found by lower-cased name. A boot item: at boot it makes itself the parent of returned
// objects and files the templates (deactivating them).
class ObjectFactory : public SingletonBehaviour<ObjectFactory>, public IBootable {
    ENGINE_COMPONENT(, ObjectFactory)

  public:
    ObjectFactory();
    ObjectFactory(const ObjectFactory& other);
    ObjectFactory& operator=(const ObjectFactory&) { return *this; }

    // Scene data: the templates, in filing order (a later name replaces an earlier one).
    std::vector<engine::Ref<engine::GameObject>> listOfTemplates;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> templateMap;
    std::shared_ptr<BehaviourObjectPool> objectPool;
    // Scene data: log an error when an object is returned while it already waits.
    bool checkForDoubleRepooling = false;

    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;
    bool shouldCallBootstrapDidComplete() override { return false; }

    void fillMap();
    // pooledObject(name) on the factory of the loaded scenes.
    static engine::GameObject* getObject(std::string_view name);
    engine::GameObject* pooledObject(std::string_view name);
    engine::GameObject* pooledObject(engine::GameObject* templateObject);
    engine::GameObject* templateWithName(std::string_view name);
    // Returns to the shared pool, whatever pool (if any) issued the object.
    void returnPooledObject(engine::GameObject* object);
    void returnPooledObjects(const std::vector<engine::GameObject*>& objects);
    int pooledObjectsCount(engine::GameObject* templateObject);
    int activeObjectsCount(engine::GameObject* templateObject);
    void cleanUp() {}
};
