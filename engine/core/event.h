#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/value.h"

namespace engine {

class Component;

// A scene-bound event: an ordered list of listeners that a scene builder (or code)
// binds, called in order by invoke(). A listener is either an operation called by name
// on a component (scene data: it follows instantiate's re-pointing; it is called
// whether or not the component is enabled, and skipped once the component is gone) or
// a function. When instantiate copies an event only the by-name listeners are copied,
// since a function may hold pointers into the original.
class Event {
  public:
    Event() = default;
    Event(const Event& other);
    Event& operator=(const Event& other);
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    // Calls `operation` by name on `target`; a bound argument, when given, is passed in
    // place of invoke()'s.
    void addListener(Ref<Component> target, std::string operation, Value boundArgument = {});
    void addListener(std::function<void()> listener);
    void addListener(std::function<void(const Value&)> listener);
    void removeAllListeners();
    std::size_t listenerCount() const { return listeners_.size(); }

    // Calls every listener in order, over a copy of the list (listeners added or removed
    // meanwhile take effect next time). A by-name listener whose component lacks the
    // operation is logged as an error.
    void invoke(const Value& argument = {}) const;

  private:
    struct Listener {
        Ref<Component> target;
        std::string operation;
        Value boundArgument;
        std::function<void(const Value&)> function;
    };
    std::vector<Listener> listeners_;
};

}  // namespace engine
