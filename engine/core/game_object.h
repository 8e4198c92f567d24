#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Scene;
class Transform;
class Runtime;

// An object in a scene (or in a template): a name, a tag, a layer, an active flag, a
// Transform and an ordered list of components that it owns.
class GameObject final : public Object {
  public:
    // A new active object under `parent`, or a root of the scene being built (inside a
    // scene builder) or of the active scene. nullptr, with an error, when there is none.
    static GameObject* create(std::string name, Transform* parent = nullptr);
    // The root of a new template: an object tree kept outside every scene, which never
    // receives callbacks and is copied by instantiate(). Its children are made with
    // create(name, templateObject->transform()). Templates live until the engine ends
    // or they are destroyed.
    static GameObject* createTemplate(std::string name);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    Transform* transform() const { return transform_; }
    // The scene holding the object; nullptr inside a template.
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return scene_ == nullptr; }

    void setActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    // Active itself, all its parents active, and in a loaded scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // Adds a component constructed from args. On an active object of a loaded scene it
    // receives awake() and onEnable() before this returns.
    template <class T, class... Args>
    T* addComponent(Args&&... args);

    // The first component that is a T (or derives from T), in order; nullptr if none.
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Depth-first pre-order, this object first. Without includeInactive, objects that
    // are not active in the hierarchy are skipped (disabled components still count).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This object first, then up through the parents.
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInParent(bool includeInactive = false) const;

    std::size_t componentCount() const { return components_.size(); }
    Component* componentAt(std::size_t index) const;

    // Calls the operation by name on every component of this object that declares it
    // (ENGINE_MESSAGES), enabled or not; nothing happens on an inactive object. With
    // requireReceiver, a message that nobody answered is logged as an error.
    void sendMessage(std::string_view name, const Value& value = {}, bool requireReceiver = false);
    // The same on this object and every active descendant, depth-first pre-order.
    void broadcastMessage(std::string_view name, const Value& value = {},
                          bool requireReceiver = false);
    // The same on this object and each of its parents up to the root.
    void sendMessageUpwards(std::string_view name, const Value& value = {},
                            bool requireReceiver = false);

    // Visitor over components for the finders: return true to stop.
    using ComponentVisitor = bool (*)(Component*, void*);
    void visitInChildren(bool includeInactive, ComponentVisitor visit, void* context) const;
    void visitInParents(bool includeInactive, ComponentVisitor visit, void* context) const;

  private:
    friend class Runtime;
    friend class Transform;
    friend class Scene;

    explicit GameObject(std::string name);
    Component* attachComponent(Component* component);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool destroyRequested_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Copies an object tree (a template or a live object) with all its components, under
// `parent` or as a root of the active scene (of the scene being built, inside a
// builder). The copy's root is named "<name>(Clone)"; Refs that pointed into the
// original are re-pointed at the copies, others are kept. The copy keeps the original's
// active flags, so a copy of an inactive template is inactive until activated.
// Active copies receive awake() and onEnable() after the whole tree was copied.
GameObject* instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* instantiate(const GameObject* original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);
// Copies the component's object and answers the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* instantiate(const T* original,
                                                        Transform* parent = nullptr);

// Destroys a game object (with its children) or a component at the end of the frame.
void destroy(Object* object);
// Destroys at once: callbacks run inside the call and Refs read none from then on; the
// memory is freed once the current callback has returned.
void destroyImmediate(Object* object);

// Across the loaded scenes (in load order, each depth-first pre-order): the first
// component that is a T, or all of them. Templates are never searched.
template <class T>
T* findObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false);
void visitObjectsInScenes(bool includeInactive, GameObject::ComponentVisitor visit, void* context);

// ---- template definitions -------------------------------------------------------

namespace detail {
// The component as a T, or nullptr. Whether it is one depends on its class alone, so the
// answer is kept per class (a table per T and thread): a dynamic_cast compares type names
// along the class tree on each call, which the finders would pay for every component
// they pass.
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        thread_local std::unordered_map<const std::type_info*, bool> isA;
        const std::type_info* type = &typeid(*c);
        auto found = isA.find(type);
        if (found == isA.end()) found = isA.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
        if (!found->second) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(c);
        } else {
            return dynamic_cast<T*>(c);  // an interface beside Component
        }
    }
}
template <class T>
bool findFirst(Component* c, void* out) {
    if (T* t = componentAs<T>(c)) {
        *static_cast<T**>(out) = t;
        return true;
    }
    return false;
}
template <class T>
bool collectAll(Component* c, void* out) {
    if (T* t = componentAs<T>(c)) static_cast<std::vector<T*>*>(out)->push_back(t);
    return false;
}
}  // namespace detail

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
    static_assert(std::is_same_v<typename T::ThisComponent, T>,
                  "component classes declare ENGINE_COMPONENT in their body");
    return static_cast<T*>(attachComponent(new T(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::getComponent() const {
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (T* t = detail::componentAs<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (T* t = detail::componentAs<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visitInChildren(includeInactive, &detail::findFirst<T>, &found);
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visitInChildren(includeInactive, &detail::collectAll<T>, &out);
    return out;
}

template <class T>
T* GameObject::getComponentInParent(bool includeInactive) const {
    T* found = nullptr;
    visitInParents(includeInactive, &detail::findFirst<T>, &found);
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    visitInParents(includeInactive, &detail::collectAll<T>, &out);
    return out;
}

template <class T>
requires std::is_base_of_v<Component, T> T* instantiate(const T* original, Transform* parent) {
    if (original == nullptr || original->gameObject() == nullptr) {
        return static_cast<T*>(nullptr);
    }
    const GameObject* source = original->gameObject();
    std::size_t index = 0;
    for (; index < source->componentCount(); ++index) {
        if (source->componentAt(index) == original) break;
    }
    GameObject* copy = instantiate(source, parent);
    if (copy == nullptr || index >= copy->componentCount()) return nullptr;
    return dynamic_cast<T*>(copy->componentAt(index));
}

template <class T>
T* findObjectOfType(bool includeInactive) {
    T* found = nullptr;
    visitObjectsInScenes(includeInactive, &detail::findFirst<T>, &found);
    return found;
}

template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    visitObjectsInScenes(includeInactive, &detail::collectAll<T>, &out);
    return out;
}

// Component's forwarding members.
template <class T>
T* Component::getComponent() const {
    return gameObject_ ? gameObject_->getComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::getComponents() const {
    return gameObject_ ? gameObject_->getComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->getComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->getComponentsInChildren<T>(includeInactive)
                       : std::vector<T*>{};
}
template <class T>
T* Component::getComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->getComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::getComponentsInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->getComponentsInParent<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace engine

// Transform is used with nearly every game object.
#include "engine/core/transform.h"
