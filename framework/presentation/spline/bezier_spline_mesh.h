#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"

class BezierSpline;
namespace engine {
class MeshRenderer;
}

// A flat ribbon of half-width `meshWidth` along a spline, sampled every `meshSegmentSize`
// of t, optionally over a part of the range only, with half-disc caps at its ends. It is
// drawn by the MeshRenderer on this object, in one vertex colour, with the flat unlit
// vertex-colour material. Rebuilt when its spline starts and by the two setters, never per
// frame; each rebuild replaces the mesh.
class BezierSplineMesh : public engine::Behaviour {
    ENGINE_COMPONENT(, BezierSplineMesh)

  public:
    float meshSegmentSize = 0.01f;
    float meshWidth = 0.5f;
    engine::Color meshColor = engine::Color(1, 1, 1, 1);
    bool roundEnds = true;
    int roundEndVertexCount = 30;
    bool renderPartialSpline = false;
    float partialSplineStart = 0.0f;
    float partialSplineEnd = 1.0f;
    bool roundPartialEnds = true;

    // Rebuilds from the given spline, or (none) from the one on this object or its nearest
    // parent. Logs an error and keeps the old mesh without a spline or with a bad range.
    void UpdateMesh(BezierSpline* spline);
    void SetMeshColor(const engine::Color& color);
    void SetPartialSplineValues(float start, float end);
    // True when not partial, or when 0 <= start <= end <= 1.
    bool PartialSplineValuesAreValid() const;

    BezierSpline* spline() const { return spline_.get(); }
    // The mesh last built; none before the first build.
    const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }

  private:
    void setUpRenderer();

    bool hasGottenComponents_ = false;
    engine::Ref<BezierSpline> spline_;
    engine::Ref<engine::MeshRenderer> meshRenderer_;
    std::shared_ptr<engine::Mesh> mesh_;
};
