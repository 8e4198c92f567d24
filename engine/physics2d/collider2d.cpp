/*
 * Keeps the settings of the 2D colliders and passes changes on to the physics world. Enabling and
 * disabling add and remove the collider, and entry_ is non-null only while the world holds it.
 * Setters check their input first and keep the old value if it is bad. Trigger and material
 * changes then go straight to the live fixtures, while changes to geometry or density mark the
 * entry for a rebuild, for which describe() supplies the shapes.
 */
#include "engine/physics2d/collider2d.h"

#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/world2d.h"

namespace engine {

namespace {
bool finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Both limits are inclusive: with 3 and 8, a list of 2 fails and one of 8 passes.
bool validPoints(const std::vector<Vector2>& pts, std::size_t lo, std::size_t hi) {
    if (pts.size() < lo || pts.size() > hi) return false;
    for (const Vector2& p : pts) {
        if (!finite(p)) return false;
    }
    return true;
}
}  // namespace

// entry_ is left out on purpose: the copy starts outside the world and gets its own entry when
// enabled. Sharing one would let either collider's destruction remove the other's.
Collider2D::Collider2D(const Collider2D& other)
    : Behaviour(other),
      isTrigger_(other.isTrigger_),
      offset_(other.offset_),
      material_(other.material_),
      density_(other.density_) {}

Collider2D::~Collider2D() {
    if (entry_ != nullptr) detail::World2D::instance().removeCollider(this);
}

void Collider2D::onEnable() {
    detail::World2D::instance().addCollider(this);
}
void Collider2D::onDisable() {
    detail::World2D::instance().removeCollider(this);
}

// Only sets a flag, so several changes in a row are covered by one mark. Outside the world there
// is nothing to mark; the stored values are enough.
void Collider2D::shapeChanged() {
    if (entry_ != nullptr) entry_->shapeDirty = true;
}

void Collider2D::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (entry_ != nullptr) {
        for (b2Fixture* f : entry_->fixtures) f->SetSensor(trigger);
    }
}

void Collider2D::setOffset(const Vector2& offset) {
    if (!finite(offset)) {
        Console::warning("[Physics2D] Collider offset must be finite; kept", this);
        return;
    }
    offset_ = offset;
    shapeChanged();
}

void Collider2D::setSharedMaterial(const PhysicsMaterial2D& material) {
    // The finite test is needed besides the sign test, because NaN < 0 is false and would slip
    // through.
    if (!std::isfinite(material.friction) || !std::isfinite(material.bounciness) ||
        material.friction < 0.0f || material.bounciness < 0.0f) {
        Console::warning("[Physics2D] Material values must be finite and 0 or more; kept", this);
        return;
    }
    // Stored by value, so later edits to the caller's material have no effect until it is set
    // again.
    material_ = material;
    if (entry_ != nullptr) {
        for (b2Fixture* f : entry_->fixtures) {
            f->SetFriction(material.friction);
            f->SetRestitution(material.bounciness);
        }
    }
}

void Collider2D::setDensity(float density) {
    if (!std::isfinite(density) || density < 0.0f) {
        Console::warning("[Physics2D] Density must be finite and 0 or more; kept", this);
        return;
    }
    density_ = density;
    shapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // In the world, the body recorded in the entry is the answer, even if the hierarchy has
    // changed since. Outside it, the search starts at the collider's own object and the nearest
    // body upwards wins.
    if (entry_ != nullptr)
        return static_cast<Rigidbody2D*>(Object::resolve(entry_->rigidbodyHandle));
    for (Transform* t = transform(); t != nullptr; t = t->parent()) {
        if (Rigidbody2D* rb = t->gameObject()->getComponent<Rigidbody2D>()) return rb;
    }
    return nullptr;
}

bool Collider2D::overlapPoint(const Vector2& point) const {
    if (entry_ == nullptr) return false;
    for (b2Fixture* f : entry_->fixtures) {
        if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
    }
    return false;
}

void CircleCollider2D::setRadius(float radius) {
    if (!std::isfinite(radius) || !(radius > 0.0f)) {
        Console::warning("[Physics2D] Circle radius must be finite and above 0; kept", this);
        return;
    }
    radius_ = radius;
    shapeChanged();
}

void CircleCollider2D::describe(std::vector<Shape2D>& out) const {
    Shape2D s;
    s.kind = Shape2D::Kind::Circle;
    s.center = offset();
    s.radius = radius_;
    out.push_back(std::move(s));
}

void BoxCollider2D::setSize(const Vector2& size) {
    if (!finite(size) || !(size.x > 0.0f) || !(size.y > 0.0f)) {
        Console::warning("[Physics2D] Box size must be finite and above 0; kept", this);
        return;
    }
    size_ = size;
    shapeChanged();
}

void BoxCollider2D::describe(std::vector<Shape2D>& out) const {
    const Vector2 o = offset();
    const float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
    Shape2D s;
    s.kind = Shape2D::Kind::Polygon;
    // Counter-clockwise from the lower left. Offset (1, 0) and size (2, 4) give (0, -2), (2, -2),
    // (2, 2) and (0, 2).
    s.points = {
        {o.x - hx, o.y - hy}, {o.x + hx, o.y - hy}, {o.x + hx, o.y + hy}, {o.x - hx, o.y + hy}};
    out.push_back(std::move(s));
}

void PolygonCollider2D::setPoints(std::vector<Vector2> points) {
    if (!validPoints(points, 3, 8)) {
        Console::warning("[Physics2D] A polygon needs 3 to 8 finite points; kept", this);
        return;
    }
    points_ = std::move(points);
    shapeChanged();
}

void PolygonCollider2D::describe(std::vector<Shape2D>& out) const {
    Shape2D s;
    s.kind = Shape2D::Kind::Polygon;
    // The offset is added here and not in setPoints, so points() returns what was set and a new
    // offset never adds to an old one.
    for (const Vector2& p : points_) s.points.push_back(p + offset());
    out.push_back(std::move(s));
}

void EdgeCollider2D::setPoints(std::vector<Vector2> points) {
    // The upper limit is 1,048,576 points.
    if (!validPoints(points, 2, 1u << 20)) {
        Console::warning("[Physics2D] An edge needs at least 2 finite points; kept", this);
        return;
    }
    points_ = std::move(points);
    shapeChanged();
}

void EdgeCollider2D::describe(std::vector<Shape2D>& out) const {
    Shape2D s;
    s.kind = Shape2D::Kind::Edge;
    // The whole chain goes out as one shape with its points in order, so 4 points describe 3
    // segments.
    for (const Vector2& p : points_) s.points.push_back(p + offset());
    out.push_back(std::move(s));
}

}  // namespace engine
