/*
 * Breaks shapes down into line segments and hands them to DebugDraw, whose enabled switch and
 * current colour they share. Flat shapes start as point tables around the origin, which the matrix
 * form of DrawOutline transforms and joins into a closed loop. Boxes, circles, dashes and capsules
 * compute their end points directly. DrawCircleArray builds on both, working out a matrix for each
 * place on a ring and passing it to the arrow or block outline.
 */
#include "framework/presentation/debug/debug_draw_extensions.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics3d/collider.h"
#include "engine/render/debug_draw.h"

using engine::DebugDraw;
using engine::Vector3;

// The points run round the outline in drawing order, beginning with the tip half a unit along +z.
// That makes +z the direction in which a rotated arrow points.
const std::vector<Vector3>& DebugDrawExtensions::ArrowPoints() {
    static const std::vector<Vector3> points = {
        {0, 0, 0.5f},        {0.5f, 0, 0},    {0.125f, 0, 0}, {0.125f, 0, -0.5f},
        {-0.125f, 0, -0.5f}, {-0.125f, 0, 0}, {-0.5f, 0, 0}};
    return points;
}

const std::vector<Vector3>& DebugDrawExtensions::BlockingPoints() {
    static const std::vector<Vector3> points = {{0.5f, 0, 0.5f},      {0.125f, 0, 0.125f},
                                                {0.125f, 0, -0.5f},   {-0.125f, 0, -0.5f},
                                                {-0.125f, 0, 0.125f}, {-0.5f, 0, 0.5f}};
    return points;
}

// The square stands in the x-y plane, unlike the other tables, which lie flat in x-z.
const std::vector<Vector3>& DebugDrawExtensions::SquarePoints() {
    static const std::vector<Vector3> points = {
        {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}};
    return points;
}

const std::vector<Vector3>& DebugDrawExtensions::TrianglePoints() {
    static const std::vector<Vector3> points = {{0, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}};
    return points;
}

void DebugDrawExtensions::DrawOutline(const std::vector<Vector3>& points,
                                      const engine::Matrix4x4& m) {
    if (!DebugDraw::enabled()) return;
    // The modulo joins the last point back to the first, so n points give n segments. An empty
    // list never enters the loop, so there is no modulo by zero.
    for (std::size_t i = 0; i < points.size(); ++i) {
        DebugDraw::drawLine(m.multiplyPoint3x4(points[i]),
                            m.multiplyPoint3x4(points[(i + 1) % points.size()]));
    }
}

void DebugDrawExtensions::DrawOutline(const std::vector<Vector3>& points, const Vector3& p,
                                      const engine::Quaternion& r, float s, bool prescale) {
    if (!DebugDraw::enabled()) return;
    // The matrix scale is kept above zero even when s is zero or negative; the prescaling below
    // still uses s as given.
    const float scale = std::fmax(s, std::numeric_limits<float>::epsilon());
    const engine::Matrix4x4 m = engine::Matrix4x4::TRS(p, r, Vector3(scale, scale, scale));
    if (!prescale) {
        DrawOutline(points, m);
        return;
    }
    // With s = 2 the arrow's tip goes from z 0.5 to 1 here and to 2 through the matrix. Without
    // prescaling a coordinate of 0.5 ends at 1.
    std::vector<Vector3> scaled;
    for (const Vector3& point : points) scaled.push_back(point * s);
    DrawOutline(scaled, m);
}

void DebugDrawExtensions::DrawTriangle(const Vector3& p, const engine::Quaternion& r, float s) {
    DrawOutline(TrianglePoints(), p, r, s, true);
}
void DebugDrawExtensions::DrawTriangle(const engine::Matrix4x4& m) {
    DrawOutline(TrianglePoints(), m);
}
void DebugDrawExtensions::DrawArrow(const Vector3& p, const engine::Quaternion& r, float s) {
    DrawOutline(ArrowPoints(), p, r, s, true);
}
void DebugDrawExtensions::DrawArrow(const engine::Matrix4x4& m) {
    DrawOutline(ArrowPoints(), m);
}
void DebugDrawExtensions::DrawSquare(const Vector3& p, const engine::Quaternion& r, float s) {
    DrawOutline(SquarePoints(), p, r, s, false);
}
void DebugDrawExtensions::DrawBlock(const Vector3& p, const engine::Quaternion& r, float s) {
    DrawOutline(BlockingPoints(), p, r, s, false);
}
void DebugDrawExtensions::DrawBlock(const engine::Matrix4x4& m) {
    DrawOutline(BlockingPoints(), m);
}

