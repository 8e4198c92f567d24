/*
 * Creates root objects for a scene through the current runtime; with no engine, or once the scene
 * is unloaded, it logs an error and returns nullptr.
 */
#include "engine/core/scene.h"

#include "engine/core/console.h"
#include "engine/core/runtime.h"

namespace engine {

Scene::~Scene() = default;

GameObject* Scene::createObject(std::string name) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr || state_ == State::Unloaded) {
        Console::error("[Scene] Cannot create '" + name + "' in the unloaded scene '" + name_ +
                       "'");
        return nullptr;
    }
    return rt->createObject(std::move(name), this, nullptr);
}

}  // namespace engine
