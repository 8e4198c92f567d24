/*
 * Turns a stored vector image into world-space triangles. The mesh is built on demand in object
 * space and kept with its bounding box; bounds() and buildGeometry() both fetch it through
 * localMesh() and then apply the current transform. Moving or tinting the object therefore
 * rebuilds nothing, while a setter for a value baked into the mesh (image name, scale, pivot) has
 * to clear cacheValid_.
 */
#include "engine/render/vector_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/vector_graphics.h"

namespace engine {

void VectorRenderer::setPixelsPerUnit(float pixelsPerUnit) {
    // The negated comparison also catches NaN, which a plain `<= 0` test would let through.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) {
        Console::warning(
            fmt::format("[VectorRenderer] pixelsPerUnit must be above 0, not {}: kept {}",
                        pixelsPerUnit, pixelsPerUnit_));
        return;
    }
    pixelsPerUnit_ = pixelsPerUnit;
    cacheValid_ = false;
}

const Mesh2D& VectorRenderer::localMesh() const {
    if (cacheValid_) return cache_;
    cache_.clear();
    cacheMin_ = cacheMax_ = Vector2();
    if (!imageName_.empty() &&
        VectorLibrary::worldMesh(imageName_, Color::white, cache_, pixelsPerUnit_, pivot_) &&
        !cache_.vertices.empty()) {
        // Starts from a real vertex, not from zero, so the box does not stretch to the origin when
        // the image lies away from it.
        cacheMin_ = cacheMax_ = cache_.vertices[0].position;
        for (const Vertex2D& v : cache_.vertices) {
            cacheMin_ =
                Vector2(std::min(cacheMin_.x, v.position.x), std::min(cacheMin_.y, v.position.y));
            cacheMax_ =
                Vector2(std::max(cacheMax_.x, v.position.x), std::max(cacheMax_.y, v.position.y));
        }
    }
    // Set after a failed lookup too: the empty mesh and zero box are kept, and the library is not
    // asked again until a setter clears the flag.
    cacheValid_ = true;
    return cache_;
}

Bounds VectorRenderer::bounds() const {
    localMesh();
    const Vector3 center((cacheMin_.x + cacheMax_.x) * 0.5f, (cacheMin_.y + cacheMax_.y) * 0.5f,
                         0.0f);
    const Vector3 extents((cacheMax_.x - cacheMin_.x) * 0.5f, (cacheMax_.y - cacheMin_.y) * 0.5f,
                          0.0f);
    const Matrix4x4 m = transform()->localToWorldMatrix();
    Bounds b;
    b.center = m.multiplyPoint3x4(center);
    // Absolute values keep the extents positive under rotation: extents (2, 1) turned 90 degrees
    // about z become (1, 2).
    b.extents = Vector3(std::fabs(m(0, 0)) * extents.x + std::fabs(m(0, 1)) * extents.y,
                        std::fabs(m(1, 0)) * extents.x + std::fabs(m(1, 1)) * extents.y,
                        std::fabs(m(2, 0)) * extents.x + std::fabs(m(2, 1)) * extents.y);
    return b;
}

void VectorRenderer::buildGeometry(const Camera&, std::vector<DynamicVertex>& vertices,
                                   std::vector<std::uint32_t>& indices, const Image2D*&) {
    const Mesh2D& mesh = localMesh();
    if (mesh.indices.empty()) return;
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    // The buffers may already hold other geometry, so indices are shifted: after 8 vertices, mesh
    // index 2 becomes 10.
    const auto first = static_cast<std::uint32_t>(vertices.size());
    for (const Vertex2D& v : mesh.vertices) {
        vertices.push_back(
            DynamicVertex{toWorld.multiplyPoint3x4(Vector3(v.position.x, v.position.y, 0.0f)), v.uv,
                          v.color * color});
    }
    for (std::uint32_t i : mesh.indices) indices.push_back(first + i);
}

}  // namespace engine
