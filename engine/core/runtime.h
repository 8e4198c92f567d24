#pragma once

// Internal state of the engine core: per-frame lists, the start queue, deferred
// destroys and frees, templates, routines. Not for use outside engine/core.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"

namespace engine {

// Components that receive one per-frame callback, in creation order. Removal only
// clears the component's wanted bit; entries are dropped when the list is not being
// walked, so a component disabled or destroyed mid-walk is skipped safely. Additions
// during a walk, or older than the newest listed component, wait in a pending list
// that is merged in order before the next walk (and after the current one).
class CallbackList {
  public:
    explicit CallbackList(std::uint32_t bit) : bit_(bit) {}
    void add(Component* c);
    void remove(Component* c);
    // Calls fn on every started component that still wants the callback.
    template <class F>
    void walk(F&& fn);
    void compact();
    std::size_t size() const { return items_.size() + pending_.size(); }

  private:
    friend class Runtime;
    void mergePending();

    std::uint32_t bit_;
    std::vector<Component*> items_;
    std::vector<Component*> pending_;
    bool walking_ = false;
    bool dirty_ = false;
};

struct alignas(64) RoutineRecord {
    enum class Wait : std::uint8_t {
        None,
        Frames,
        Seconds,
        RealSeconds,
        EndOfFrame,
        Until,
        Routine,
        Ready
    };
    // Rarely used parts, made on first use and kept with the slot.
    struct Extra {
        std::function<bool()> predicate;
        RoutineHandle awaited;  // the routine it waits for
        RoutineHandle child;    // a nested routine it runs (stopped with it)
        std::vector<RoutineHandle> waiters;
    };
    Extra& extra() {
        if (!extra_) extra_ = std::make_unique<Extra>();
        return *extra_;
    }
    bool hasPredicate() const { return extra_ && extra_->predicate; }
    bool hasWaiters() const { return extra_ && !extra_->waiters.empty(); }
    RoutineHandle child() const { return extra_ ? extra_->child : RoutineHandle(); }
    RoutineHandle awaited() const { return extra_ ? extra_->awaited : RoutineHandle(); }

    // One cache line (the struct is aligned to it), read by every routine step.
    std::int64_t lastStepFrame = -1;
    std::int64_t untilFrame = 0;
    Routine::Handle handle;
    Wait wait = Wait::None;
    bool running = false;
    bool ended = false;
    bool active = false;  // in the scheduler's list
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint32_t hostIndex = 0;  // place in the host's list of routines
    double target = 0.0;
    Behaviour* host = nullptr;
    std::unique_ptr<Extra> extra_;
};

// Runs routines: first steps on start, the routine step, end-of-frame waits.
class RoutineScheduler {
  public:
    ~RoutineScheduler();
    RoutineHandle start(Behaviour* host, Routine::Handle coroutine);
    // Starts a nested routine for `caller`; true if the caller must wait for it.
    bool startNested(RoutineRecord* caller, Routine::Handle coroutine);
    void stop(RoutineRecord* record);
    void stopAll(Behaviour* host);
    void step();
    void endOfFrame();
    RoutineRecord* find(RoutineHandle handle) const;
    RoutineHandle handleOf(const RoutineRecord* record) const {
        return {record->index, record->generation};
    }
    void waitFor(RoutineRecord* waiter, RoutineHandle awaited);
    void waitEndOfFrame(RoutineRecord* record);
    std::size_t runningCount() const;
    void clear();

  private:
    RoutineRecord* allocate();
    void resume(RoutineRecord* record);
    void finish(RoutineRecord* record);
    void retire(RoutineRecord* record);
    void notifyWaiters(RoutineRecord* record, bool resumeNow);
    void detachFromHost(RoutineRecord* record);
    bool due(RoutineRecord* record, std::int64_t frame);
    // A record whose routine has ended and whose coroutine is gone; release() frees it.
    static bool reusable(const RoutineRecord* record);
    void release(RoutineRecord* record);
    void compact();

    // Records live in chunks, so that a routine step walks mostly adjacent memory.
    static constexpr std::size_t kChunk = 256;
    RoutineRecord& slot(std::uint32_t index) const {
        return chunks_[index / kChunk][index % kChunk];
    }
    std::vector<std::unique_ptr<RoutineRecord[]>> chunks_;
    std::uint32_t slotCount_ = 0;
    std::vector<std::uint32_t> free_;
    std::vector<RoutineRecord*> active_;
    std::vector<RoutineHandle> endOfFrame_;
    std::vector<RoutineHandle> endOfFrameSwap_;
    bool stepping_ = false;
    bool dirty_ = false;
};

class Runtime {
  public:
    Runtime();
    ~Runtime();

    static Runtime* current() { return current_; }
    static void setCurrent(Runtime* r) { current_ = r; }

    // Nesting of engine-run callbacks; memory of destroyed objects is freed when the
    // outermost one returns.
    struct DispatchScope {
        DispatchScope();
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;
    };

    // Lifecycle.
    void attach(GameObject* object, Component* c);
    void refreshObject(GameObject* object);
    void refreshComponent(Component* c);
    void requestDestroy(Object* object);
    void destroyNow(Object* object);
    void processDeferredDestroys();
    void flushFrees();

