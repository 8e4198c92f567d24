/*
 * Generates box, cylinder and sphere meshes and merges placed meshes into one. The three shapes
 * check their arguments, collect vertices and indices in a local Builder, and hand its arrays over
 * to a new Mesh as the last step. Vertices are duplicated wherever a normal or texture coordinate
 * has to differ at one position, as at box edges, cap rims and the seam where u returns from 1 to
 * 0. Merging works on plain arrays instead, in one pass that checks the parts and a second that
 * copies them. Refused input gives an empty mesh, not a null pointer.
 */
#include "engine/render/primitive_mesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/core/console.h"

namespace engine {

namespace {

// Bounds segments and rings alike. A sphere at both limits has 1025 * 1025 = 1,050,625 vertices,
// well within 32-bit indices.
constexpr int kMaxSegments = 1024;

// Vertex arrays under construction.
struct Builder {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> triangles;

    // Appends to the three vertex arrays together, so they stay the same length and one index
    // serves them all. The returned index is what triangle() and quad() take.
    std::uint32_t add(const Vector3& position, const Vector3& normal, const Vector2& texture) {
        vertices.push_back(position);
        normals.push_back(normal);
        uv.push_back(texture);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        triangles.insert(triangles.end(), {a, b, c});
    }
    // Corners in order: (0, 0), (0, 1), (1, 1), (1, 0) of the quad's texture square.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // Both triangles share the diagonal from a to c and keep the winding of the corners:
        // quad(0, 1, 3, 2) gives 0, 1, 3 and 0, 3, 2.
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // Moves the arrays out, so it has to be the last call on a builder.
    std::shared_ptr<Mesh> mesh() {
        auto m = std::make_shared<Mesh>();
        m->setVertices(std::move(vertices));
        m->setNormals(std::move(normals));
        m->setUv(std::move(uv));
        m->setTriangles(std::move(triangles));
        return m;
    }
};

// The finite test is there for infinity, which would pass the comparison; NaN fails either way.
bool positive(float value) {
    return std::isfinite(value) && value > 0.0f;
}

std::shared_ptr<Mesh> refused(const std::string& what) {
    Console::warning("[PrimitiveMesh] Refused " + what + ": an empty mesh instead");
    return std::make_shared<Mesh>();
}

// The point at an angle around the y axis, in the x-z plane: 0 on +x, a quarter turn on +z.
Vector3 around(float angle) {
    return Vector3(std::cos(angle), 0.0f, std::sin(angle));
}

}  // namespace

std::shared_ptr<Mesh> PrimitiveMesh::box(const Vector3& size) {
    if (!positive(size.x) || !positive(size.y) || !positive(size.z)) {
        return refused(fmt::format("a box of size ({}, {}, {})", size.x, size.y, size.z));
    }
    const Vector3 half = size * 0.5f;
    // Stretches a corner of the cube from -1 to 1 to the wanted size. For size (2, 1, 4), half is
    // (1, 0.5, 2) and corner (1, 1, -1) lands on (1, 0.5, -2).
    auto scaled = [&](const Vector3& v) {
        return Vector3(v.x * half.x, v.y * half.y, v.z * half.z);
    };
    // Each face: its normal and its "up" axis v; its "right" axis u = cross(n, v), so that
    // cross(v, u) = n and the corners below wind outward.
    const Vector3 faces[6][2] = {
        {Vector3(0, 0, -1), Vector3(0, 1, 0)}, {Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {Vector3(-1, 0, 0), Vector3(0, 1, 0)}, {Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {Vector3(0, 1, 0), Vector3(0, 0, 1)},  {Vector3(0, -1, 0), Vector3(0, 0, 1)},
    };
    Builder b;
    for (const auto& face : faces) {
        const Vector3 n = face[0];
        const Vector3 v = face[1];
        // For the first face, n = (0, 0, -1) and v = (0, 1, 0) give u = (1, 0, 0), so p0 is the
        // corner with the lowest x and y.
        const Vector3 u = Vector3::cross(n, v);
        const auto p0 = b.add(scaled(n - u - v), n, Vector2(0, 0));
        const auto p1 = b.add(scaled(n - u + v), n, Vector2(0, 1));
        const auto p2 = b.add(scaled(n + u + v), n, Vector2(1, 1));
        const auto p3 = b.add(scaled(n + u - v), n, Vector2(1, 0));
        b.quad(p0, p1, p2, p3);
    }
    return b.mesh();
}

std::shared_ptr<Mesh> PrimitiveMesh::cylinder(float radius, float height, int segments) {
    if (!positive(radius) || !positive(height) || segments < 3 || segments > kMaxSegments) {
        return refused(fmt::format("a cylinder of radius {}, height {}, {} segments", radius,
                                   height, segments));
    }
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    const float top = height * 0.5f;
    Builder b;
    // The side: a column of two vertices per segment edge, the last one on the first's
    // place with u = 1. Going round with the angle, "up" is +y and "right" the direction
    // of travel, so the quads wind outward.
    for (int i = 0; i <= segments; ++i) {
        // The modulo brings the last column back to angle 0, so its position equals the first
        // column's exactly; the cosine and sine of a rounded full turn could leave a thin gap.
        const Vector3 n = around(step * static_cast<float>(i % segments));
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        b.add(n * radius + Vector3(0, -top, 0), n, Vector2(u, 0));
        b.add(n * radius + Vector3(0, top, 0), n, Vector2(u, 1));
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        const std::uint32_t bottom = 2 * i;
        // Column i holds its bottom vertex at 2 * i and its top at 2 * i + 1, so the next column
        // is at + 2 and + 3. The doubled seam column makes wrapping unnecessary here.
        b.quad(bottom, bottom + 1, bottom + 3, bottom + 2);
    }
    // The caps: a centre and a ring each; the top winds against the angle, the bottom with
    // it (seen from outside, both go the same way round).
    for (const float y : {top, -top}) {
        // The caps get vertices of their own because the side's rim vertices carry normals
        // pointing sideways.
        const Vector3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        const std::uint32_t centre = b.add(Vector3(0, y, 0), n, Vector2(0.5f, 0.5f));
        for (int i = 0; i < segments; ++i) {
            const Vector3 r = around(step * static_cast<float>(i));
            // Maps the unit circle from -1..1 into 0..1: the rim point on +x gets (1, 0.5), the
            // one on +z gets (0.5, 1).
            b.add(r * radius + Vector3(0, y, 0), n, Vector2(0.5f + 0.5f * r.x, 0.5f + 0.5f * r.z));
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = centre + 1 + i;
            // The cap ring has no doubled vertex, so its last triangle wraps: with 8 segments, i =
            // 7 joins ring vertex 7 to ring vertex 0.
            const std::uint32_t next = centre + 1 + (i + 1) % static_cast<std::uint32_t>(segments);
            if (y > 0) {
                // With `a` on +x and `next` towards +z, cross(next - centre, a - centre) points to
                // +y, out of the top.
                b.triangle(centre, next, a);
            } else {
                b.triangle(centre, a, next);
            }
        }
    }
    return b.mesh();
}

std::shared_ptr<Mesh> PrimitiveMesh::sphere(float radius, int segments, int rings) {
    if (!positive(radius) || segments < 3 || segments > kMaxSegments || rings < 2 ||
        rings > kMaxSegments) {
        return refused(
            fmt::format("a sphere of radius {}, {} segments, {} rings", radius, segments, rings));
    }
    const float pi = std::numbers::pi_v<float>;
    const float step = 2.0f * pi / static_cast<float>(segments);
    Builder b;
    // Rows from the bottom pole to the top, each of segments + 1 vertices (the seam
    // doubled); the pole rows too, so that each column has its own u there.
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        const float latitude = pi * (v - 0.5f);
        // Poles are set exactly, since the cosine of a rounded quarter turn is not quite 0 and
        // would spread the pole's vertices apart. With 4 rings, row 1 has v = 0.25, a latitude of
        // -45 degrees, y about -0.707 and ring about 0.707.
        const float y = j == 0 ? -1.0f : j == rings ? 1.0f : std::sin(latitude);
        const float ring = j == 0 || j == rings ? 0.0f : std::cos(latitude);
        for (int i = 0; i <= segments; ++i) {
            const Vector3 r = around(step * static_cast<float>(i % segments));
            // Already unit length, because y and ring are the sine and cosine of one angle;
            // scaling it by the radius therefore gives the position.
            const Vector3 n(r.x * ring, y, r.z * ring);
            b.add(n * radius, n, Vector2(static_cast<float>(i) / static_cast<float>(segments), v));
        }
    }
    // The row length including the seam. With 8 segments it is 9, so vertex 0 has vertex 9
    // directly above it.
    const auto columns = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(rings); ++j) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t low = j * columns + i;
            const std::uint32_t high = low + columns;
            // The triangles that would have no area at a pole are left out.
            if (j + 1 < static_cast<std::uint32_t>(rings)) b.triangle(low, high, high + 1);
            // In the bottom band low and low + 1 coincide at the pole, so this one is skipped
            // there; the triangle above is skipped in the top band, where high and high + 1
            // coincide. With 8 segments and 4 rings that leaves 8 * 2 * 3 = 48 triangles.
            if (j > 0) b.triangle(low, high + 1, low + 1);
        }
    }
    return b.mesh();
}