void DebugDrawExtensions::DrawBounds(const Vector3& c, const Vector3& e) {
    if (!DebugDraw::enabled()) return;
    // The bits of i choose the signs: 1 for x, 2 for y and 4 for z. Corner 5 is therefore (+x, -y,
    // +z).
    auto corner = [&](int i) {
        return c + Vector3(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z);
    };
    for (int i = 0; i < 8; ++i) {
        for (int bit : {1, 2, 4}) {
            // An edge links two corners that differ in one bit. Drawing it just from the corner
            // where that bit is clear avoids doubles: 8 * 3 / 2 = 12 edges.
            if (!(i & bit)) DebugDraw::drawLine(corner(i), corner(i | bit));
        }
    }
}

// Each arm reaches s to both sides of v, so a line is 2 * s long.
void DebugDrawExtensions::DrawCross(const Vector3& v, float s) {
    for (const Vector3& a : {Vector3::forward, Vector3::up, Vector3::right}) {
        DebugDraw::drawLine(v + a * s, v - a * s);
    }
}

void DebugDrawExtensions::DrawCross(const engine::Transform& t, float s) {
    const Vector3 v = t.position();
    for (const Vector3& a : {t.forward(), t.up(), t.right()})
        DebugDraw::drawLine(v + a * s, v - a * s);
}

void DebugDrawExtensions::DrawCross(const std::vector<Vector3>& points, float s) {
    for (const Vector3& v : points) DrawCross(v, s);
}

void DebugDrawExtensions::DrawDashedLine(const Vector3& p1, const Vector3& p2, float length,
                                         float gapLength) {
    if (!DebugDraw::enabled()) return;
    const float d = Vector3::distance(p1, p2);
    // A dash longer than the whole distance becomes one solid line, which also covers equal end
    // points when length is positive.
    if (length > d) {
        DebugDraw::drawLine(p1, p2);
        return;
    }
    // A dash length not above 0 would never advance.
    if (!(length > 0.0f)) return;
    // Dashes are shortened so that a whole number of them would fill the distance: 10 units with
    // length 4 give n = 3 and dashes of 3.33.
    const float n = std::ceil(d / length);
    const float dash = d / n;
    const Vector3 u = (p2 - p1).normalized();
    // A gap of 0 means a gap as long as the requested dash, not a solid line.
    const float gap = gapLength == 0.0f ? length : gapLength;
    // A negative gap could cancel the dash, and the loop below would then never end.
    if (!(dash + gap > 0.0f)) return;
    // A dash that would overrun p2 is left out. For distance 10, length 1 and gap 1, dashes start
    // at 0, 2, 4, 6 and 8.
    for (float t = 0.0f; t <= d - dash; t += dash + gap) {
        DebugDraw::drawLine(p1 + u * t, p1 + u * (t + dash));
    }
}

void DebugDrawExtensions::DrawWireCircle(const Vector3& pos, float r) {
    if (!DebugDraw::enabled()) return;
    Vector3 previous;
    bool first = true;
    // The step is an eighth of the bound. The float sum of eight steps ends just below it, so a
    // ninth point is computed and closes the ring with the eighth segment. Take care when changing
    // the step, the type or the comparison.
    for (float a = 0.0f; a < 6.2831855f; a += 0.7853982f) {
        const Vector3 point = pos + Vector3(r * std::cos(a), r * std::sin(a), 0);
        // With radius 0 the previous point always has the centre's x, so nothing is drawn.
        if (!first && previous.x - pos.x != 0.0f) DebugDraw::drawLine(previous, point);
        previous = point;
        first = false;
    }
}

void DebugDrawExtensions::DrawWireCircleXZ(const Vector3& pos, float r) {
    if (!DebugDraw::enabled()) return;
    Vector3 previous;
    bool first = true;
    // Here 24 steps make the turn, and the inclusive bound lets the closing point in.
    for (float a = 0.0f; a <= 6.2831855f; a += 0.2617994f) {
        const Vector3 point = pos + Vector3(r * std::cos(a), 0, r * std::sin(a));
        if (!first && previous.x - pos.x != 0.0f) DebugDraw::drawLine(previous, point);
        previous = point;
        first = false;
    }
}