    GameObject* createObject(std::string name, Scene* scene, Transform* parent);
    GameObject* instantiate(const GameObject* original, Transform* parent);
    Scene* creationScene() const;
    void setSceneRecursive(GameObject* object, Scene* scene);
    // The list that holds a root: its scene's roots or the template roots.
    std::vector<GameObject*>* rootListOf(GameObject* object);

    // Calls a component callback, logging an escaping exception.
    template <class F>
    static void guarded(const Component* c, const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            logException(c, what, e.what());
        } catch (...) {
            logException(c, what, "unknown exception");
        }
    }
    static void logException(const Component* c, const char* what, const char* message);

    // Phase helpers (callbacks of Component are protected; Runtime is a friend).
    static void callAwake(Component* c) {
        guarded(c, "awake", [c] { c->awake(); });
    }
    static void callOnEnable(Component* c) {
        guarded(c, "onEnable", [c] { c->onEnable(); });
    }
    static void callOnDisable(Component* c) {
        guarded(c, "onDisable", [c] { c->onDisable(); });
    }
    static void callOnDestroy(Component* c) {
        guarded(c, "onDestroy", [c] { c->onDestroy(); });
    }
    static void callStart(Component* c) {
        guarded(c, "start", [c] { c->start(); });
    }
    static void callParentChanged(Component* c) {
        guarded(c, "onTransformParentChanged", [c] { c->onTransformParentChanged(); });
    }
    static void callChildrenChanged(Component* c) {
        guarded(c, "onTransformChildrenChanged", [c] { c->onTransformChildrenChanged(); });
    }
    // Whether the component's class overrides the callback (the others need no call).
    static bool callsParentChanged(const Component* c) {
        return (c->callbacks_ & detail::kCallsParentChanged) != 0;
    }
    static bool callsChildrenChanged(const Component* c) {
        return (c->callbacks_ & detail::kCallsChildrenChanged) != 0;
    }
    // The component as a Behaviour (a routine host), without a type test.
    static Behaviour* asBehaviour(Component* c) {
        return c->behaviour_ ? static_cast<Behaviour*>(c) : nullptr;
    }

    void runStartPhase();
    void runFixedPhase();
    void runUpdatePhase();
    void runLateUpdatePhase();
    void runHooks(FramePhase phase);
    void deliverApplicationEvents();
    void collectActiveComponents(std::vector<ObjectHandle>& out) const;
    void destroyEverything();

    SceneManager& scenes() { return *sceneManager_; }
    RoutineScheduler& routines() { return routines_; }
    std::vector<GameObject*>& templates() { return templates_; }

    // Frame state.
    bool inFrame = false;
    bool quitDelivered = false;
    double fixedStep = 1.0 / 60.0;
    std::chrono::steady_clock::time_point lastFrameStart{};
    bool hasLastFrameStart = false;
    // Real-time runs: when the next frame is due to begin.
    std::chrono::steady_clock::time_point nextFrameDue{};
    bool presentationPacesFrames = false;

    struct Hook {
        Engine::HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks;
    Engine::HookId nextHookId = 1;

    enum class AppEventKind { Pause, Focus, Quit };
    struct AppEvent {
        AppEventKind kind;
        bool flag;
    };
    std::vector<AppEvent> appEvents;

  private:
    static Runtime* current_;
    static int dispatchDepth_;

    GameObject* cloneTree(const GameObject* original, detail::CloneContext& ctx);
    void destroyObjectNow(GameObject* object);
    void destroyComponentNow(Component* c);
    void collectSubtree(GameObject* object, std::vector<GameObject*>& out) const;
    void stopRoutinesOf(GameObject* object);
    void listsAdd(Component* c);
    void listsRemove(Component* c);
    void queueStart(Component* c);

    std::unique_ptr<SceneManager> sceneManager_;
    RoutineScheduler routines_;
    CallbackList update_{detail::kCallsUpdate};
    CallbackList lateUpdate_{detail::kCallsLateUpdate};
    CallbackList fixedUpdate_{detail::kCallsFixedUpdate};
    std::vector<ObjectHandle> startQueue_;
    std::vector<ObjectHandle> startBatch_;
    std::vector<ObjectHandle> pendingDestroy_;
    std::vector<Component*> freeComponents_;
    std::vector<GameObject*> freeObjects_;
    std::vector<GameObject*> templates_;
    std::uint64_t nextSerial_ = 1;
};

template <class F>
void CallbackList::walk(F&& fn) {
    if (!pending_.empty()) mergePending();
    walking_ = true;
    const std::size_t n = items_.size();
    // The list is contiguous, and so are mostly the components it points to (they come
    // from slabs in creation order, component_pool.h); asking for the component a few
    // entries ahead hides the wait for memory in a long list.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            // The class pointer at the start, the flags read here, and the first fields of
            // the class, which its callback most likely reads.
            const Component* ahead = items_[i + kAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->wanted_);
            __builtin_prefetch(&ahead->wanted_ + 16);
        }
        Component* c = items_[i];
        if ((c->wanted_ & bit_) != 0 && c->started_) fn(c);
    }
    walking_ = false;
    if (!pending_.empty()) mergePending();
    if (dirty_) compact();
}

}  // namespace engine
