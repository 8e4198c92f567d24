/*
 * Builds closed outlines as loops of points and turns a distance along the perimeter into a
 * position. A constructor fills the unrotated points once; recalculation then derives the rotated
 * points, the edge lengths and the stored circumference from them. Position lookups walk those
 * derived values, and lane ends are two such lookups. The lengths are zeros until the first
 * recalculation, so that has to come before any lookup.
 */
#include "games/corvantide/tunnel_shape.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "framework/core/log/zdebug.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Mathf;
using engine::Vector2;

namespace Corvantide {

namespace {
constexpr float kTwoPi = 6.2831855f;
}

// The parameter stops short of 1 (0.99 for 100 divisions), so the start point is not stored twice;
// the closing edge runs from the last point back to point 0. A negative count gives an empty
// outline.
TunnelShape::TunnelShape(std::string name_, const PointForParameter& posForNormalisedEdgePoint,
                         int divisions_)
    : name(std::move(name_)), divisions(std::max(divisions_, 0)) {
    unrotatedPoints.reserve(divisions);
    for (int i = 0; i < divisions; ++i) {
        unrotatedPoints.push_back(
            posForNormalisedEdgePoint(static_cast<float>(i) / static_cast<float>(divisions)));
    }
    rotatedPoints = unrotatedPoints;
    lengths.assign(unrotatedPoints.size(), 0.0f);
}

// Walks the sides from the origin, turning clockwise by 360/n at each corner, then moves the mean
// to the origin. The first heading is half a turn step below horizontal, which puts vertex 0 on
// top. For 4 points and side 1 the headings are -45, -135, -225 and -315 degrees, the mean is (0,
// -0.707) and vertex 0 ends at (0, 0.707).
TunnelShape::TunnelShape(std::string name_, int numPoints, float side)
    : name(std::move(name_)), divisions(numPoints) {
    if (numPoints < 3) {
        ZDebug::LogError(fmt::format("TunnelShape '{}': a polygon needs 3 points or more, got {}",
                                     name, numPoints));
        // The outline stays empty: recalculation then returns early and lookups give the zero
        // vector.
        divisions = 0;
        return;
    }
    const float n = static_cast<float>(numPoints);
    Vector2 current(0.0f, 0.0f);
    float heading = -180.0f / n;
    for (int i = 0; i < numPoints; ++i) {
        unrotatedPoints.push_back(current);
        const float rad = heading * Mathf::Deg2Rad;
        current = current + Vector2(std::cos(rad), std::sin(rad)) * side;
        heading -= 360.0f / n;
    }
    Vector2 mean;
    for (const Vector2& p : unrotatedPoints) mean = mean + p;
    mean = mean / n;
    for (Vector2& p : unrotatedPoints) p = p - mean;
    rotatedPoints = unrotatedPoints;
    lengths.assign(unrotatedPoints.size(), 0.0f);
}

TunnelShape::TunnelShape(std::string name_, std::vector<Vector2> points, float /*circumference*/)
    : name(std::move(name_)), unrotatedPoints(std::move(points)) {
    divisions = static_cast<int>(unrotatedPoints.size());
    rotatedPoints = unrotatedPoints;
    lengths.assign(unrotatedPoints.size(), 0.0f);
}

// Each call starts again from the unrotated points, so repeated calls do not accumulate turn,
// stretch or rounding.
void TunnelShape::RecalculateForRotation(float rotation, float aspect, float circumference) {
    const std::size_t n = unrotatedPoints.size();
    circumference_ = circumference;
    if (n == 0) return;
    const float theta = rotation * kTwoPi;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    rotatedPoints.resize(n);
    lengths.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2& p = unrotatedPoints[i];
        // The stretch follows the turn, so it acts along the fixed vertical axis and not along an
        // axis of the outline. With a quarter turn and aspect 1.2, (1, 0) becomes (0, 1.2).
        rotatedPoints[i] = Vector2(c * p.x - s * p.y, (s * p.x + c * p.y) * aspect);
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // Edge i runs from point i to the next one; the modulo closes the loop at the last point.
        lengths[i] = (rotatedPoints[i] - rotatedPoints[(i + 1) % n]).magnitude();
        sum += lengths[i];
    }
    // The negated test also catches a NaN sum, which a plain "sum <= 0" would let through.
    if (!(sum > 0.0f)) {
        ZDebug::LogError(fmt::format("TunnelShape '{}': the outline has no perimeter", name));
        return;
    }
    // One factor for points and lengths keeps them consistent without measuring again. Four edges
    // of length 1 and a circumference of 10 give a factor of 2.5.
    const float k = circumference / sum;
    for (std::size_t i = 0; i < n; ++i) {
        lengths[i] *= k;
        rotatedPoints[i] = rotatedPoints[i] * k;
    }
}

