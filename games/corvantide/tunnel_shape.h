#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/vector2.h"

namespace Corvantide {

// One outline of the tube: its points in its own frame (point 0 straight above the
// centre, the points running clockwise), and the same points turned, stretched and scaled
// so that the perimeter equals the tube's circumference. Edge points are distances along
// that perimeter.
class TunnelShape {
  public:
    using PointForParameter = std::function<engine::Vector2(float)>;

    // A sampled outline: point i = posForNormalisedEdgePoint(i / divisions).
    TunnelShape(std::string name, const PointForParameter& posForNormalisedEdgePoint,
                int divisions);
    // A regular polygon of numPoints sides of length `side`, centred, vertex 0 on top.
    TunnelShape(std::string name, int numPoints, float side);
    // An outline from given points; the circumference has no effect (every outline is
    // rescaled when it is recalculated).
    TunnelShape(std::string name, std::vector<engine::Vector2> unrotatedPoints,
                float circumference);

    // Turns the outline by rotation turns, stretches y by aspect and scales it so that its
    // perimeter equals circumference. The form without the last two reads them from the
    // tunnel manager (its outline stretch and its current tube's circumference).
    void RecalculateForRotation(float rotation, float aspect, float circumference);
    void RecalculateForRotation(float rotation, bool log = false);

    // The point at a perimeter distance from lane 0's centre: the walk starts at point 0
    // shifted by rotation times the circumference.
    engine::Vector2 PosForEdgePoint(float edgePoint, float rotation) const;
    // The two ends of lane k of width w.
    std::pair<engine::Vector2, engine::Vector2> EndPointsForSegment(int segmentIndex,
                                                                    float rotation,
                                                                    float segmentWidth) const;

    // The circumference of the last recalculation.
    float circumference() const { return circumference_; }

    std::string name;
    std::vector<engine::Vector2> unrotatedPoints;
    std::vector<engine::Vector2> rotatedPoints;
    std::vector<float> lengths;
    int divisions = 0;

  private:
    float circumference_ = 0.0f;
};

// The outline catalogue in its fixed order: circle, flower, eye, heart, triangle, square,
// pentagon, hexagon. polygonSide is the side length the polygons are built with.
std::vector<TunnelShape> buildShapeCatalogue(float polygonSide);

}  // namespace Corvantide
