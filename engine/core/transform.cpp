/*
 * Computes world placement from local values and keeps the parent and child links consistent. Only
 * local position, rotation and scale are stored; world getters recurse up the parent chain on each
 * call, and world setters convert back into the parent's space. Sibling order lives in the
 * parent's child list or, for roots, in a list obtained from the current Runtime. Reparenting
 * changes both sides of the link, optionally restores the world placement, and only then notifies
 * components.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace engine {

// The parent and child links keep their empty defaults. Copying them would give the new object
// children that still name the original as their parent.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Vector3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    // The parent's rotation stands on the left, so the local rotation applies first and the
    // parent's turn after it.
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const Quaternion& q) {
    // Solves parent * local = q for local, which is why the inverse goes on the left.
    localRotation_ = parent_ ? Quaternion::inverse(parent_->rotation()) * q : q;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::transformPoint(const Vector3& p) const {
    // Scales, then rotates, then moves. With scale 2, no rotation and local position (1, 0, 0),
    // the point (3, 0, 0) becomes (7, 0, 0) in the parent's space.
    Vector3 local = localPosition_ + localRotation_ * Vector3::scale(localScale_, p);
    return parent_ ? parent_->transformPoint(local) : local;
}

namespace {
Vector3 divide(const Vector3& v, const Vector3& s) {
    // An axis scaled to zero cannot be inverted; giving 0 keeps infinities and NaN from the
    // division out of the result.
    auto safe = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return Vector3(safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z));
}
}  // namespace

Vector3 Transform::inverseTransformPoint(const Vector3& p) const {
    // Undoes transformPoint in reverse order: the ancestors first, then this position, rotation
    // and scale. For the example there, (7 - 1) / 2 gives 3 again.
    Vector3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
    return divide(Quaternion::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::inverseTransformDirection(const Vector3& d) const {
    return Quaternion::inverse(rotation()) * d;
}

Vector3 Transform::transformVector(const Vector3& v) const {
    // Same as transformPoint without the positions, so moving the object or its parents does not
    // change the result.
    Vector3 local = localRotation_ * Vector3::scale(localScale_, v);
    return parent_ ? parent_->transformVector(local) : local;
}

Vector3 Transform::inverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->inverseTransformVector(v) : v;
    return divide(Quaternion::inverse(localRotation_) * inParent, localScale_);
}

void Transform::translate(const Vector3& offset, Space relativeTo) {
    if (relativeTo == Space::World) {
        setPosition(position() + offset);
    } else {
        // The offset is rotated but not scaled: an offset of 1 along forward moves one world unit
        // whatever the object's scale.
        setPosition(position() + transformDirection(offset));
    }
}

void Transform::rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; multiplying on the left, as
        // below, turns about the world's axes.
        localRotation_ = localRotation_ * turn;
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::lookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 direction = worldPoint - position();
    // Within about 0.00001 units of the target there is no usable direction, so the rotation is
    // left as it was.
    if (direction.sqrMagnitude() < 1e-10f) return;
    setRotation(Quaternion::lookRotation(direction, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Console::error("[Transform] Child index " + std::to_string(index) + " out of range on '" +
                       name() + "'");
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b/" finds the same child as "a/b".
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // Takes the first match in sibling order and never comes back to try another. If two
        // children are called "a" and only the second has a "b", "a/b" finds nothing.
        for (const Transform* child : at->children_) {
            if (!child->gameObject()->isDestroyed() && child->name() == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        at = next;
    }
    // A path that is empty or made only of slashes names no child, so it gives nullptr and not
    // this transform.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

namespace {
std::vector<Transform*>* siblingTransforms(Transform* t) {
    return t->parent() ? const_cast<std::vector<Transform*>*>(&t->parent()->children()) : nullptr;
}
}  // namespace

int Transform::getSiblingIndex() const {
    auto* self = const_cast<Transform*>(this);
    // A null list means this is a root, whose position is looked up in the runtime's root list
    // instead.
    if (std::vector<Transform*>* siblings = siblingTransforms(self)) {
        return static_cast<int>(std::find(siblings->begin(), siblings->end(), self) -
                                siblings->begin());
    }
    Runtime* rt = Runtime::current();
    if (rt == nullptr || gameObject() == nullptr) return 0;
    std::vector<GameObject*>* roots = rt->rootListOf(gameObject());
    if (roots == nullptr) return 0;
    return static_cast<int>(std::find(roots->begin(), roots->end(), gameObject()) - roots->begin());
}

namespace {
// The index counts places after the item has been taken out: in A B C, moving A to 1 gives B A C,
// and moving it to 9 is clamped to 2 and gives B C A. An item not in the list changes nothing. The
// item must not be a reference into the list itself, because erase would shift another element
// into its place before the insert.
template <class T>
void moveTo(std::vector<T>& list, const T& item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    const int last = static_cast<int>(list.size());
    const int clamped = index < 0 ? 0 : (index > last ? last : index);
    list.insert(list.begin() + clamped, item);
}
}  // namespace

void Transform::setSiblingIndex(int index) {
    if (parent_ != nullptr) {
        moveTo(parent_->children_, this, index);
        return;
    }
    Runtime* rt = Runtime::current();
    if (rt == nullptr || gameObject() == nullptr) return;
    if (std::vector<GameObject*>* roots = rt->rootListOf(gameObject()))
        moveTo(*roots, gameObject(), index);
}

void Transform::setAsLastSibling() {
    // Relies on moveTo clamping a too-large index to the end of the list.
    setSiblingIndex(1 << 30);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    Runtime* rt = Runtime::current();
    GameObject* self = gameObject();
    if (rt == nullptr || self == nullptr || self->isDestroyed()) return;
    if (parent == parent_) return;
    if (parent != nullptr) {
        if (parent->gameObject() == nullptr || parent->gameObject()->isDestroyed()) {
            Console::error("[Transform] Cannot parent '" + name() + "' under a destroyed object");
            return;
        }
        // isChildOf is also true for the object itself, so this covers both cases. A cycle would
        // make the walks up the parent chain, such as position() and root(), run without end.
        if (parent->isChildOf(this)) {
            Console::error("[Transform] Cannot parent '" + name() +
                           "' under itself or its own child '" + parent->name() + "'");
            return;
        }
        if (parent->gameObject()->isTemplate() != self->isTemplate()) {
            Console::error("[Transform] Cannot move '" + name() +
                           "' between a template and a scene");
            return;
        }
    }
    // World values are derived from the parent chain, so they must be read before parent_ changes.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();

    Transform* oldParent = parent_;
    // The object leaves its old list while its parent and scene are still the old ones. Roots are
    // not in any children_ list, so they are removed from the runtime's root list.
    if (oldParent != nullptr) {
        auto& siblings = oldParent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (std::vector<GameObject*>* roots = rt->rootListOf(self)) {
        roots->erase(std::remove(roots->begin(), roots->end(), self), roots->end());
    }
    parent_ = parent;
    // An object that becomes a root stays in its current scene; one that gets a parent takes over
    // the parent's scene.
    Scene* scene = parent != nullptr ? parent->gameObject()->scene() : self->scene();
    if (scene != self->scene()) rt->setSceneRecursive(self, scene);
    if (parent != nullptr) {
        parent->children_.push_back(this);
    } else {
        rt->rootListOf(self)->push_back(self);
    }

    // Works against the new parent, since parent_ is already set. A world scale of 6 under a
    // parent scale of 2 gives a local scale of 3. Without this block the local values stay and the
    // object's world placement follows the new parent.
    if (worldPositionStays) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one;
        localScale_ = divide(worldScale, parentScale);
    }

    Runtime::DispatchScope scope;
    // Components are gathered before any callback runs, because a callback may change the
    // hierarchy being visited. Each reference is checked again just before its call, as an earlier
    // callback may have destroyed that component.
    std::vector<Ref<Component>> notify;
    self->visitInChildren(
        false,
        [](Component* c, void* out) {
            if (Runtime::callsParentChanged(c))
                static_cast<std::vector<Ref<Component>>*>(out)->push_back(c);
            return false;
        },
        &notify);
    for (const Ref<Component>& c : notify) {
        if (Component* live = c.get()) Runtime::callParentChanged(live);
    }
    for (Transform* changed : {oldParent, parent}) {
        if (changed == nullptr || !changed->gameObject()->activeInHierarchy()) continue;
        // The count is read again on each pass, so the loop stays within bounds if a callback adds
        // or removes components.
        for (std::size_t i = 0; i < changed->gameObject()->componentCount(); ++i) {
            Component* c = changed->gameObject()->componentAt(i);
            if (Runtime::callsChildrenChanged(c) && !c->isDestroyed())
                Runtime::callChildrenChanged(c);
        }
    }
    rt->refreshObject(self);
}

}  // namespace engine
