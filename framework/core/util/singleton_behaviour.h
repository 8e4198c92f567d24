#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// Every SingletonBehaviour<T> class, so that boot can read each class's instance once.
// A class joins the list when its program uses it: when a T is constructed or when
// T::instance() is compiled into the program (the registration is a static member of
// the base that both use). The list is in registration order.
class SingletonRegistry {
  public:
    using InstanceReader = void (*)();
    struct Entry {
        std::string_view (*typeName)();
        InstanceReader readInstance;
    };

    // Reads `instance` of every registered class once, in registration order.
    static void readEveryInstance();
    static const std::vector<Entry>& entries();
    // Adds a class (once); returns true so that it can initialise a static member.
    static bool add(std::string_view (*typeName)(), InstanceReader readInstance);
};

namespace detail {
// The red not-found line, shared by every SingletonBehaviour<T>.
void logSingletonMissing(std::string_view typeName);
}  // namespace detail

// Base of scene components of which exactly one is expected in the loaded scenes. T is
// the subclass itself (class SoundController : public SingletonBehaviour<SoundController>)
// and declares ENGINE_COMPONENT as every component does.
// instance() finds the component on first use and keeps it until it is destroyed; the
// base never creates one.
template <class T>
class SingletonBehaviour : public engine::Behaviour {
  public:
    SingletonBehaviour() { (void)registered_; }
    SingletonBehaviour(const SingletonBehaviour& other) : engine::Behaviour(other) {
        (void)registered_;
    }
    SingletonBehaviour& operator=(const SingletonBehaviour&) { return *this; }

    // The one component of type T, or nullptr (with a red log line) when none is found
    // on an active object of the loaded scenes. A component found once stays cached
    // while it exists, even if its object is deactivated later.
    static T* instance() {
        T* found = find();
        if (found == nullptr) detail::logSingletonMissing(T::staticTypeName());
        return found;
    }
    // The same component through the same cache, or nullptr without a log line: for code
    // that asks every frame and does without the component when there is none.
    static T* find() {
        (void)registered_;
        if (engine::Object* cached = engine::Object::resolve(cache_))
            return static_cast<T*>(cached);
        T* found = engine::findObjectOfType<T>();
        cache_ = found != nullptr ? found->handle() : engine::ObjectHandle{};
        return found;
    }

  private:
    static void readInstance() { (void)instance(); }
    static std::string_view singletonTypeName() { return T::staticTypeName(); }

    // A handle, not a Ref: the cache is no scene data for instantiate to re-point.
    static inline engine::ObjectHandle cache_;
    static inline const bool registered_ =
        SingletonRegistry::add(&singletonTypeName, &readInstance);
};
