/*
 * Keeps objects and components in line with their active state, calls them through the phases of a
 * frame and takes them apart again. refreshObject works out whether an object should be active and
 * passes the change down the tree; refreshComponent then fires awake, onEnable or onDisable and
 * updates the callback lists and the start queue that the phases work through. User callbacks may
 * create, move or destroy things at nearly every step, so flags are set before a callback runs and
 * state is checked again after it. Destroying marks, notifies and unlinks at once, but memory is
 * freed only when the outermost DispatchScope closes, so raw pointers held further up the call
 * stack stay valid until then.
 */
#include "engine/core/runtime.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/scene.h"
#include "engine/core/time_state.h"
#include "engine/core/transform.h"

namespace engine {

Runtime* Runtime::current_ = nullptr;
// Number of open scopes. It is a plain static counter, so scopes must not be opened from several
// threads at once.
int Runtime::dispatchDepth_ = 0;

// ---- CallbackList ------------------------------------------------------------------

void CallbackList::add(Component* c) {
    c->wanted_ |= bit_;
    if ((c->listed_ & bit_) != 0) return;
    c->listed_ |= bit_;
    // items_ stays sorted by serial. If it ends with serial 7, a 9 can be appended, while a 3 has
    // to go to pending_. During a walk nothing is appended, since growing the vector could move it
    // under the loop.
    if (!walking_ && (items_.empty() || items_.back()->serial_ < c->serial_)) {
        items_.push_back(c);
    } else {
        // Merged in order before the next walk: a pooled object coming back to play
        // (older than the newest component) costs no shift of the whole list each time.
        pending_.push_back(c);
    }
}

// Only clears the wish to be called. The entry stays until compact, so removing a component in the
// middle of a walk shifts nothing.
void CallbackList::remove(Component* c) {
    if ((c->wanted_ & bit_) == 0) return;
    c->wanted_ &= ~bit_;
    dirty_ = true;
}

void CallbackList::mergePending() {
    auto bySerial = [](Component* a, Component* b) { return a->serial_ < b->serial_; };
    std::sort(pending_.begin(), pending_.end(), bySerial);
    // Taken before the insert as an index, because growing the vector invalidates iterators. With
    // items 2, 5, 9 and pending 7, 3 the vector becomes 2, 5, 9, 3, 7, and merging at index 3
    // gives 2, 3, 5, 7, 9.
    const std::size_t middle = items_.size();
    items_.insert(items_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    std::inplace_merge(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(middle),
                       items_.end(), bySerial);
}

void CallbackList::compact() {
    // Erasing would move entries under a running walk.
    if (walking_) return;
    const std::uint32_t bit = bit_;
    auto unwanted = [bit](Component* c) {
        if ((c->wanted_ & bit) != 0) return false;
        // The pointer is about to leave the list, so a later add has to list it afresh.
        c->listed_ &= ~bit;
        return true;
    };
    std::erase_if(items_, unwanted);
    // Those waiting to be merged too: a component destroyed before the next walk is freed.
    std::erase_if(pending_, unwanted);
    dirty_ = false;
}

// ---- Runtime -----------------------------------------------------------------------

Runtime::Runtime() : sceneManager_(new SceneManager()) {}

Runtime::~Runtime() {
    // Done in the destructor's body, while the lists, the routines and the scene manager still
    // exist for the callbacks that run now.
    destroyEverything();
}

Runtime::DispatchScope::DispatchScope() {
    ++dispatchDepth_;
}

Runtime::DispatchScope::~DispatchScope() {
    // Inner scopes only count down. Without a current runtime nothing is freed here, and the
    // queues wait for an explicit flushFrees.
    if (--dispatchDepth_ == 0 && current_ != nullptr) current_->flushFrees();
}

// For a component named T in its update this gives "[Engine] Exception in T.update on 'name':
// message". Without a component the type and the object are left out.
void Runtime::logException(const Component* c, const char* what, const char* message) {
    std::string line = "[Engine] Exception in ";
    if (c != nullptr) {
        line += c->typeName();
        line += '.';
    }
    line += what;
    if (c != nullptr && c->gameObject() != nullptr) {
        line += " on '" + c->gameObject()->name() + "'";
    }
    line += ": ";
    line += message;
    Console::error(line);
}

// A scene under construction takes precedence, so objects created meanwhile land in it and not in
// the active scene.
Scene* Runtime::creationScene() const {
    const SceneManager& sm = *sceneManager_;
    return sm.building_ != nullptr ? sm.building_ : sm.active_;
}

GameObject* Runtime::createObject(std::string name, Scene* scene, Transform* parent) {
    GameObject* object = new GameObject(std::move(name));
    object->scene_ = scene;
    // The object gets exactly one place: under its parent, among the scene's roots, or among the
    // templates when it has neither. This comes before the refresh, which derives the active state
    // from parent and scene. A template root has no loaded scene and so stays inactive.
    if (parent != nullptr) {
        object->transform_->parent_ = parent;
        parent->children_.push_back(object->transform_);
    } else if (scene != nullptr) {
        scene->roots_.push_back(object);
    } else {
        templates_.push_back(object);
    }
    DispatchScope scope;
    refreshObject(object);
    if (parent != nullptr) {
        // By index, with the list fetched again for each pass, because a callback may add
        // components and so move the vector.
        for (std::size_t i = 0; i < parent->gameObject()->components_.size(); ++i) {
            Component* c = parent->gameObject()->components_[i].get();
            if (!c->destroyed_ && callsChildrenChanged(c)) callChildrenChanged(c);
        }
    }
    // A callback may have destroyed the new object. Its flag can still be read, as the scope is
    // open until after this expression.
    return object->destroyed_ ? nullptr : object;
}

std::vector<GameObject*>* Runtime::rootListOf(GameObject* object) {
    if (object->transform_->parent_ != nullptr) return nullptr;
    return object->scene_ != nullptr ? &object->scene_->roots_ : &templates_;
}

void Runtime::setSceneRecursive(GameObject* object, Scene* scene) {
    object->scene_ = scene;
    for (Transform* child : object->transform_->children_)
        setSceneRecursive(child->gameObject(), scene);
}

void Runtime::attach(GameObject* object, Component* c) {
    c->gameObject_ = object;
    // Serials only grow, so sorting by them calls components in the order they were attached.
    c->serial_ = nextSerial_++;
    c->callbacks_ = c->callbackMask();
    object->components_.emplace_back(c);
}

void Runtime::listsAdd(Component* c) {
    if (c->callbacks_ & detail::kCallsUpdate) update_.add(c);
    if (c->callbacks_ & detail::kCallsLateUpdate) lateUpdate_.add(c);
    if (c->callbacks_ & detail::kCallsFixedUpdate) fixedUpdate_.add(c);
}

void Runtime::listsRemove(Component* c) {
    // No mask check is needed: a list ignores components that it does not want.
    update_.remove(c);
    lateUpdate_.remove(c);
    fixedUpdate_.remove(c);
}

void Runtime::queueStart(Component* c) {
    // A handle, since the component may be destroyed before the start phase; it then resolves to
    // null and is skipped.
    startQueue_.push_back(c->handle());
}

void Runtime::stopRoutinesOf(GameObject* object) {
    for (auto& c : object->components_) {
        if (Behaviour* b = asBehaviour(c.get())) {
            if (!b->routines_.empty()) routines_.stopAll(b);
        }
    }
}

void Runtime::refreshObject(GameObject* object) {
    const Transform* parent = object->transform_->parent_;
    const bool parentActive = parent != nullptr
                                  ? parent->gameObject()->activeInHierarchy_
                                  : (object->scene_ != nullptr && object->scene_->isLoaded());
    const bool desired = !object->destroyed_ && object->activeSelf_ && parentActive;
    // Makes repeated calls harmless and ends the recursion where a subtree already has the right
    // state.
    if (desired == object->activeInHierarchy_) return;
    DispatchScope scope;
    object->activeInHierarchy_ = desired;
    // Routines end before onDisable is called on the components.
    if (!desired) stopRoutinesOf(object);
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        refreshComponent(object->components_[i].get());
        if (object->activeInHierarchy_ != desired) return;  // a callback changed it again
    }
    // Children may be reparented or destroyed by the callbacks: walk a snapshot.
    std::vector<ObjectHandle> children;
    children.reserve(object->transform_->children_.size());
    for (Transform* t : object->transform_->children_)
        children.push_back(t->gameObject()->handle());
    for (ObjectHandle h : children) {
        auto* child = static_cast<GameObject*>(Object::resolve(h));
        // Skips children that a callback has destroyed or moved to another parent in the meantime.
        if (child != nullptr && child->transform_->parent_ == object->transform_)
            refreshObject(child);
        if (object->activeInHierarchy_ != desired) return;
    }
}

void Runtime::refreshComponent(Component* c) {
    GameObject* object = c->gameObject_;
    if (object == nullptr) return;
    DispatchScope scope;
    // Awake depends on the object being active, not on the component being enabled. The flag is
    // set first so that a refresh from within awake does not call it a second time.
    if (object->activeInHierarchy_ && !c->awoken_ && !c->destroyed_) {
        c->awoken_ = true;
        callAwake(c);
    }
    // Worked out after awake, which may have disabled or destroyed the component or switched off
    // its object.
    const bool desired = object->activeInHierarchy_ && c->enabled_ && c->awoken_ && !c->destroyed_;
    if (desired == c->running_) return;
    // Set before the callbacks: if onEnable disables the component, the nested refresh sees it as
    // running and undoes the listing properly.
    c->running_ = desired;
    if (desired) {
        listsAdd(c);
        // Switching off and on before the first start queues the component twice; the start phase
        // skips the second entry.
        if (!c->started_) queueStart(c);
        callOnEnable(c);
    } else {
        listsRemove(c);
        callOnDisable(c);
    }
}

void Runtime::requestDestroy(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyed_ || go->destroyRequested_) return;
        go->destroyRequested_ = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyed_ || c->destroyRequested_) return;
        if (dynamic_cast<Transform*>(c) != nullptr) {
            Console::error(
                "[Engine] A Transform cannot be destroyed; destroy its game object instead");
            return;
        }
        // Keeps a second request in the same frame from queueing the component again.
        c->destroyRequested_ = true;
    } else {
        return;
    }
    pendingDestroy_.push_back(object->handle());
}

