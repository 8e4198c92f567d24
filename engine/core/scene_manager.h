#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

class GameObject;
class Runtime;

enum class LoadSceneMode { Single, Additive };

// Progress of an asynchronous scene load or unload. isDone turns true at the end of a
// frame, after the scene's objects received awake()/onEnable() and sceneLoaded fired.
class AsyncOperation {
  public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // The scene loaded or unloaded (nullptr when the name was not registered).
    Scene* scene() const { return scene_; }
    // Called once when done; at once if already done.
    void onCompleted(std::function<void(AsyncOperation&)> callback);

  private:
    friend class SceneManager;
    friend class Runtime;
    bool done_ = false;
    Scene* scene_ = nullptr;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

// Scenes by name. A scene is a builder function registered by name; loading runs it to
// create the objects, then activates them. Reached through Engine::current().
class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;
    using SceneLoadedListener = std::function<void(Scene&, LoadSceneMode)>;
    using ListenerId = std::uint64_t;

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // The current engine's scene manager (nullptr without an engine).
    static SceneManager* current();

    // Registering a name again replaces its builder.
    void registerScene(std::string name, Builder builder);
    bool isRegistered(std::string_view name) const;

    // Loads a scene at the end of the first frame that begins after this call: the
    // builder runs, objects receive awake()/onEnable(), sceneLoaded fires, isDone turns
    // true. Single unloads every other loaded scene first (objects kept across loads
    // stay) and makes the new scene active; Additive keeps them. An unregistered name is
    // logged and answered with nullptr.
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // The same, finished within the call.
    Scene* loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // An empty loaded scene made at once (additive).
    Scene* createScene(std::string name);

    // Unloads at the end of the first frame that begins after the call: objects receive
    // onDisable()/onDestroy(). A scene that is not loaded is logged and answered with
    // nullptr.
    std::shared_ptr<AsyncOperation> unloadSceneAsync(Scene* scene);
    std::shared_ptr<AsyncOperation> unloadSceneAsync(std::string_view name);

    // The scene that new root objects and instantiate copies go to. Setting a scene that
    // is not loaded is refused (false).
    Scene* activeScene() const { return active_; }
    bool setActiveScene(Scene* scene);

    // Loaded scenes in load order (the scene of objects kept across loads not counted).
    int sceneCount() const;
    Scene* getSceneAt(int index) const;
    Scene* getSceneByName(std::string_view name) const;

    // Keeps a root object (with its children) across Single loads by moving it to a
    // scene of its own, named "DontDestroyOnLoad". A child is refused with a warning.
    void dontDestroyOnLoad(GameObject* object);

    ListenerId addSceneLoadedListener(SceneLoadedListener listener);
    void removeSceneLoadedListener(ListenerId id);

  private:
    friend class Runtime;
    friend class Engine;
    SceneManager() = default;

    struct Pending {
        std::string name;
        LoadSceneMode mode;
        bool unload;
        Scene* target;
        std::int64_t frame;  // finishes at the end of this frame
        std::shared_ptr<AsyncOperation> operation;
    };

    Scene* newScene(std::string name);
    Scene* finishLoad(const std::string& name, LoadSceneMode mode);
    void unloadNow(Scene* scene);
    // End of frame: runs loads and unloads that are due.
    void processPending(std::int64_t frame);
    void unloadAll();

    std::vector<std::unique_ptr<Scene>> scenes_;  // every scene made, loaded or not
    std::vector<Scene*> loaded_;                  // loaded and building, in load order
    std::vector<std::pair<std::string, Builder>> builders_;
    std::vector<Pending> pending_;
    std::vector<std::pair<ListenerId, SceneLoadedListener>> listeners_;
    ListenerId nextListenerId_ = 1;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    Scene* building_ = nullptr;  // the scene whose builder runs
    int nextHandle_ = 1;
};

}  // namespace engine
