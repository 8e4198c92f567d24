#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector2.h"
#include "engine/physics2d/physics_material2d.h"

namespace engine {

class Rigidbody2D;
namespace detail {
struct ColliderEntry2D;
class World2D;
}  // namespace detail

// One convex piece of a collider's geometry, in the collider object's own space (the
// offset applied, the object's scale not yet).
struct Shape2D {
    enum class Kind { Circle, Polygon, Edge };
    Kind kind = Kind::Circle;
    Vector2 center;               // circle
    float radius = 0.0f;          // circle
    std::vector<Vector2> points;  // polygon (convex, 3..8 points) or edge (2 points)
};

// Base of the 2D colliders. A collider belongs to the first Rigidbody2D on its object or
// its parents; without one it is static and follows its transform. It takes part in the
// world while enabled on an active object. Moving its transform moves it at the next
// physics step.
class Collider2D : public Behaviour {
  public:
    using ThisComponent = Collider2D;

    Collider2D() = default;
    Collider2D(const Collider2D& other);
    ~Collider2D() override;

    static std::string_view staticTypeName() { return "engine.Collider2D"; }
    std::string_view typeName() const override { return staticTypeName(); }

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void setOffset(const Vector2& offset);
    const PhysicsMaterial2D& sharedMaterial() const { return material_; }
    void setSharedMaterial(const PhysicsMaterial2D& material);
    float friction() const { return material_.friction; }
    float bounciness() const { return material_.bounciness; }
    // Used for the mass of bodies with useAutoMass (mass = density × area).
    float density() const { return density_; }
    void setDensity(float density);

    // The body the collider belongs to, or nullptr for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // Whether the world point lies inside the collider (false while it is not in the world).
    bool overlapPoint(const Vector2& point) const;

    // The collider's geometry; see Shape2D.
    virtual void describe(std::vector<Shape2D>& out) const = 0;

  protected:
    void onEnable() override;
    void onDisable() override;
    // Shape setters of the subclasses call this so the world rebuilds the shape.
    void shapeChanged();

  private:
    friend class detail::World2D;

    bool isTrigger_ = false;
    Vector2 offset_;
    PhysicsMaterial2D material_;
    float density_ = 1.0f;
    detail::ColliderEntry2D* entry_ = nullptr;
};

// A circle of `radius` around the offset; scaled by the larger of the object's |x| and |y| scale.
class CircleCollider2D : public Collider2D {
    ENGINE_COMPONENT(engine, CircleCollider2D)

  public:
    float radius() const { return radius_; }
    // Must be finite and above 0; other values are refused with a warning.
    void setRadius(float radius);
    void describe(std::vector<Shape2D>& out) const override;

  private:
    float radius_ = 0.5f;
};

// A box of `size` centred on the offset, turned with its object.
class BoxCollider2D : public Collider2D {
    ENGINE_COMPONENT(engine, BoxCollider2D)

  public:
    Vector2 size() const { return size_; }
    // Both sides finite and above 0; other values are refused with a warning.
    void setSize(const Vector2& size);
    void describe(std::vector<Shape2D>& out) const override;

  private:
    Vector2 size_ = Vector2(1.0f, 1.0f);
};

// A convex polygon of 3 to 8 points (the convex hull of the points is used).
class PolygonCollider2D : public Collider2D {
    ENGINE_COMPONENT(engine, PolygonCollider2D)

  public:
    const std::vector<Vector2>& points() const { return points_; }
    // 3 to 8 finite points; other lists are refused with a warning.
    void setPoints(std::vector<Vector2> points);
    void describe(std::vector<Shape2D>& out) const override;

  private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// A chain of line segments through the points (two-sided, no thickness).
class EdgeCollider2D : public Collider2D {
    ENGINE_COMPONENT(engine, EdgeCollider2D)

  public:
    const std::vector<Vector2>& points() const { return points_; }
    // At least 2 finite points; other lists are refused with a warning.
    void setPoints(std::vector<Vector2> points);
    void describe(std::vector<Shape2D>& out) const override;

  private:
    std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