void Runtime::processDeferredDestroys() {
    DispatchScope scope;
    // By index, because onDestroy may request further destroys. They are appended and handled in
    // this same pass.
    for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) {
        if (Object* o = Object::resolve(pendingDestroy_[i])) destroyNow(o);
    }
    pendingDestroy_.clear();
}

void Runtime::destroyNow(Object* object) {
    if (object == nullptr) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        destroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        destroyComponentNow(c);
    }
}

// Parents come before their children, which is also the order in which onDestroy is called.
void Runtime::collectSubtree(GameObject* object, std::vector<GameObject*>& out) const {
    out.push_back(object);
    for (Transform* child : object->transform_->children_) collectSubtree(child->gameObject(), out);
}

void Runtime::destroyObjectNow(GameObject* object) {
    if (object->destroyed_) return;
    DispatchScope scope;
    // Set first, so that the refresh finds the object unfit to be active and a destroy from within
    // a callback returns at once.
    object->destroyed_ = true;
    // onDisable through the subtree, ending its routines.
    refreshObject(object);
    // Raw pointers are enough: whatever a callback destroys stays allocated while the scope is
    // open.
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* o : subtree) stopRoutinesOf(o);
    for (GameObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // Components that never awoke get no onDestroy. Clearing the flag before the call
            // keeps it from happening twice.
            if (c->awoken_ && !c->destroyed_) {
                c->awoken_ = false;
                callOnDestroy(c);
            }
        }
    }
    // The callbacks may have added objects or components: collect again.
    subtree.clear();
    collectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        for (auto& owned : o->components_) {
            Component* c = owned.get();
            if (Behaviour* b = asBehaviour(c)) routines_.stopAll(b);
            c->destroyed_ = true;
            c->running_ = false;
            listsRemove(c);
            // Handles are released only after the callbacks, so they still resolve during
            // onDestroy.
            c->releaseHandle();
        }
        o->releaseHandle();
    }
    // Unlink from the parent or the root list.
    Transform* parent = object->transform_->parent_;
    if (parent != nullptr) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform_),
                       siblings.end());
        object->transform_->parent_ = nullptr;
    } else if (std::vector<GameObject*>* roots = rootListOf(object)) {
        roots->erase(std::remove(roots->begin(), roots->end(), object), roots->end());
    }
    // Only the top object is queued; its descendants stay linked below it. One that was destroyed
    // separately has already been unlinked, so it is not reached from two entries.
    freeObjects_.push_back(object);
}

