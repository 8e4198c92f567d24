#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Runtime;

// A loaded (or loading) scene: its name and its root objects in order. Scenes are made
// by SceneManager; a Scene stays valid to ask after it was unloaded (isLoaded() false,
// no objects).
class Scene {
  public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    // Distinct for every scene made in the process.
    int handle() const { return handle_; }
    // True from the end of its loading until it is unloaded.
    bool isLoaded() const { return state_ == State::Loaded; }
    bool isValid() const { return state_ != State::Unloaded; }

    // A new active root object in this scene (scene builders use it).
    GameObject* createObject(std::string name);

    std::size_t rootCount() const { return roots_.size(); }
    const std::vector<GameObject*>& rootGameObjects() const { return roots_; }

  private:
    friend class Runtime;
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;

    enum class State { Building, Loaded, Unloaded };
    Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

    std::string name_;
    int handle_ = 0;
    State state_ = State::Building;
    bool persistent_ = false;  // the scene that keeps objects across loads
    std::vector<GameObject*> roots_;
};

}  // namespace engine
