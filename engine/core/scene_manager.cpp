/*
 * Loads, unloads and tracks scenes, at once or at the end of a later frame. Asynchronous requests
 * queue in pending_ with a due frame, and processPending carries them out through finishLoad,
 * which loadScene also uses, and unloadNow. scenes_ owns the Scene objects and nothing here
 * removes one, while loaded_ holds plain pointers to those in use, so a pointer to an unloaded
 * scene keeps working as long as the manager lives. Builders, listeners and object callbacks can
 * call back into the manager, so the code that runs them works on copies.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/core/runtime.h"
#include "engine/core/time_state.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";
}

void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> callback) {
    // An empty std::function throws when called, so it is not stored.
    if (!callback) return;
    if (done_) {
        callback(*this);
    } else {
        completed_.push_back(std::move(callback));
    }
}

SceneManager::~SceneManager() = default;

SceneManager* SceneManager::current() {
    Runtime* rt = Runtime::current();
    return rt ? &rt->scenes() : nullptr;
}

void SceneManager::registerScene(std::string name, Builder builder) {
    // Names stay unique in builders_, so the lookup in finishLoad finds at most one builder.
    for (auto& [n, b] : builders_) {
        if (n == name) {
            b = std::move(builder);
            return;
        }
    }
    builders_.emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::isRegistered(std::string_view name) const {
    return std::any_of(builders_.begin(), builders_.end(),
                       [name](const auto& p) { return p.first == name; });
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    if (!isRegistered(name)) {
        Console::error("[SceneManager] Scene '" + std::string(name) + "' is not registered");
        return nullptr;
    }
    auto op = std::shared_ptr<AsyncOperation>(new AsyncOperation());
    // Due one frame after the current count: asked at count 2, it finishes at the end of frame 3.
    // Only the name is kept, so if the builder is replaced before then, the new one runs.
    pending_.push_back(
        Pending{std::string(name), mode, false, nullptr, detail::timeState().frameCount + 1, op});
    return op;
}

Scene* SceneManager::loadScene(std::string_view name, LoadSceneMode mode) {
    if (!isRegistered(name)) {
        Console::error("[SceneManager] Scene '" + std::string(name) + "' is not registered");
        return nullptr;
    }
    return finishLoad(std::string(name), mode);
}

Scene* SceneManager::newScene(std::string name) {
    // The scene starts as Building and is not in loaded_ yet; the caller moves it on.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), nextHandle_++)));
    return scenes_.back().get();
}

// Runs no builder and no sceneLoaded listeners and leaves levelLoadTime alone. The scene becomes
// active only if no other is.
Scene* SceneManager::createScene(std::string name) {
    Scene* s = newScene(std::move(name));
    s->state_ = Scene::State::Loaded;
    loaded_.push_back(s);
    if (active_ == nullptr) active_ = s;
    return s;
}

Scene* SceneManager::finishLoad(const std::string& name, LoadSceneMode mode) {
    Runtime* rt = Runtime::current();
    // Holds back the freeing of destroyed objects until the outermost dispatch returns, so the
    // root pointers copied below can still be asked isDestroyed().
    Runtime::DispatchScope scope;
    if (mode == LoadSceneMode::Single) {
        // unloadNow erases from loaded_, so the walk needs a copy.
        std::vector<Scene*> old = loaded_;
        for (Scene* s : old) {
            if (!s->persistent_) unloadNow(s);
        }
        active_ = nullptr;
    }
    Builder builder;
    // The builder is copied out because it may register scenes itself, which can move or replace
    // the entry it came from.
    for (const auto& [n, b] : builders_) {
        if (n == name) builder = b;
    }
    Scene* scene = newScene(name);
    // Saved because a builder can itself call loadScene; afterwards the outer scene is again the
    // one being built.
    Scene* previousBuilding = building_;
    building_ = scene;
    if (builder) {
        try {
            builder(*scene);
        } catch (const std::exception& e) {
            // A failed build is only logged: the scene still loads, with the objects made so far.
            Console::error("[SceneManager] Exception while building scene '" + name +
                           "': " + e.what());
        }
    }
    building_ = previousBuilding;
    // From here on getSceneByName and sceneCount can see the scene; while its builder ran it was
    // not in loaded_.
    scene->state_ = Scene::State::Loaded;
    loaded_.push_back(scene);
    // An empty active_ is not enough of a test for a Single load: its builder may have called
    // createScene, which fills it.
    if (active_ == nullptr || mode == LoadSceneMode::Single) active_ = scene;
    detail::timeState().levelLoadTime = detail::timeState().time;

    // Activation waits until the builder has returned, so awake() sees the fields the builder set.
    // The walk uses a copy because callbacks can add, destroy or move roots; the test inside skips
    // those destroyed or moved to another scene.
    const std::vector<GameObject*> roots = scene->roots_;
    for (GameObject* root : roots) {
        if (!root->isDestroyed() && root->scene() == scene && rt != nullptr)
            rt->refreshObject(root);
    }
    // With a copy, a listener added during this pass first hears of the next load, and one removed
    // during it is still called.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        try {
            listener(*scene, mode);
        } catch (const std::exception& e) {
            Console::error(std::string("[SceneManager] Exception in a sceneLoaded listener: ") +
                           e.what());
        }
    }
    return scene;
}

void SceneManager::unloadNow(Scene* scene) {
    if (scene == nullptr || scene->state_ == Scene::State::Unloaded) return;
    Runtime* rt = Runtime::current();
    Runtime::DispatchScope scope;
    // Set before any callback runs: a nested unload of this scene then returns at once, and
    // Scene::createObject refuses new roots.
    scene->state_ = Scene::State::Unloaded;
    // Objects go inactive before they are destroyed, as on any deactivation.
    const std::vector<GameObject*> roots = scene->roots_;
    if (rt != nullptr) {
        for (GameObject* root : roots) {
            if (!root->isDestroyed()) rt->refreshObject(root);
        }
        // Reads the last root afresh each time, as destruction callbacks can change the list. A
        // root that stays listed must be popped by hand, or the loop would pick it forever.
        while (!scene->roots_.empty()) {
            GameObject* root = scene->roots_.back();
            rt->destroyNow(root);
            // A root whose destruction is already under way further up stays listed.
            if (!scene->roots_.empty() && scene->roots_.back() == root) scene->roots_.pop_back();
        }
    }
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), scene), loaded_.end());
    if (active_ == scene) {
        // Falls back to the earliest loaded scene other than the persistent one: with A, B and C
        // loaded and B active, unloading B makes A active. With none left it stays null.
        active_ = nullptr;
        for (Scene* s : loaded_) {
            if (!s->persistent_) {
                active_ = s;
                break;
            }
        }
    }
    if (persistent_ == scene) persistent_ = nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::unloadSceneAsync(Scene* scene) {
    if (scene == nullptr || !scene->isLoaded()) {
        Console::error("[SceneManager] Cannot unload a scene that is not loaded");
        return nullptr;
    }
    auto op = std::shared_ptr<AsyncOperation>(new AsyncOperation());
    // Known from the start for an unload; the operation of a load gets its scene only when the
    // load finishes.
    op->scene_ = scene;
    // The same scene may be queued twice: the second request finds it unloaded in unloadNow, does
    // nothing there and still completes.
    pending_.push_back(Pending{scene->name(), LoadSceneMode::Additive, true, scene,
                               detail::timeState().frameCount + 1, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::unloadSceneAsync(std::string_view name) {
    return unloadSceneAsync(getSceneByName(name));
}

bool SceneManager::setActiveScene(Scene* scene) {
    // The persistent scene counts as loaded, so it needs its own test to be refused.
    if (scene == nullptr || !scene->isLoaded() || scene->persistent_) {
        Console::error("[SceneManager] Only a loaded scene can be made active");
        return false;
    }
    active_ = scene;
    return true;
}

int SceneManager::sceneCount() const {
    return static_cast<int>(
        std::count_if(loaded_.begin(), loaded_.end(), [](Scene* s) { return !s->persistent_; }));
}

Scene* SceneManager::getSceneAt(int index) const {
    // Counts only the scenes that are not persistent: with Menu, the persistent scene and Game
    // loaded in that order, index 1 is Game. A negative or too large index matches nothing and
    // gives nullptr.
    int i = 0;
    for (Scene* s : loaded_) {
        if (s->persistent_) continue;
        if (i++ == index) return s;
    }
    return nullptr;
}

Scene* SceneManager::getSceneByName(std::string_view name) const {
    // If a name is loaded twice, the earlier scene wins. Unlike getSceneAt, this can return the
    // persistent scene.
    for (Scene* s : loaded_) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

void SceneManager::dontDestroyOnLoad(GameObject* object) {
    if (object == nullptr || object->isDestroyed() || object->isTemplate()) {
        Console::error("[SceneManager] dontDestroyOnLoad needs a live scene object");
        return;
    }
    if (object->transform()->parent() != nullptr) {
        Console::warning("[SceneManager] dontDestroyOnLoad only works for root objects; '" +
                         object->name() + "' has a parent");
        return;
    }
    Runtime* rt = Runtime::current();
    if (rt == nullptr || object->scene() == persistent_) return;
    // Made on first use, and not put in active_ even when that is empty.
    if (persistent_ == nullptr) {
        persistent_ = newScene(kPersistentSceneName);
        persistent_->persistent_ = true;
        persistent_->state_ = Scene::State::Loaded;
        loaded_.push_back(persistent_);
    }
    // The root has to leave its old list, or unloading that scene would destroy it after all.
    auto& roots = object->scene()->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
    rt->setSceneRecursive(object, persistent_);
    persistent_->roots_.push_back(object);
    rt->refreshObject(object);
}

SceneManager::ListenerId SceneManager::addSceneLoadedListener(SceneLoadedListener listener) {
    const ListenerId id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::removeSceneLoadedListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void SceneManager::processPending(std::int64_t frame) {
    if (pending_.empty()) return;
    Runtime::DispatchScope scope;
    // Requests made while these run are due in a later frame.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // Entries are reached by index and copied before they run, because a builder or callback
        // can append to pending_ and move its storage.
        if (pending_[i].frame > frame) continue;
        Pending p = pending_[i];
        pending_[i].frame = -1;  // done
        if (p.unload) {
            unloadNow(p.target);
        } else {
            p.operation->scene_ = finishLoad(p.name, p.mode);
        }
        // Set before the callbacks, so isDone() is true inside them and an onCompleted call made
        // there runs at once instead of joining the list.
        p.operation->done_ = true;
        auto callbacks = std::move(p.operation->completed_);
        p.operation->completed_.clear();
        for (auto& cb : callbacks) {
            try {
                cb(*p.operation);
            } catch (const std::exception& e) {
                Console::error(std::string("[SceneManager] Exception in a completion callback: ") +
                               e.what());
            }
        }
    }
    std::erase_if(pending_, [](const Pending& p) { return p.frame == -1; });
}

void SceneManager::unloadAll() {
    // Requests still queued are dropped without completing. Unlike a Single load, this unloads the
    // persistent scene too.
    pending_.clear();
    std::vector<Scene*> all = loaded_;
    for (Scene* s : all) unloadNow(s);
    active_ = nullptr;
    persistent_ = nullptr;
}

}  // namespace engine
