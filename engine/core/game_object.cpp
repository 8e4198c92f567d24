/*
 * Implements the life of game objects: creating them, adding components, delivering messages by
 * name, searching the hierarchy, copying whole trees and destroying them. An object owns its
 * components, and through its Transform the objects below it; scene placement and activation go
 * through the current Runtime. Code that calls into components first collects handles or rechecks
 * state at each step, because an operation may destroy, deactivate or move objects. Copying builds
 * the full tree first, then re-points references inside it, and only then refreshes the result.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

// ---- clone context -------------------------------------------------------------------

namespace detail {

// Runtime::instantiate sets this around cloneTree and puts the previous value back, so a copy
// started during another one gets its own context. Being thread-local, it is not seen by other
// threads.
thread_local CloneContext* activeCloneContext = nullptr;

// Notes which copy belongs to which original, and where the references made during the copy are
// stored. Re-pointing waits until the tree is complete, because a component may refer to an object
// that is copied later than itself.
class CloneContext {
  public:
    struct Mapping {
        std::uint32_t index;       // original's slot
        std::uint32_t generation;  // original's generation
        ObjectHandle copy;
    };
    std::vector<Mapping> map;         // original -> copy, sorted by slot before use
    std::vector<ObjectHandle*> refs;  // every Ref made during the copy

    void add(const Object* original, const Object* copy) {
        map.push_back(
            Mapping{original->handle().index, original->handle().generation, copy->handle()});
    }
    void repoint() {
        std::sort(map.begin(), map.end(),
                  [](const Mapping& a, const Mapping& b) { return a.index < b.index; });
        for (ObjectHandle* h : refs) {
            auto it =
                std::lower_bound(map.begin(), map.end(), h->index,
                                 [](const Mapping& m, std::uint32_t i) { return m.index < i; });
            // Slot and generation must both match, so a handle to a different occupant of the same
            // slot is left alone. References to objects outside the copied tree are not in the map
            // and keep their target.
            if (it != map.end() && it->index == h->index && it->generation == h->generation)
                *h = it->copy;
        }
    }
};

void cloneContextAdd(CloneContext* context, ObjectHandle* handle) {
    context->refs.push_back(handle);
}

// repoint() writes through the stored addresses, so a handle that goes away during the copy must
// be taken out here first.
void cloneContextRemove(CloneContext* context, ObjectHandle* handle) {
    auto& refs = context->refs;
    for (std::size_t i = refs.size(); i-- > 0;) {
        if (refs[i] == handle) {
            // Walking backwards makes the swap work: the entry moved into this place comes from
            // the part already checked, so it need not be looked at again.
            refs[i] = refs.back();
            refs.pop_back();
            // A handle may be registered more than once (assigned again); keep looking.
        }
    }
}

}  // namespace detail

// ---- GameObject ----------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    transform_ = new Transform();
    Runtime* rt = Runtime::current();
    if (rt != nullptr) {
        rt->attach(this, transform_);
    } else {
        transform_->gameObject_ = this;
        components_.emplace_back(transform_);
    }
}

GameObject::~GameObject() {
    // Children first; they are owned by this object through its transform.
    std::vector<Transform*> children;
    // The list is emptied before any child is deleted, and each child loses its parent link first,
    // so a child being torn down has no path back to this object.
    children.swap(transform_->children_);
    for (Transform* child : children) {
        child->parent_ = nullptr;
        delete child->gameObject();
    }
    // Frees the Transform too, so it has to come after the children have been taken from it.
    components_.clear();
}

// A parent decides the scene of the new object; without one it goes to the runtime's creation
// scene. Each failure is logged and returns null, so callers have to check the result.
GameObject* GameObject::create(std::string name, Transform* parent) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr) {
        Console::error("[GameObject] Cannot create '" + name + "': no engine is running");
        return nullptr;
    }
    if (parent != nullptr) {
        if (parent->gameObject() == nullptr || parent->gameObject()->destroyed_) {
            Console::error("[GameObject] Cannot create '" + name + "' under a destroyed parent");
            return nullptr;
        }
        return rt->createObject(std::move(name), parent->gameObject()->scene_, parent);
    }
    Scene* scene = rt->creationScene();
    if (scene == nullptr) {
        Console::error("[GameObject] Cannot create '" + name + "': no scene is loaded");
        return nullptr;
    }
    return rt->createObject(std::move(name), scene, nullptr);
}

// Passes neither scene nor parent, so unlike create() it works when no scene is loaded.
GameObject* GameObject::createTemplate(std::string name) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr) {
        Console::error("[GameObject] Cannot create template '" + name + "': no engine is running");
        return nullptr;
    }
    return rt->createObject(std::move(name), nullptr, nullptr);
}

// Setting the same value again or calling this on a destroyed object does nothing. With no engine
// running only the flag changes.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    if (Runtime* rt = Runtime::current()) {
        Runtime::DispatchScope scope;
        rt->refreshObject(this);
    }
}

Component* GameObject::componentAt(std::size_t index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
}

Component* GameObject::attachComponent(Component* component) {
    // Ownership is taken at once, so the refusals below also free the component. It is released
    // only when attach takes over.
    std::unique_ptr<Component> owned(component);
    Runtime* rt = Runtime::current();
    if (rt == nullptr || destroyed_) {
        Console::error("[GameObject] Cannot add " + std::string(component->typeName()) + " to '" +
                       name_ + "': the object is destroyed");
        return nullptr;
    }
    if (dynamic_cast<Transform*>(component) != nullptr) {
        Console::error("[GameObject] '" + name_ + "' already has a Transform");
        return nullptr;
    }
    rt->attach(this, owned.release());
    Runtime::DispatchScope scope;
    // On an inactive object the component is attached but not refreshed.
    if (activeInHierarchy_) rt->refreshComponent(component);
    // The refresh can end with the component destroyed; callers then get null instead of a pointer
    // to it.
    return component->destroyed_ ? nullptr : component;
}

// ---- messages ------------------------------------------------------------------------

namespace {

// Calls the operation on every component of one object; answers whether any declared it.
bool deliver(GameObject* object, std::string_view name, const Value& value) {
    bool received = false;
    const std::size_t n = object->componentCount();
    // The count is read before the first call, so a component appended by an operation does not
    // lengthen the loop. The second test ends it when the list has become shorter.
    for (std::size_t i = 0; i < n && i < object->componentCount(); ++i) {
        // Checked before each component, since the previous operation may have deactivated the
        // object; the remaining components then get nothing.
        if (!object->activeInHierarchy()) break;
        Component* c = object->componentAt(i);
        if (c == nullptr || c->isDestroyed()) continue;
        if (const MessageEntry* entry = c->messageTable().find(name)) {
            // Counts as received as soon as an operation is found, whatever happens during the
            // call. The component's enabled state is not consulted.
            received = true;
            Runtime::guarded(c, entry->name.c_str(), [&] { entry->call(*c, value); });
        }
    }
    return received;
}

void reportNoReceiver(std::string_view name, bool required, bool received) {
    if (required && !received)
        Console::error("SendMessage " + std::string(name) + " has no receiver!");
}

// Lists an object before its children and leaves out the whole subtree of an inactive one. Handles
// are stored because an object may be gone by the time its turn comes.
void collectActive(GameObject* object, std::vector<ObjectHandle>& out) {
    if (!object->activeInHierarchy()) return;
    out.push_back(object->handle());
    for (Transform* child : object->transform()->children())
        collectActive(child->gameObject(), out);
}

}  // namespace

// An inactive object receives nothing, so with requireReceiver set the call logs an error even
// when a component declares the operation.
void GameObject::sendMessage(std::string_view name, const Value& value, bool requireReceiver) {
    bool received = false;
    if (activeInHierarchy_) {
        Runtime::DispatchScope scope;
        received = deliver(this, name, value);
    }
    reportNoReceiver(name, requireReceiver, received);
}

void GameObject::broadcastMessage(std::string_view name, const Value& value, bool requireReceiver) {
    bool received = false;
    if (activeInHierarchy_) {
        // The targets are fixed before the first delivery, so objects added or moved by an
        // operation do not change who is visited. Each handle is resolved just before use, and
        // deliver() checks again that the object is active.
        std::vector<ObjectHandle> targets;
        collectActive(this, targets);
        Runtime::DispatchScope scope;
        for (ObjectHandle h : targets) {
            if (auto* o = static_cast<GameObject*>(Object::resolve(h)))
                received |= deliver(o, name, value);
        }
    }
    reportNoReceiver(name, requireReceiver, received);
}

void GameObject::sendMessageUpwards(std::string_view name, const Value& value,
                                    bool requireReceiver) {
    bool received = false;
    std::vector<ObjectHandle> chain;
    // Starts at this object and climbs to the root. An inactive object is passed over without
    // ending the climb, so an active parent still gets a message sent from an inactive child.
    for (Transform* t = transform_; t != nullptr; t = t->parent()) {
        if (t->gameObject()->activeInHierarchy()) chain.push_back(t->gameObject()->handle());
    }
    {
        Runtime::DispatchScope scope;
        for (ObjectHandle h : chain) {
            if (auto* o = static_cast<GameObject*>(Object::resolve(h)))
                received |= deliver(o, name, value);
        }
    }
    reportNoReceiver(name, requireReceiver, received);
}

// ---- finding -------------------------------------------------------------------------

namespace {

// Visits the object's own components, then its children depth first. A true result means that the
// visitor asked to stop and is passed straight up; false means go on, also when a subtree was
// skipped as destroyed or inactive.
bool visitTree(const GameObject* object, bool includeInactive, GameObject::ComponentVisitor visit,
               void* context) {
    if (object->isDestroyed() || (!includeInactive && !object->activeInHierarchy())) return false;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->componentAt(i);
        if (!c->isDestroyed() && visit(c, context)) return true;
    }
    for (Transform* child : object->transform()->children()) {
        if (visitTree(child->gameObject(), includeInactive, visit, context)) return true;
    }
    return false;
}

}  // namespace

void GameObject::visitInChildren(bool includeInactive, ComponentVisitor visit,
                                 void* context) const {
    visitTree(this, includeInactive, visit, context);
}

void GameObject::visitInParents(bool includeInactive, ComponentVisitor visit, void* context) const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        const GameObject* o = t->gameObject();
        // Skips only this level; the loop still moves on to the parent.
        if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->componentAt(i);
            if (!c->isDestroyed() && visit(c, context)) return;
        }
    }
}

void visitObjectsInScenes(bool includeInactive, GameObject::ComponentVisitor visit, void* context) {
    SceneManager* sm = SceneManager::current();
    if (sm == nullptr) return;
    std::vector<Scene*> scenes;
    for (int i = 0; i < sm->sceneCount(); ++i) scenes.push_back(sm->getSceneAt(i));
    // The scene of kept objects is added only if the manager's list does not already hold it, so
    // its objects are not visited twice.
    if (Scene* kept = sm->getSceneByName("DontDestroyOnLoad");
        kept != nullptr && kept->isLoaded()) {
        if (std::find(scenes.begin(), scenes.end(), kept) == scenes.end()) scenes.push_back(kept);
    }
    for (Scene* s : scenes) {
        for (GameObject* root : s->rootGameObjects()) {
            if (visitTree(root, includeInactive, visit, context)) return;
        }
    }
}

// ---- instantiate and destroy ---------------------------------------------------------

GameObject* Runtime::cloneTree(const GameObject* original, detail::CloneContext& ctx) {
    // Fields are copied straight across without refreshing anything, so the copy stays passive
    // until instantiate() has finished it. The original must not be destroyed; instantiate()
    // checks that for the root and the loop over children for the rest.
    auto* copy = new GameObject(original->name_);
    copy->tag_ = original->tag_;
    copy->layer_ = original->layer_;
    copy->activeSelf_ = original->activeSelf_;
    ctx.add(original, copy);
    const Transform* from = original->transform_;
    Transform* to = copy->transform_;
    // The Transform pair is mapped as well, so references to a Transform inside the tree follow
    // the copy.
    ctx.add(from, to);
    to->localPosition_ = from->localPosition_;
    to->localRotation_ = from->localRotation_;
    to->localScale_ = from->localScale_;
    for (const auto& owned : original->components_) {
        const Component* c = owned.get();
        // The constructor already gave the copy its own Transform, so the original's is not cloned
        // a second time.
        if (c->destroyed_ || c == from) continue;
        Component* cc = c->cloneComponent();
        // A component that cannot be cloned is logged and left out, while the rest of the tree is
        // still copied. References to it stay on the original, since no pair is recorded.
        if (cc == nullptr) {
            Console::error("[Engine] instantiate: " + std::string(c->typeName()) + " on '" +
                           original->name_ + "' cannot be copied; left out");
            continue;
        }
        attach(copy, cc);
        ctx.add(c, cc);
    }
    for (const Transform* child : from->children_) {
        if (child->gameObject_->destroyed_) continue;
        GameObject* childCopy = cloneTree(child->gameObject(), ctx);
        // Links are written on both sides by hand, and children keep the order they have in the
        // original.
        childCopy->transform_->parent_ = to;
        to->children_.push_back(childCopy->transform_);
    }
    return copy;
}

GameObject* Runtime::instantiate(const GameObject* original, Transform* parent) {
    if (original == nullptr || original->destroyed_) {
        Console::error("[Engine] instantiate: the original is missing or destroyed");
        return nullptr;
    }
    if (parent != nullptr && (parent->gameObject_ == nullptr || parent->gameObject_->destroyed_)) {
        Console::error("[Engine] instantiate: the parent is destroyed");
        return nullptr;
    }
    Scene* scene = parent != nullptr ? parent->gameObject_->scene_ : creationScene();
    // A missing scene is an error only without a parent. Under a parent that has no scene, such as
    // one in a template, the copy has none either.
    if (parent == nullptr && scene == nullptr) {
        Console::error("[Engine] instantiate: no scene is loaded for '" + original->name_ + "'");
        return nullptr;
    }
    DispatchScope scope;
    detail::CloneContext ctx;
    detail::CloneContext* previous = detail::activeCloneContext;
    detail::activeCloneContext = &ctx;
    GameObject* copy = cloneTree(original, ctx);
    detail::activeCloneContext = previous;
    // Runs after the whole tree exists, when each copied object has its entry in the map.
    ctx.repoint();

    // Only the root gets the suffix; the objects below it keep their names.
    copy->name_ += "(Clone)";
    setSceneRecursive(copy, scene);
    if (parent != nullptr) {
        copy->transform_->parent_ = parent;
        parent->children_.push_back(copy->transform_);
    } else {
        rootListOf(copy)->push_back(copy);
    }
    // Comes after the name, references, scene and parent links are set, so whatever it triggers
    // sees the finished copy.
    refreshObject(copy);
    return copy->destroyed_ ? nullptr : copy;
}

GameObject* instantiate(const GameObject* original, Transform* parent) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr) {
        Console::error("[Engine] instantiate: no engine is running");
        return nullptr;
    }
    return rt->instantiate(original, parent);
}

// The pose is set after the plain instantiate() has returned, so anything triggered by its refresh
// still saw the pose copied from the original.
GameObject* instantiate(const GameObject* original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    GameObject* copy = instantiate(original, parent);
    if (copy != nullptr) {
        copy->transform()->setPosition(position);
        copy->transform()->setRotation(rotation);
    }
    return copy;
}

// Does nothing for null, for an object already destroyed or without an engine, so repeated calls
// do no harm. The request is handed to the runtime, whereas destroyImmediate() has it carried out
// within the call.
void destroy(Object* object) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr || object == nullptr || object->isDestroyed()) return;
    rt->requestDestroy(object);
}

void destroyImmediate(Object* object) {
    Runtime* rt = Runtime::current();
    if (rt == nullptr || object == nullptr || object->isDestroyed()) return;
    Runtime::DispatchScope scope;
    rt->destroyNow(object);
}

}  // namespace engine