void Runtime::destroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (dynamic_cast<Transform*>(c) != nullptr) {
        Console::error("[Engine] A Transform cannot be destroyed; destroy its game object instead");
        return;
    }
    DispatchScope scope;
    c->destroyed_ = true;
    // With destroyed_ set, the refresh can only switch the component off. onDisable therefore
    // comes before onDestroy.
    refreshComponent(c);  // onDisable when it was running
    if (Behaviour* b = asBehaviour(c)) routines_.stopAll(b);
    if (c->awoken_) {
        c->awoken_ = false;
        callOnDestroy(c);
    }
    listsRemove(c);
    c->releaseHandle();
    freeComponents_.push_back(c);
}

void Runtime::flushFrees() {
    if (freeComponents_.empty() && freeObjects_.empty()) return;
    ++dispatchDepth_;  // destructors may call back in; free again only at the end
    while (!freeComponents_.empty() || !freeObjects_.empty()) {
        // The lists hold raw pointers, so entries of destroyed components must go before the
        // memory does.
        update_.compact();
        lateUpdate_.compact();
        fixedUpdate_.compact();
        std::vector<Component*> components;
        // Destructors may queue more, so the batch is taken out first and the outer loop repeats
        // until both queues are empty.
        components.swap(freeComponents_);
        // Components go before objects, because finding a component's entry reads its owner.
        // Erasing that entry is what deletes the component.
        for (Component* c : components) {
            GameObject* owner = c->gameObject_;
            auto& list = owner->components_;
            auto it =
                std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        std::vector<GameObject*> objects;
        objects.swap(freeObjects_);
        for (GameObject* o : objects) delete o;
    }
    --dispatchDepth_;
}

// ---- phases --------------------------------------------------------------------------

void Runtime::runStartPhase() {
    DispatchScope scope;
    while (!startQueue_.empty()) {
        // A start may enable or create components that queue themselves. They go into the emptied
        // queue and are started in the next round of this same phase.
        startBatch_.swap(startQueue_);
        for (ObjectHandle h : startBatch_) {
            auto* c = static_cast<Component*>(Object::resolve(h));
            // One that is switched off now is dropped here; refreshComponent queues it again when
            // it is switched on.
            if (c == nullptr || c->started_ || !c->running_) continue;
            c->started_ = true;
            callStart(c);
        }
        startBatch_.clear();
    }
}

void Runtime::runFixedPhase() {
    DispatchScope scope;
    detail::TimeState& t = detail::timeState();
    // At time scale 0 the game clock stands still, so no fixed step comes due.
    while (t.fixedTime + t.fixedDelta <= t.time + 1e-6) {  // within a microsecond, as waits
        t.fixedTime += t.fixedDelta;
        t.inFixedStep = true;
        fixedUpdate_.walk(
            [](Component* c) { guarded(c, "fixedUpdate", [c] { c->fixedUpdate(); }); });
        // Runs after the step's fixedUpdate calls and still counts as inside the step.
        runHooks(FramePhase::PhysicsStep);
        t.inFixedStep = false;
    }
}

void Runtime::runUpdatePhase() {
    DispatchScope scope;
    update_.walk([](Component* c) { guarded(c, "update", [c] { c->update(); }); });
}

void Runtime::runLateUpdatePhase() {
    DispatchScope scope;
    lateUpdate_.walk([](Component* c) { guarded(c, "lateUpdate", [c] { c->lateUpdate(); }); });
}

void Runtime::runHooks(FramePhase phase) {
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].phase != phase) continue;
        std::function<void()> fn = hooks[i].fn;  // the hook may remove itself
        // A hook that throws is logged, and the remaining ones still run.
        try {
            fn();
        } catch (const std::exception& e) {
            Console::error(std::string("[Engine] Exception in a frame hook: ") + e.what());
        }
    }
}

