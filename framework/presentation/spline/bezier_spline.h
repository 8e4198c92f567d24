#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"

class BezierSplineMesh;

enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };

// A path of cubic Bezier segments in the local space of its object: 3n + 1 points for n
// segments, the points at 0, 3, 6 ... joining them, the two between each pair the handles.
// One mode per joining point keeps its two handles aligned or mirrored. Answers world
// positions, velocities and directions for t from 0 to 1 along the whole chain. On start
// it rebuilds the ribbons listed in `meshes`.
class BezierSpline : public engine::Behaviour {
    ENGINE_COMPONENT(, BezierSpline)

  public:
    std::vector<engine::Vector3> points;
    std::vector<BezierControlPointMode> modes;
    std::vector<engine::Ref<BezierSplineMesh>> meshes;

    BezierSpline() { Reset(); }

    bool Loop() const { return loop_; }
    // Setting it closes the chain: the last point moves onto the first, and both ends share
    // the first mode.
    void setLoop(bool value);
    int ControlPointCount() const { return static_cast<int>(points.size()); }
    // The number of segments.
    int PointCount() const { return (ControlPointCount() - 1) / 3; }

    engine::Vector3 GetPoint(float t) const;
    engine::Vector3 GetVelocity(float t) const;
    engine::Vector3 GetDirection(float t) const;
    // The length sampled every calculationGranularity of t; each world sample is scaled by
    // the object's world scale once more (so a unit scale gives the plain world length).
    // 0 for a granularity above 1 or not above 0.
    float GetWorldSpaceLength(float calculationGranularity) const;

    const engine::Vector3& GetControlPoint(int index) const { return points[index]; }
    // Moves a point; a joining point carries its handles along. Then enforces the mode.
    void SetControlPoint(int index, const engine::Vector3& point);
    BezierControlPointMode GetControlPointMode(int index) const { return modes[(index + 1) / 3]; }
    void SetControlPointMode(int index, BezierControlPointMode mode);

    // Appends a segment of three points one unit apart along x after the last point.
    void AddPoint();
    // Removes a joining point with its handles; a handle index is refused with an error.
    void DeletePoint(int index);
    // One straight segment from (1, 0, 0) to (4, 0, 0), both modes free.
    void Reset();

    void start() override;

  private:
    // The segment's first point index and the local t for a chain t.
    int segmentFor(float& t) const;
    void EnforceMode(int index);

    bool loop_ = false;
};
