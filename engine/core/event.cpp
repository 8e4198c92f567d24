/*
 * Keeps listeners in the order they were added and calls them with one value. A listener is either
 * a plain function or a component reference with an operation name, looked up in the component's
 * message table at call time. An error in one function listener is logged and the rest still run.
 */
#include "engine/core/event.h"

#include "engine/core/component.h"
#include "engine/core/console.h"
#include "engine/core/runtime.h"

namespace engine {

Event::Event(const Event& other) {
    *this = other;
}

Event& Event::operator=(const Event& other) {
    // Without this check, self-assignment would clear the list it is about to copy.
    if (this == &other) return *this;
    listeners_.clear();
    const bool copyingTemplate = detail::activeCloneContext != nullptr;
    for (const Listener& l : other.listeners_) {
        // While a clone is in progress function listeners are left behind; only component
        // listeners are copied.
        if (copyingTemplate && l.function) continue;
        listeners_.push_back(l);
    }
    return *this;
}

void Event::addListener(Ref<Component> target, std::string operation, Value boundArgument) {
    listeners_.push_back(Listener{target, std::move(operation), std::move(boundArgument), nullptr});
}

void Event::addListener(std::function<void()> listener) {
    if (!listener) return;
    // The wrapper drops the argument, so both function forms share one signature in the list.
    listeners_.push_back(
        Listener{nullptr, {}, {}, [fn = std::move(listener)](const Value&) { fn(); }});
}

void Event::addListener(std::function<void(const Value&)> listener) {
    if (!listener) return;
    listeners_.push_back(Listener{nullptr, {}, {}, std::move(listener)});
}

void Event::removeAllListeners() {
    listeners_.clear();
}

void Event::invoke(const Value& argument) const {
    if (listeners_.empty()) return;
    // Iterating over a copy lets a listener add or remove listeners; the change shows at the next
    // invoke().
    const std::vector<Listener> listeners = listeners_;
    Runtime::DispatchScope scope;
    for (const Listener& l : listeners) {
        if (l.function) {
            try {
                l.function(argument);
            } catch (const std::exception& e) {
                Console::error(std::string("[Event] Exception in a listener: ") + e.what());
            }
            continue;
        }
        Component* target = l.target.get();
        if (target == nullptr) continue;  // the component is gone
        const MessageEntry* entry = target->messageTable().find(l.operation);
        if (entry == nullptr) {
            Console::error("[Event] " + std::string(target->typeName()) + " on '" + target->name() +
                           "' has no operation '" + l.operation + "'");
            continue;
        }
        // A bound argument wins over the one passed to invoke().
        const Value& passed = l.boundArgument.isNone() ? argument : l.boundArgument;
        Runtime::guarded(target, l.operation.c_str(), [&] { entry->call(*target, passed); });
    }
}

}  // namespace engine
