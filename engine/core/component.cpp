/*
 * Gives components their memory, their view of the game object they sit on, and the switch of
 * their enabled flag. Ordinary classes are allocated through the component pool, over-aligned ones
 * straight from the global aligned heap. Queries and messages forward to the game object; while
 * gameObject_ is null, queries return a fallback and messages are dropped.
 */
#include "engine/core/component.h"

#include "engine/core/component_pool.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace engine {

namespace detail {
std::string joinTypeName(std::string_view ns, std::string_view cls) {
    if (ns.empty()) return std::string(cls);
    std::string out(ns);
    out += '.';
    out += cls;
    return out;
}
}  // namespace detail

// Only the enabled flag is carried over. The game object pointer, serial and lifecycle flags keep
// their defaults, so a clone starts unattached and not yet awoken.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

void* Component::operator new(std::size_t size) {
    return detail::allocateComponent(size);
}

// The size picks the pool's free list, so it must equal the allocated size. The virtual destructor
// ensures this when deleting through a base pointer.
void Component::operator delete(void* memory, std::size_t size) {
    detail::freeComponent(memory, size);
}

void* Component::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void Component::operator delete(void* memory, std::size_t, std::align_val_t alignment) {
    ::operator delete(memory, alignment);
}

const MessageTable& Component::staticMessageTable() {
    static const MessageTable table;
    return table;
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::compareTag(std::string_view tag) const {
    return this->tag() == tag;
}

void Component::sendMessage(std::string_view name, const Value& value, bool requireReceiver) const {
    if (gameObject_ != nullptr) gameObject_->sendMessage(name, value, requireReceiver);
}

void Component::broadcastMessage(std::string_view name, const Value& value,
                                 bool requireReceiver) const {
    if (gameObject_ != nullptr) gameObject_->broadcastMessage(name, value, requireReceiver);
}

void Component::sendMessageUpwards(std::string_view name, const Value& value,
                                   bool requireReceiver) const {
    if (gameObject_ != nullptr) gameObject_->sendMessageUpwards(name, value, requireReceiver);
}

void Component::setEnabledFlag(bool enabled) {
    // Setting the same value again causes no refresh.
    if (enabled_ == enabled) return;
    // Stored before the refresh, so that the runtime sees the new value.
    enabled_ = enabled;
    Runtime* rt = Runtime::current();
    if (rt != nullptr && gameObject_ != nullptr && !destroyed_) {
        Runtime::DispatchScope scope;
        rt->refreshComponent(this);
    }
}

}  // namespace engine