void DebugDrawExtensions::DrawPlane(const Vector3& pos, const Vector3& normal, float scale) {
    // The plane is shown by its normal alone: a unit normal and scale 10 give a ray one unit long.
    DebugDraw::drawRay(pos, normal * (scale * 0.1f));
}

void DebugDrawExtensions::DrawAxis(const engine::Transform& t, float scale) {
    if (!DebugDraw::enabled()) return;
    const Vector3 p = t.position();
    // The colour is shared state, so it has to be set before the ray it belongs to. When drawing
    // is off, the early return leaves it untouched.
    DebugDraw::setColor(engine::Color(0, 0, 1, 1));
    DebugDraw::drawRay(p, t.forward() * scale);
    DebugDraw::setColor(engine::Color(0, 1, 0, 1));
    DebugDraw::drawRay(p, t.up() * scale);
    DebugDraw::setColor(engine::Color(1, 0, 0, 1));
    DebugDraw::drawRay(p, t.right() * scale);
}

void DebugDrawExtensions::DrawLineArray(const std::vector<Vector3>& points) {
    // The line stays open: n points give n - 1 segments, and an empty or single-point list gives
    // none.
    for (std::size_t i = 1; i < points.size(); ++i) DebugDraw::drawLine(points[i - 1], points[i]);
}

void DebugDrawExtensions::DrawWireCapsule(const Vector3& apos, float aradius, const Vector3& bpos,
                                          float bradius) {
    if (!DebugDraw::enabled()) return;
    DebugDraw::drawWireSphere(apos, aradius);
    DebugDraw::drawWireSphere(bpos, bradius);
    const Vector3 u = (bpos - apos).normalized();
    const Vector3 c1 = Vector3::cross(apos, u).normalized();
    const Vector3 c2 = Vector3::cross(u, c1).normalized();
    // Both directions get a line on either side, four in all, which slant when the radii differ.
    for (const Vector3& c : {c1, c2}) {
        DebugDraw::drawLine(apos + c * aradius, bpos + c * bradius);
        DebugDraw::drawLine(apos - c * aradius, bpos - c * bradius);
    }
}

void DebugDrawExtensions::DrawCircleArray(const engine::Transform& t, float drawscale, int dir,
                                          int count, bool arrow) {
    if (!DebugDraw::enabled() || count < 1) return;
    const auto* collider = t.gameObject()->getComponent<engine::Collider>();
    if (collider == nullptr) return;
    const Vector3 centre = collider->bounds().center;
    const float step = 6.2831855f / static_cast<float>(count);
    const Vector3 scale(drawscale, drawscale, drawscale);
    // The bound is inclusive, so rounding decides whether a last step lands on the full turn and
    // draws the first shape again. Callers can't rely on exactly count shapes.
    for (float a = 0.0f; a <= 6.2831855f; a += step) {
        const Vector3 extents = collider->bounds().extents;
        // A unit-circle point is stretched by the extents, turned with t and moved to the centre.
        // Angle 0 lies on t's +z and a quarter turn on its +x. Extents (2, 1, 1) around (10, 0, 0)
        // without rotation give (10, 0, 1) and (12, 0, 0).
        const Vector3 q = engine::Matrix4x4::TRS(centre, t.rotation(), extents)
                              .multiplyPoint3x4(Vector3(std::sin(a), 0.0f, std::cos(a)));
        engine::Matrix4x4 m;
        switch (dir) {
            case 0:
                m = engine::Matrix4x4::TRS(q, engine::Quaternion::lookRotation(q - centre, t.up()),
                                           scale);
                break;
            case 1:
                m = engine::Matrix4x4::TRS(q, engine::Quaternion::lookRotation(centre - q, t.up()),
                                           scale);
                break;
            case 2:
                // The cross product is perpendicular to the line to the centre and points towards
                // growing angles: at +z it gives +x.
                m = engine::Matrix4x4::TRS(q,
                                           engine::Quaternion::lookRotation(
                                               Vector3::cross(centre - q, t.up()), Vector3::up),
                                           scale);
                break;
            default:
                // The ring position and drawscale play no part here, so all shapes coincide.
                m = t.localToWorldMatrix();
                break;
        }
        if (arrow) {
            DrawArrow(m);
        } else {
            DrawBlock(m);
        }
    }
}