void Runtime::collectActiveComponents(std::vector<ObjectHandle>& out) const {
    // Captures nothing, so the output vector travels through the context pointer.
    auto visit = [](Component* c, void* context) {
        static_cast<std::vector<ObjectHandle>*>(context)->push_back(c->handle());
        return false;
    };
    visitObjectsInScenes(false, visit, &out);
}

void Runtime::deliverApplicationEvents() {
    if (appEvents.empty()) return;
    std::vector<AppEvent> events;
    // Events raised by the handlers go into the emptied queue and wait for the next delivery.
    events.swap(appEvents);
    DispatchScope scope;
    for (const AppEvent& e : events) {
        std::vector<ObjectHandle> targets;
        // Collected anew for each event, since handling the previous one may have changed what is
        // active.
        collectActiveComponents(targets);
        for (ObjectHandle h : targets) {
            auto* c = static_cast<Component*>(Object::resolve(h));
            if (c == nullptr) continue;
            switch (e.kind) {
                case AppEventKind::Pause:
                    guarded(c, "onApplicationPause", [c, &e] { c->onApplicationPause(e.flag); });
                    break;
                case AppEventKind::Focus:
                    guarded(c, "onApplicationFocus", [c, &e] { c->onApplicationFocus(e.flag); });
                    break;
                case AppEventKind::Quit:
                    guarded(c, "onApplicationQuit", [c] { c->onApplicationQuit(); });
                    break;
            }
        }
        switch (e.kind) {
            case AppEventKind::Pause:
                Application::dispatchPause(e.flag);
                break;
            case AppEventKind::Focus:
                Application::dispatchFocus(e.flag);
                break;
            case AppEventKind::Quit:
                // Set once the components have been told, but before the application's own quit
                // handlers run.
                quitDelivered = true;
                Application::dispatchQuit();
                break;
        }
    }
}

void Runtime::destroyEverything() {
    {
        DispatchScope scope;
        sceneManager_->unloadAll();
        while (!templates_.empty()) {
            GameObject* root = templates_.back();
            destroyNow(root);
            // destroyNow does nothing for a root that is already marked destroyed; without this
            // the loop would never end.
            if (!templates_.empty() && templates_.back() == root) templates_.pop_back();
        }
        pendingDestroy_.clear();
    }
    // The scope above frees only if there is a current runtime, so this call makes sure of it.
    flushFrees();
    routines_.clear();
    startQueue_.clear();
}

}  // namespace engine
