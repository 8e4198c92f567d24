/*
 * Lets a behaviour run coroutines and call its own declared operations by name after a delay. The
 * runtime's scheduler runs the routines, with the behaviour as their host, and a delayed call is
 * simply a routine that waits and then looks the operation up in the message table. A list of
 * pending calls links operation names to routine handles, so they can be queried or cancelled.
 */
#include "engine/core/behaviour.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/core/runtime.h"

namespace engine {

Behaviour::~Behaviour() {
    if (!routines_.empty()) {
        // Routines still hosted here would otherwise resume on a destroyed object. At shutdown
        // there may be no runtime left to ask.
        if (Runtime* rt = Runtime::current()) rt->routines().stopAll(this);
    }
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled() && gameObject() != nullptr && gameObject()->activeInHierarchy() &&
           !isDestroyed();
}

RoutineHandle Behaviour::startRoutine(Routine routine) {
    Runtime* rt = Runtime::current();
    // An empty routine gives an empty handle without a warning.
    if (!routine.valid()) return {};
    if (rt == nullptr || gameObject() == nullptr || destroyed_ ||
        !gameObject()->activeInHierarchy()) {
        const std::string objectName =
            gameObject() != nullptr ? gameObject()->name() : std::string();
        Console::warning("[Engine] Routine couldn't be started because the game object '" +
                         objectName + "' is inactive");
        return {};  // the Routine's destructor drops the coroutine unrun
    }
    Runtime::DispatchScope scope;
    return rt->routines().start(this, routine.release());
}

void Behaviour::stopRoutine(RoutineHandle handle) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr) return;
    RoutineRecord* r = rt->routines().find(handle);
    // Stale handles, finished routines and routines of another behaviour are ignored, so a
    // behaviour can stop only its own.
    if (r == nullptr || r->ended || r->host != this) return;
    Runtime::DispatchScope scope;
    rt->routines().stop(r);
}

void Behaviour::stopAllRoutines() {
    Runtime* rt = Runtime::current();
    if (rt == nullptr || routines_.empty()) return;
    Runtime::DispatchScope scope;
    rt->routines().stopAll(this);
}

std::size_t Behaviour::routineCount() const {
    return routines_.size();
}

// The name is taken by value because the coroutine outlives the caller's string_view while it
// waits.
Routine Behaviour::invokeAfter(std::string operation, double seconds) {
    co_await waitSeconds(seconds);
    if (const MessageEntry* entry = messageTable().find(operation)) {
        Runtime::guarded(this, "invoke", [&] { entry->call(*this, Value()); });
    }
}

void Behaviour::invoke(std::string_view operation, double seconds) {
    // An unknown name is reported right away, not after the delay.
    if (messageTable().find(operation) == nullptr) {
        Console::error("[Engine] Trying to invoke " + std::string(typeName()) + "." +
                       std::string(operation) + ", which it does not declare");
        return;
    }
    // Finished calls are removed only here and in the cancel methods, so the list may hold ended
    // entries in between.
    std::erase_if(invokes_, [](const PendingInvoke& p) { return !p.routine.isRunning(); });
    RoutineHandle h = startRoutine(invokeAfter(std::string(operation), seconds));
    // No entry is kept when the routine was refused, for example on an inactive object.
    if (h.isRunning()) invokes_.push_back({std::string(operation), h});
}

void Behaviour::cancelInvoke(std::string_view operation) {
    for (PendingInvoke& p : invokes_) {
        // The same operation may be pending several times, and each of those calls is stopped.
        if (p.operation == operation) stopRoutine(p.routine);
    }
    std::erase_if(invokes_, [](const PendingInvoke& p) { return !p.routine.isRunning(); });
}

void Behaviour::cancelInvoke() {
    for (PendingInvoke& p : invokes_) stopRoutine(p.routine);
    invokes_.clear();
}

bool Behaviour::isInvoking(std::string_view operation) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [operation](const PendingInvoke& p) {
        // The handle is asked too, since an entry can outlast its routine.
        return p.operation == operation && p.routine.isRunning();
    });
}

bool Behaviour::isInvoking() const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [](const PendingInvoke& p) { return p.routine.isRunning(); });
}

}  // namespace engine
