#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

namespace detail {
// While instantiate copies a tree, every Ref constructed or assigned registers its
// handle here, so that the copy can be re-pointed from the originals to their copies.
class CloneContext;
extern thread_local CloneContext* activeCloneContext;
void cloneContextAdd(CloneContext* context, ObjectHandle* handle);
void cloneContextRemove(CloneContext* context, ObjectHandle* handle);

template <class T>
ObjectHandle handleOf(T* p) {
    if (p == nullptr) return {};
    if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>) {
        return static_cast<const Object*>(p)->handle();
    } else {
        const Object* o = dynamic_cast<const Object*>(p);
        return o ? o->handle() : ObjectHandle{};
    }
}
}  // namespace detail

// Weak reference to a game object or component: reads nullptr once the target has been
// destroyed. The only way to keep a reference across frames. T may be any class that
// a component or game object derives from (an interface too; it is then found by
// dynamic_cast).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(detail::handleOf(target)) { track(); }
    Ref(const Ref& other) : handle_(other.handle_) { track(); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref& operator=(const Ref& other) {
        handle_ = other.handle_;
        track();
        return *this;
    }
    ~Ref() {
        if (detail::activeCloneContext != nullptr) {
            detail::cloneContextRemove(detail::activeCloneContext, &handle_);
        }
    }

    T* get() const {
        Object* o = Object::resolve(handle_);
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>) {
            return static_cast<T*>(o);
        } else {
            return dynamic_cast<T*>(o);
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { handle_ = {}; }

    // The handle as stored (it may name a destroyed object).
    ObjectHandle handle() const { return handle_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    void track() {
        if (detail::activeCloneContext != nullptr && !handle_.isNone()) {
            detail::cloneContextAdd(detail::activeCloneContext, &handle_);
        }
    }

    ObjectHandle handle_;
};

// A Ref of a derived (or other) type, none when the target is not a T.
template <class T, class U>
Ref<T> refCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

}  // namespace engine
