#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

enum class Space { World, Self };

// Placement of a game object in its parent's space, and its place in the hierarchy:
// an ordered list of children. Every game object has exactly one, created with it;
// it cannot be removed. World values are computed from the parent chain on demand.
class Transform : public Component {
    ENGINE_COMPONENT(engine, Transform)

  public:
    Transform() = default;
    // Copies the local placement only; instantiate wires parent and children.
    Transform(const Transform& other);

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q) { localRotation_ = q; }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& degrees) {
        localRotation_ = Quaternion::euler(degrees);
    }

    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& degrees) { setRotation(Quaternion::euler(degrees)); }
    // Product of the local scales up the chain (exact without rotated, scaled parents).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 transformPoint(const Vector3& p) const;
    Vector3 inverseTransformPoint(const Vector3& p) const;
    // Rotation only.
    Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(const Vector3& d) const;
    // Rotation and scale.
    Vector3 transformVector(const Vector3& v) const;
    Vector3 inverseTransformVector(const Vector3& v) const;

    void translate(const Vector3& offset, Space relativeTo = Space::Self);
    void rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    // Turns forward towards a world point, keeping up as close to worldUp as possible.
    void lookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up);

    Transform* parent() const { return parent_; }
    // Moves the object under a new parent (nullptr: a root of its scene), appended
    // last. worldPositionStays keeps its world placement, else its local values. A
    // parent inside the object itself, or across the line between templates and scenes,
    // is refused with an error.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool isChildOf(const Transform* ancestor) const;  // true for itself

    int childCount() const { return static_cast<int>(children_.size()); }
    // nullptr (and an error) for an index out of range.
    Transform* getChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A child by name; "a/b" descends through children. Inactive children count.
    Transform* find(std::string_view path) const;

    // Index among the parent's children (or the scene's roots).
    int getSiblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();

  private:
    friend class GameObject;
    friend class Runtime;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