// Checks the whole list before copying anything, so a bad part late in the list never yields a
// partial result. An empty list is not refused: it gives a mesh without vertices and one sub-mesh.
std::shared_ptr<Mesh> PrimitiveMesh::combine(const std::vector<Part>& parts) {
    bool withNormals = true, withUv = true, withColours = true;
    int subMeshes = 1;
    for (const Part& part : parts) {
        if (!part.mesh) return refused("a combined mesh with a missing part");
        if (part.subMesh < 0) return refused("a combined mesh part in a negative sub-mesh");
        if (part.placement.determinant() == 0.0f)
            return refused("a combined mesh part with a singular placement");
        const std::size_t n = part.mesh->vertices().size();
        // Comparing counts, not just testing for emptiness, keeps the merged arrays aligned with
        // the vertices. One part that falls short drops the attribute for the whole result.
        withNormals = withNormals && part.mesh->normals().size() == n;
        withUv = withUv && part.mesh->uv().size() == n;
        withColours = withColours && part.mesh->colors().size() == n;
        // Parts aimed at sub-meshes 0 and 2 make three, with sub-mesh 1 left empty.
        subMeshes = std::max(subMeshes, part.subMesh + 1);
    }
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colours;
    std::vector<std::vector<std::uint32_t>> triangles(static_cast<std::size_t>(subMeshes));
    for (const Part& part : parts) {
        const Mesh& mesh = *part.mesh;
        // Must be taken before this part's vertices are appended. After a 24-vertex box it is 24,
        // so the next part's index 0 becomes 24.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const Vector3& v : mesh.vertices())
            vertices.push_back(part.placement.multiplyPoint3x4(v));
        if (withNormals) {
            // The inverse exists because the first pass refused a zero determinant. A stretch by 3
            // along x shrinks a normal's x to a third, hence the normalizing afterwards.
            const Matrix4x4 normalMatrix = part.placement.inverse().transpose();
            for (const Vector3& n : mesh.normals())
                normals.push_back(normalMatrix.multiplyVector(n).normalized());
        }
        if (withUv) uv.insert(uv.end(), mesh.uv().begin(), mesh.uv().end());
        if (withColours) colours.insert(colours.end(), mesh.colors().begin(), mesh.colors().end());
        auto& into = triangles[static_cast<std::size_t>(part.subMesh)];
        // All sub-meshes of the source run together into the single one the part names, so its own
        // division is not kept.
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            for (std::uint32_t index : mesh.triangles(s)) into.push_back(base + index);
        }
    }
    auto combined = std::make_shared<Mesh>();
    combined->setVertices(std::move(vertices));
    if (withNormals) combined->setNormals(std::move(normals));
    if (withUv) combined->setUv(std::move(uv));
    if (withColours) combined->setColors(std::move(colours));
    // The count is set before the loop fills the sub-meshes by index.
    combined->setSubMeshCount(subMeshes);
    for (int s = 0; s < subMeshes; ++s)
        combined->setTriangles(std::move(triangles[static_cast<std::size_t>(s)]), s);
    return combined;
}

}  // namespace engine
