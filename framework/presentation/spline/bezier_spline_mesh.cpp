/*
 * Turns a spline into a flat triangle mesh and hands it to the MeshRenderer on the same object.
 * UpdateMesh does the whole job in order: it finds the spline, checks the settings, samples vertex
 * pairs along the range, joins them into a strip, adds the round caps and only then replaces the
 * mesh. A failed check returns before that last step, so the previous mesh stays in use. The
 * setters store their value and run the same rebuild with the spline remembered from the last one.
 */
#include "framework/presentation/spline/bezier_spline_mesh.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/spline/bezier_spline.h"

using engine::Vector3;

namespace {

// The flat, unlit, vertex-coloured opaque material every ribbon shares.
const std::shared_ptr<engine::Material>& ribbonMaterial() {
    // Created on first use and then kept, so all ribbons refer to one material object.
    static const std::shared_ptr<engine::Material> material =
        engine::Material::create("Unlit/VertexColor");
    return material;
}

// The tolerance is relative to the larger value: against 1, a value down to about 0.999999 still
// counts as equal.
bool nearlyEqual(float a, float b) {
    return std::fabs(a - b) <= 0.000001f * std::fmax(std::fabs(a), std::fabs(b));
}

}  // namespace

// Runs its body once. A MeshRenderer already on the object is reused, but its material is replaced
// by the shared one.
void BezierSplineMesh::setUpRenderer() {
    if (hasGottenComponents_) return;
    engine::MeshRenderer* renderer = getComponent<engine::MeshRenderer>();
    if (!renderer) renderer = gameObject()->addComponent<engine::MeshRenderer>();
    renderer->setSharedMaterial(ribbonMaterial());
    meshRenderer_ = renderer;
    hasGottenComponents_ = true;
}

// Equal start and end are allowed and give a single vertex pair. A NaN fails the comparisons and
// so counts as invalid.
bool BezierSplineMesh::PartialSplineValuesAreValid() const {
    if (!renderPartialSpline) return true;
    return partialSplineStart >= 0.0f && partialSplineStart <= partialSplineEnd &&
           partialSplineEnd <= 1.0f;
}

void BezierSplineMesh::UpdateMesh(BezierSpline* spline) {
    setUpRenderer();
    if (!spline) spline = getComponentInParent<BezierSpline>();
    if (!spline) {
        ZDebug::LogError("[BezierSplineMesh] Could not find an associated BezierSpline");
        return;
    }
    // Remembered before the range is checked, so a later setter call can rebuild with the same
    // spline even if this build is refused.
    spline_ = spline;

    const Vector3 origin = spline->transform()->position();
    const Vector3 scale = spline->transform()->lossyScale();
    // Mesh space: offset from the spline object, divided by its world scale.
    const auto local = [&scale](const Vector3& offset) {
        return Vector3(offset.x / scale.x, offset.y / scale.y, offset.z / scale.z);
    };

    float start = 0.0f;
    float end = 1.0f;
    if (renderPartialSpline) {
        start = partialSplineStart;
        end = partialSplineEnd;
        if (!PartialSplineValuesAreValid()) {
            ZDebug::LogError(
                "[BezierSplineMesh] The partial spline values are configured incorrectly. Both "
                "values need to be within the 0-1 range and the start value needs to be lower "
                "than the end value.");
            return;
        }
    }

    std::vector<Vector3> vertices;
    const auto addPair = [&](float t) {
        const Vector3 p = spline->GetPoint(t);
        const Vector3 w = spline->GetVelocity(t).normalized() * meshWidth;
        // The direction turned by 90 degrees in the xy plane. Along +x with width 0.5 it is (0,
        // 0.5, 0), so the first vertex of a pair lies above the path and the second below.
        const Vector3 side(-w.y, w.x, w.z);
        vertices.push_back(local(p + side - origin));
        vertices.push_back(local(p - side - origin));
    };
    // A step of 0 or less would never bring t up to the end of the range.
    if (!(meshSegmentSize > 0.0f)) {
        ZDebug::LogError("[BezierSplineMesh] The mesh segment size must be above 0.");
        return;
    }
    for (float t = start; t < end; t += meshSegmentSize) {
        addPair(t);
        // Where the velocity vanishes the step is unbounded: sampling ends there.
        if (spline->GetVelocity(t).normalized() == Vector3::zero) break;
    }
    // The end is added apart from the loop, so the ribbon reaches it exactly whatever the step
    // size. With start equal to end, this is the only pair.
    addPair(end);

    std::vector<std::uint32_t> triangles;
    // Two triangles join each pair to the next; vertices 0 to 3 give (0, 2, 1) and (1, 2, 3). The
    // bound adds to i instead of subtracting from the unsigned size, and a single pair gives no
    // triangle.
    for (std::uint32_t i = 0; i + 3 < vertices.size(); i += 2) {
        triangles.insert(triangles.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }

    // Adds a centre and a half circle of n points as a triangle fan. The angle is signed by d.y
    // because only the size of the turn is measured. For a path along +x, the end cap runs from
    // the top through +x to the bottom, and the extra 180 degrees turn the start cap to face
    // backwards.
    const auto addCap = [&](float t, bool atStart) {
        const Vector3 d = spline->GetVelocity(t).normalized();
        float a = Vector3::angle(Vector3(1, 0, 0), d);
        if (d.y < 0.0f) a = -a;
        const Vector3 c = spline->GetPoint(t) - origin;
        const float r = atStart ? a + 180.0f : a;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back(local(c));
        const int n = roundEndVertexCount;
        for (int k = 0; k < n; ++k) {
            const float theta = (180.0f / static_cast<float>(n - 1) * static_cast<float>(k) - r) *
                                engine::Mathf::Deg2Rad;
            vertices.push_back(
                local(c + Vector3(std::sin(theta), std::cos(theta), 0.0f) * meshWidth));
        }
        // With 30 arc points this makes 29 triangles, all sharing the centre at `base`.
        for (std::uint32_t j = base; j + 2 < vertices.size(); ++j) {
            triangles.insert(triangles.end(), {base, j + 1, j + 2});
        }
    };
    // A cap needs at least two points on its half circle.
    if (roundEnds && roundEndVertexCount >= 2) {
        // Without roundPartialEnds, a cap is drawn only where the range touches a true end of the
        // spline.
        if (roundPartialEnds || start == 0.0f) addCap(start, true);
        if (roundPartialEnds || nearlyEqual(end, 1.0f)) addCap(end, false);
    }

    // A new mesh each time, so anyone still holding the previous one sees it unchanged. The
    // normals face -z, as the ribbon is built in the xy plane.
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices(vertices);
    mesh->setNormals(std::vector<Vector3>(vertices.size(), Vector3(0, 0, -1)));
    mesh->setColors(std::vector<engine::Color>(vertices.size(), meshColor));
    mesh->setTriangles(std::move(triangles));
    mesh_ = std::move(mesh);
    if (engine::MeshRenderer* renderer = meshRenderer_.get()) renderer->setMesh(mesh_);
}

// Before the first build no spline is remembered, so null is passed and UpdateMesh searches this
// object and its parents.
void BezierSplineMesh::SetMeshColor(const engine::Color& color) {
    meshColor = color;
    UpdateMesh(spline_.get());
}

void BezierSplineMesh::SetPartialSplineValues(float start, float end) {
    partialSplineStart = start;
    partialSplineEnd = end;
    UpdateMesh(spline_.get());
}