// Without a manager or a current tube the circumference stays 0, and the scaling then draws all
// points together at the origin.
void TunnelShape::RecalculateForRotation(float rotation, bool /*log*/) {
    float aspect = 1.0f;
    float circumference = 0.0f;
    if (TunnelController* controller = TunnelController::instance()) {
        aspect = controller->polygonAspect;
        if (Tunnel* tube = controller->currTunnel.get()) circumference = tube->circumference();
    }
    RecalculateForRotation(rotation, aspect, circumference);
}

// Recalculation turns the outline counterclockwise while the catalogue's points run clockwise, so
// passing the same rotation here brings lane 0 on an unstretched circle back to the top. With four
// edges of length 2, edge point 5 and rotation 0, the remainder goes 5, 3, 1 and the result lies
// halfway along edge 2.
Vector2 TunnelShape::PosForEdgePoint(float edgePoint, float rotation) const {
    const std::size_t n = rotatedPoints.size();
    if (n == 0 || lengths.size() != n) return Vector2();
    const float repeatLength = circumference_;
    // Wrapping lets negative edge points count back from the start: -1 on a perimeter of 8 becomes
    // 7.
    const float initial = Mathf::repeat(repeatLength * rotation + edgePoint, repeatLength);
    float r = initial;
    std::size_t i = 0;
    while (r > lengths[i]) {
        if (i + 1 == n) {
            // Rounding left the remainder beyond the last edge: the walk ends where the
            // last edge ends, back at point 0.
            ZDebug::LogError(fmt::format("lengths.Length: {0}, edgePoint: {1}, index: {2}, ", n,
                                         r - lengths[i], n) +
                             fmt::format("initial repeated edge point: {0}, ", initial) +
                             fmt::format("repeat length: {0}", repeatLength));
            for (std::size_t j = 0; j < std::min<std::size_t>(5, n); ++j) {
                ZDebug::Log(fmt::format("length #{}: {}", j, lengths[j]));
            }
            return rotatedPoints[0];
        }
        r -= lengths[i];
        ++i;
    }
    // A zero-length edge, from two equal neighbouring points, is reached only with nothing left to
    // walk, so its start point is the answer and 0/0 is avoided.
    const float t = lengths[i] > 0.0f ? r / lengths[i] : 0.0f;
    return Vector2::lerpUnclamped(rotatedPoints[i], rotatedPoints[(i + 1) % n], t);
}

// Lane k is centred at k * w, so lane 0 spans both sides of the start. Neighbouring lanes compute
// the same shared boundary: for w = 2, lane 0 ends at 1 and lane 1 begins there.
std::pair<Vector2, Vector2> TunnelShape::EndPointsForSegment(int k, float rotation, float w) const {
    const float kf = static_cast<float>(k);
    return {PosForEdgePoint((kf - 0.5f) * w, rotation), PosForEdgePoint((kf + 0.5f) * w, rotation)};
}

// Only proportions matter in these formulas, since recalculation rescales every outline to the
// tube's circumference.
std::vector<TunnelShape> buildShapeCatalogue(float polygonSide) {
    std::vector<TunnelShape> shapes;
    shapes.reserve(8);
    shapes.emplace_back(
        "circle",
        [](float e) {
            const float t = kTwoPi * e;
            return Vector2(std::sin(t), std::cos(t));
        },
        100);
    shapes.emplace_back(
        "flower",
        [](float e) {
            const float t = kTwoPi * e;
            // The radius swings between 0.5 and 1 four times a turn, giving four petals.
            return Vector2(std::sin(t), std::cos(t)) * (0.75f + 0.25f * std::sin(4.0f * t));
        },
        100);
    shapes.emplace_back(
        "eye",
        [](float e) {
            const float c = 0.49999997f;  // the largest float below one half
            // Two 120-degree arcs of unit circles meet at the top and bottom corners. The first
            // runs from 30 to 150 degrees, from about (0, 0.866) down the right side to (0,
            // -0.866); the second runs from 210 to 330 degrees and returns up the left.
            if (e < 0.5f) {
                const float theta = kTwoPi * (2.0f * e / 3.0f + 1.0f / 12.0f);
                return Vector2(-c + std::sin(theta), std::cos(theta));
            }
            const float theta = kTwoPi * (2.0f * e / 3.0f + 1.0f / 12.0f + 1.0f / 6.0f);
            return Vector2(c + std::sin(theta), std::cos(theta));
        },
        100);
    shapes.emplace_back(
        "heart",
        [](float e) {
            const float t = kTwoPi * e;
            const float s = std::sin(t);
            // The parameter 0 gives the notch at (0, 5) and one half gives the lower tip at (0,
            // -17).
            return Vector2(16.0f * s * s * s, 13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) -
                                                  2.0f * std::cos(3.0f * t) - std::cos(4.0f * t));
        },
        100);
    shapes.emplace_back("triangle", 3, polygonSide);
    shapes.emplace_back("square", 4, polygonSide);
    shapes.emplace_back("pentagon", 5, polygonSide);
    shapes.emplace_back("hexagon", 6, polygonSide);
    return shapes;
}

}  // namespace Corvantide
