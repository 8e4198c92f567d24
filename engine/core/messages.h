#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.h"

namespace engine {

class Component;

// One operation a component answers by name: no argument, or one boxed value.
struct MessageEntry {
    std::string name;
    std::function<void(Component&, const Value&)> call;
};

// The operations one class declares by name. Lookup tries the class's own table, then
// its base's: a subclass that declares the same name answers in place of its base.
class MessageTable {
  public:
    MessageTable() = default;
    MessageTable(const MessageTable* base, std::initializer_list<MessageEntry> entries)
        : base_(base), entries_(entries) {}

    const MessageEntry* find(std::string_view name) const {
        for (const MessageTable* t = this; t != nullptr; t = t->base_) {
            for (const MessageEntry& e : t->entries_) {
                if (e.name == name) return &e;
            }
        }
        return nullptr;
    }

  private:
    const MessageTable* base_ = nullptr;
    std::vector<MessageEntry> entries_;
};

template <class T>
MessageEntry makeMessage(std::string name, void (T::*fn)()) {
    return {std::move(name), [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }};
}
template <class T>
MessageEntry makeMessage(std::string name, void (T::*fn)(const Value&)) {
    return {std::move(name), [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v); }};
}

}  // namespace engine

// Declares the operations a component class answers by name, after ENGINE_COMPONENT in
// the class body. Base is the direct base class (its operations are inherited):
//   ENGINE_MESSAGES(Behaviour, ENGINE_MESSAGE(playtimeShouldBegin),
//                   ENGINE_MESSAGE_NAMED("PaddleHit", onPaddleHit))
// Each operation takes no argument or one `const engine::Value&`. Leaves the access at
// private, as ENGINE_COMPONENT does.
#define ENGINE_MESSAGES(Base, ...)                                                             \
  public:                                                                                      \
    static const ::engine::MessageTable& staticMessageTable() {                                \
        static const ::engine::MessageTable table(&Base::staticMessageTable(), {__VA_ARGS__}); \
        return table;                                                                          \
    }                                                                                          \
    const ::engine::MessageTable& messageTable() const override {                              \
        return staticMessageTable();                                                           \
    }                                                                                          \
                                                                                               \
  private:

#define ENGINE_MESSAGE(fn) ::engine::makeMessage<ThisComponent>(#fn, &ThisComponent::fn)
#define ENGINE_MESSAGE_NAMED(name, fn) \
    ::engine::makeMessage<ThisComponent>(name, &ThisComponent::fn)
