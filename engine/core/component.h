#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/messages.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
class CallbackList;

namespace detail {
// Per-frame callbacks a class overrides; components that override none of them are
// never put on the per-frame lists. Likewise the hierarchy callbacks: a reparenting
// calls only the components that override them.
enum CallbackBits : std::uint32_t {
    kCallsUpdate = 1u << 0,
    kCallsLateUpdate = 1u << 1,
    kCallsFixedUpdate = 1u << 2,
    kCallsParentChanged = 1u << 3,
    kCallsChildrenChanged = 1u << 4,
};
std::string joinTypeName(std::string_view ns, std::string_view cls);
template <class C, class Self>
Component* cloneOf(const Self& self) {
    if constexpr (std::is_abstract_v<C> || !std::is_copy_constructible_v<C>) {
        return nullptr;
    } else {
        return new C(static_cast<const C&>(self));
    }
}
}  // namespace detail

// Base of everything attached to a game object. Lifecycle, in order:
//   awake()        once, when the object is first active in a loaded scene
//   onEnable()     each time the component becomes enabled on an active object
//   start()        once, before its first fixedUpdate()/update() (next start phase)
//   fixedUpdate()  each fixed step; update() each frame; lateUpdate() after routines
//   onDisable()    each time it stops being enabled on an active object
//   onDestroy()    once, when destroyed (only if awake() ran)
//   onApplicationPause/Focus/Quit: between frames, to components on active objects
// Contact and trigger callbacks belong to the physics layers, which declare them as
// interfaces that components implement and call them after each physics step.
//
// Every concrete component class declares its type with ENGINE_COMPONENT in its body.
class Component : public Object {
  public:
    using ThisComponent = Component;

    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) { return *this; }
    ~Component() override;

    // Components live in slabs by size (component_pool.h), so that those made one after
    // another stand side by side for the per-frame walks. Over-aligned classes are heap
    // allocations of their own.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment);

    static std::string_view staticTypeName() { return "engine.Component"; }
    // Full type name, namespace and class joined by a dot ("Tamsprig.PlaytimeOverseer").
    virtual std::string_view typeName() const { return staticTypeName(); }

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The game object's name.
    const std::string& name() const override;
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInParent(bool includeInactive = false) const;

    // Messages by name, sent to the component's game object (see GameObject).
    void sendMessage(std::string_view name, const Value& value = {},
                     bool requireReceiver = false) const;
    void broadcastMessage(std::string_view name, const Value& value = {},
                          bool requireReceiver = false) const;
    void sendMessageUpwards(std::string_view name, const Value& value = {},
                            bool requireReceiver = false) const;

    // The operations this class answers by name (ENGINE_MESSAGES).
    static const MessageTable& staticMessageTable();
    virtual const MessageTable& messageTable() const { return staticMessageTable(); }

    // Behaviours answer their enabled flag; other components are always enabled.
    bool enabledSelf() const { return enabled_; }
    // Enabled, on an active object, awake and not destroyed: it receives callbacks.
    bool isRunning() const { return running_; }

    // Hooks for ENGINE_COMPONENT; not for direct use.
    virtual Component* cloneComponent() const { return nullptr; }
    virtual std::uint32_t callbackMask() const { return 0; }

  protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onApplicationFocus(bool focused) {}
    virtual void onApplicationQuit() {}
    virtual void onTransformParentChanged() {}
    virtual void onTransformChildrenChanged() {}

    // Used by Behaviour::setEnabled.
    void setEnabledFlag(bool enabled);

  private:
    friend class Runtime;
    friend class GameObject;
    friend class CallbackList;
    friend class Behaviour;

    GameObject* gameObject_ = nullptr;
    std::uint64_t serial_ = 0;     // creation order, the order of the per-frame lists
    std::uint32_t callbacks_ = 0;  // CallbackBits of the class
    std::uint32_t listed_ = 0;     // per-frame lists it is physically in
    std::uint32_t wanted_ = 0;     // per-frame lists that should call it
    bool enabled_ = true;
    bool running_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyRequested_ = false;
    bool behaviour_ = false;  // a Behaviour: it can host routines
};

}  // namespace engine

// Declares a component class's full type name and its copy for instantiate. Put it at
// the top of the class body; it leaves the access at private.
//   ENGINE_COMPONENT(Tamsprig, PlaytimeOverseer)   -> "Tamsprig.PlaytimeOverseer"
//   ENGINE_COMPONENT(, BootController)             -> "BootController"
//   ENGINE_COMPONENT_NAMED(Cls, "Some.Name")
#define ENGINE_COMPONENT_NAMED(Cls, fullName)                                                \
  public:                                                                                    \
    using ThisComponent = Cls;                                                               \
    static std::string_view staticTypeName() {                                               \
        static const std::string typeName_ = fullName;                                       \
        return typeName_;                                                                    \
    }                                                                                        \
    std::string_view typeName() const override {                                             \
        return staticTypeName();                                                             \
    }                                                                                        \
    ::engine::Component* cloneComponent() const override {                                   \
        return ::engine::detail::cloneOf<ThisComponent>(*this);                              \
    }                                                                                        \
    std::uint32_t callbackMask() const override {                                            \
        return (std::is_same_v<decltype(&Cls::update), void (::engine::Component::*)()>      \
                    ? 0u                                                                     \
                    : ::engine::detail::kCallsUpdate) |                                      \
               (std::is_same_v<decltype(&Cls::lateUpdate), void (::engine::Component::*)()>  \
                    ? 0u                                                                     \
                    : ::engine::detail::kCallsLateUpdate) |                                  \
               (std::is_same_v<decltype(&Cls::fixedUpdate), void (::engine::Component::*)()> \
                    ? 0u                                                                     \
                    : ::engine::detail::kCallsFixedUpdate) |                                 \
               (std::is_same_v<decltype(&Cls::onTransformParentChanged),                     \
                               void (::engine::Component::*)()>                              \
                    ? 0u                                                                     \
                    : ::engine::detail::kCallsParentChanged) |                               \
               (std::is_same_v<decltype(&Cls::onTransformChildrenChanged),                   \
                               void (::engine::Component::*)()>                              \
                    ? 0u                                                                     \
                    : ::engine::detail::kCallsChildrenChanged);                              \
    }                                                                                        \
                                                                                             \
  private:

#define ENGINE_COMPONENT(Ns, Cls) \
    ENGINE_COMPONENT_NAMED(Cls, ::engine::detail::joinTypeName(#Ns, #Cls))

// Template members of Component need GameObject.
#include "engine/core/game_object.h"
