#include "engine/render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/console.h"
#include "engine/math/quaternion.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

struct Shape {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> make;
    std::size_t vertices;
    std::size_t triangles;
    Vector3 extents;
    // Whether a point (with its normal) lies on the surface.
    std::function<bool(const Vector3&, const Vector3&)> onSurface;
};

bool close(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

// Every shape: the counts, the bounds, unit normals that point out of the surface where
// the vertex lies, texture coordinates within the unit square, and triangles with area
// that wind outward (their normal on the side of the vertex normals).
TEST(PrimitiveMeshTest, ShapesHaveOutwardNormalsTextureCoordinatesAndOutwardWinding) {
    EngineHarness harness;
    const Shape shapes[] = {
        {"box", [] { return PrimitiveMesh::box(Vector3(2, 1, 4)); }, 24, 12, Vector3(1, 0.5f, 2),
         [](const Vector3& p, const Vector3& n) {
             // On the face the normal names, inside the other two spans.
             const float face = n.x != 0 ? p.x * n.x : n.y != 0 ? p.y * n.y : p.z * n.z;
             const float half = n.x != 0 ? 1.0f : n.y != 0 ? 0.5f : 2.0f;
             return close(face, half) && std::fabs(p.x) <= 1.0001f && std::fabs(p.y) <= 0.5001f &&
                    std::fabs(p.z) <= 2.0001f;
         }},
        {"cylinder", [] { return PrimitiveMesh::cylinder(0.5f, 2.0f, 8); }, 2 * 9 + 2 * (1 + 8),
         2 * 8 + 2 * 8, Vector3(0.5f, 1, 0.5f),
         [](const Vector3& p, const Vector3& n) {
             if (close(std::fabs(n.y), 1))
                 return close(p.y, n.y) && p.x * p.x + p.z * p.z <= 0.2501f;
             return close(p.x, 0.5f * n.x) && close(p.z, 0.5f * n.z) && std::fabs(p.y) <= 1.0001f;
         }},
        {"sphere", [] { return PrimitiveMesh::sphere(1.5f, 8, 4); }, 5 * 9, 8 * 2 * 3,
         Vector3(1.5f, 1.5f, 1.5f),
         [](const Vector3& p, const Vector3& n) {
             return close(p.x, 1.5f * n.x) && close(p.y, 1.5f * n.y) && close(p.z, 1.5f * n.z);
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const auto mesh = shape.make();
        ASSERT_EQ(mesh->vertices().size(), shape.vertices);
        ASSERT_EQ(mesh->normals().size(), shape.vertices);
        ASSERT_EQ(mesh->uv().size(), shape.vertices);
        ASSERT_EQ(mesh->triangles().size(), 3 * shape.triangles);
        EXPECT_EQ(mesh->boundsCenter(), Vector3());
        EXPECT_EQ(mesh->boundsExtents(), shape.extents);
        for (std::size_t i = 0; i < shape.vertices; ++i) {
            const Vector3& p = mesh->vertices()[i];
            const Vector3& n = mesh->normals()[i];
            const Vector2& uv = mesh->uv()[i];
            EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f) << i;
            EXPECT_TRUE(shape.onSurface(p, n)) << i << ": " << p.x << " " << p.y << " " << p.z;
            EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << i;
        }
        const auto& t = mesh->triangles();
        for (std::size_t k = 0; k < t.size(); k += 3) {
            const Vector3& a = mesh->vertices()[t[k]];
            const Vector3 face =
                Vector3::cross(mesh->vertices()[t[k + 1]] - a, mesh->vertices()[t[k + 2]] - a);
            const Vector3 n =
                mesh->normals()[t[k]] + mesh->normals()[t[k + 1]] + mesh->normals()[t[k + 2]];
            EXPECT_GT(face.magnitude(), 1e-6f) << "triangle " << k / 3;
            EXPECT_GT(Vector3::dot(face, n), 0.0f) << "triangle " << k / 3;
        }
    }
}

// The box's faces each map the whole texture; the seam of a round shape has its own
// vertices at u 0 and 1, so the picture wraps once around.
TEST(PrimitiveMeshTest, TextureCoordinatesCoverEachFaceAndWrapOnceAround) {
    EngineHarness harness;
    const auto box = PrimitiveMesh::box();
    for (std::size_t face = 0; face < 6; ++face) {
        float lo = 1, hi = 0;
        for (std::size_t i = 4 * face; i < 4 * face + 4; ++i) {
            lo = std::min({lo, box->uv()[i].x, box->uv()[i].y});
            hi = std::max({hi, box->uv()[i].x, box->uv()[i].y});
        }
        EXPECT_EQ(lo, 0.0f);
        EXPECT_EQ(hi, 1.0f);
    }
    // The face towards the default camera (-z) shows the picture upright: v grows with y,
    // u with x.
    EXPECT_EQ(box->uv()[0], Vector2(0, 0));
    EXPECT_EQ(box->vertices()[0], Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(box->uv()[2], Vector2(1, 1));
    EXPECT_EQ(box->vertices()[2], Vector3(0.5f, 0.5f, -0.5f));

    const auto sphere = PrimitiveMesh::sphere(0.5f, 6, 3);
    // Row 1 (above the bottom pole): the first and the last vertex share a place.
    EXPECT_EQ(sphere->vertices()[7], sphere->vertices()[13]);
    EXPECT_EQ(sphere->uv()[7].x, 0.0f);
    EXPECT_EQ(sphere->uv()[13].x, 1.0f);
    EXPECT_EQ(sphere->uv()[0].y, 0.0f);  // the bottom pole
    EXPECT_EQ(sphere->uv().back().y, 1.0f);
}

TEST(PrimitiveMeshTest, RefusesSizesAndCountsThatMakeNoShape) {
    EngineHarness harness;
    ConsoleCapture log;
    const std::shared_ptr<Mesh> refused[] = {
        PrimitiveMesh::box(Vector3(1, 0, 1)),    PrimitiveMesh::box(Vector3(1, -1, 1)),
        PrimitiveMesh::box(Vector3(1, NAN, 1)),  PrimitiveMesh::cylinder(0.5f, 2.0f, 2),
        PrimitiveMesh::cylinder(-0.5f, 2.0f, 8), PrimitiveMesh::cylinder(0.5f, INFINITY, 8),
        PrimitiveMesh::sphere(0.5f, 3, 1),       PrimitiveMesh::sphere(0.5f, 2000, 8),
        PrimitiveMesh::sphere(0.0f, 8, 8),
    };
    for (const auto& mesh : refused) {
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->vertices().empty());
        EXPECT_TRUE(mesh->triangles().empty());
    }
    EXPECT_EQ(log.count(LogType::Warning), std::size(refused));
    EXPECT_EQ(log.count("[PrimitiveMesh] Refused"), std::size(refused));
}

// Two placed parts: the second is moved, turned a quarter about y and stretched along x,
// and goes into sub-mesh 2; its indices follow the first part's vertices, its normals stay
// unit and perpendicular to its (stretched) faces.
TEST(PrimitiveMeshTest, CombinePlacesPartsIntoTheirSubMeshes) {
    EngineHarness harness;
    const auto box = PrimitiveMesh::box();
    const Matrix4x4 placement =
        Matrix4x4::TRS(Vector3(5, 0, 0), Quaternion::euler(0, 90, 0), Vector3(3, 1, 1));
    const auto mesh = PrimitiveMesh::combine({{box}, {box, placement, 2}});
    ASSERT_EQ(mesh->vertices().size(), 48u);
    ASSERT_EQ(mesh->normals().size(), 48u);
    ASSERT_EQ(mesh->uv().size(), 48u);
    ASSERT_EQ(mesh->subMeshCount(), 3);
    EXPECT_EQ(mesh->triangles(0), box->triangles());
    EXPECT_TRUE(mesh->triangles(1).empty());
    ASSERT_EQ(mesh->triangles(2).size(), box->triangles().size());
    for (std::size_t i = 0; i < box->triangles().size(); ++i)
        EXPECT_EQ(mesh->triangles(2)[i], box->triangles()[i] + 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        const Vector3 p = mesh->vertices()[24 + i];
        const Vector3 n = mesh->normals()[24 + i];
        // The local x side (3 long) now runs along z; the box stands at x = 5.
        EXPECT_NEAR(std::fabs(p.z), 1.5f, 1e-4f);
        EXPECT_NEAR(std::fabs(p.x - 5.0f), 0.5f, 1e-4f);
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
        const Vector3 original = box->normals()[i];
        const Vector3 turned = Quaternion::euler(0, 90, 0) * original;
        EXPECT_NEAR(Vector3::dot(n, turned), 1.0f, 1e-4f) << i;
    }
    // The bounds cover both parts.
    EXPECT_NEAR(mesh->boundsCenter().x, 2.5f, 1e-4f);
    EXPECT_NEAR(mesh->boundsExtents().x, 3.0f, 1e-4f);
    EXPECT_NEAR(mesh->boundsExtents().z, 1.5f, 1e-4f);
}

TEST(PrimitiveMeshTest, CombineRefusesMissingPartsNegativeSubMeshesAndFlatPlacements) {
    EngineHarness harness;
    ConsoleCapture log;
    const auto box = PrimitiveMesh::box();
    const std::shared_ptr<Mesh> refused[] = {
        PrimitiveMesh::combine({{box}, {nullptr}}),
        PrimitiveMesh::combine({{box, Matrix4x4::identity, -1}}),
        PrimitiveMesh::combine({{box, Matrix4x4::scale(Vector3(1, 0, 1))}}),
    };
    for (const auto& mesh : refused) {
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->vertices().empty());
    }
    EXPECT_EQ(log.count("[PrimitiveMesh] Refused"), std::size(refused));
    // A part without normals leaves the combination without them, rather than misaligned.
    auto bare = std::make_shared<Mesh>();
    bare->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare->setTriangles({0, 1, 2});
    const auto mixed = PrimitiveMesh::combine({{box}, {bare}});
    EXPECT_EQ(mixed->vertices().size(), 27u);
    EXPECT_TRUE(mixed->normals().empty());
    EXPECT_EQ(mixed->triangles().size(), box->triangles().size() + 3);
}

}  // namespace
}  // namespace engine
