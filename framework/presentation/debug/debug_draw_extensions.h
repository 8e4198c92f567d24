#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// Outlines drawn as debug lines (engine/render/debug_draw.h) in the current debug colour;
// free while debug drawing is off.
class DebugDrawExtensions {
  public:
    // A camera a caller may keep here; no drawing reads it (the lines show in every view).
    static inline engine::Ref<engine::Camera> DebugCamera;
    // Whether the drawing is for a debug camera only: never, since every view shows it.
    static bool IsDebugCamera() { return false; }

    static const std::vector<engine::Vector3>& ArrowPoints();
    static const std::vector<engine::Vector3>& BlockingPoints();
    static const std::vector<engine::Vector3>& SquarePoints();
    static const std::vector<engine::Vector3>& TrianglePoints();

    // In the (p, r, s) forms every point is scaled by s before the transform of
    // translation p, rotation r and scale s, so the triangle and the arrow grow with s².
    static void DrawTriangle(const engine::Vector3& p, const engine::Quaternion& r, float s);
    static void DrawTriangle(const engine::Matrix4x4& m);
    static void DrawArrow(const engine::Vector3& p, const engine::Quaternion& r, float s);
    static void DrawArrow(const engine::Matrix4x4& m);
    static void DrawSquare(const engine::Vector3& p, const engine::Quaternion& r, float s);
    static void DrawBlock(const engine::Vector3& p, const engine::Quaternion& r, float s);
    static void DrawBlock(const engine::Matrix4x4& m);
    // The twelve edges of the box with corners centre ± extents.
    static void DrawBounds(const engine::Vector3& centre, const engine::Vector3& extents);
    static void DrawCross(const engine::Vector3& v, float s);
    static void DrawCross(const engine::Transform& t, float s);
    static void DrawCross(const std::vector<engine::Vector3>& points, float s);
    static void DrawDashedLine(const engine::Vector3& p1, const engine::Vector3& p2, float length,
                               float gapLength);
    static void DrawWireCircle(const engine::Vector3& pos, float r);
    static void DrawWireCircleXZ(const engine::Vector3& pos, float r);
    static void DrawPlane(const engine::Vector3& pos, const engine::Vector3& normal, float scale);
    // Forward in blue, up in green, right in red; the colour is left red.
    static void DrawAxis(const engine::Transform& t, float scale);
    static void DrawLineArray(const std::vector<engine::Vector3>& points);
    static void DrawWireCapsule(const engine::Vector3& apos, float aradius,
                                const engine::Vector3& bpos, float bradius);
    // A ring of count arrows (or barriers) of size drawscale around the collider on t's
    // object, on the ellipse of its bounds in t's x-z plane, pointing out (dir 0), in
    // (dir 1) or along the ring (dir 2); any other dir draws each shape with t's own
    // placement. Nothing without a collider or with count below 1.
    static void DrawCircleArray(const engine::Transform& t, float drawscale, int dir, int count,
                                bool arrow);

  private:
    static void DrawOutline(const std::vector<engine::Vector3>& points, const engine::Matrix4x4& m);
    static void DrawOutline(const std::vector<engine::Vector3>& points, const engine::Vector3& p,
                            const engine::Quaternion& r, float s, bool prescale);
};
