/*
 * Appends one quad with the whole texture, tinted, to a mesh, and leaves the mesh as it was when
 * no texture is set.
 */
#include "engine/ui/raw_image.h"

#include "engine/render/texture.h"

namespace engine {

void RawImage::populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const {
    if (!texture_) return;
    out.renderTexture = texture_;
    // Indices count from the vertices already there: with 4 in the mesh, the triangles are 4, 5, 6
    // and 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.push_back(Vertex2D{Vector2(rect.xMin(), rect.yMin()), Vector2(0, 0), tint});
    out.vertices.push_back(Vertex2D{Vector2(rect.xMin(), rect.yMax()), Vector2(0, 1), tint});
    out.vertices.push_back(Vertex2D{Vector2(rect.xMax(), rect.yMax()), Vector2(1, 1), tint});
    out.vertices.push_back(Vertex2D{Vector2(rect.xMax(), rect.yMin()), Vector2(1, 0), tint});
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + k);
}

}  // namespace engine
