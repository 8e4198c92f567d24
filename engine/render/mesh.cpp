/*
 * Stores a mesh's vertex arrays and triangle lists, and raises a revision number on every accepted
 * change so that a stale GPU copy can be noticed. Triangles are checked against the vertices held
 * at that moment, so vertices have to be set first.
 */
#include "engine/render/mesh.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/console.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
const std::vector<std::uint32_t> kNoTriangles;
}

Mesh::~Mesh() {
    // A mesh may outlive the render system, in which case there is no backend to tell. The backend
    // knows the mesh by its address.
    if (RenderSystem* system = RenderSystem::current()) system->backend().forget(this);
}

void Mesh::setVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Starting from the first vertex rather than zero keeps the origin out of the bounds. With x
    // values 2 and 6, the centre is 4 and the half size 2.
    Vector3 lo = vertices_.empty() ? Vector3() : vertices_[0];
    Vector3 hi = lo;
    for (const Vector3& v : vertices_) {
        lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    boundsCenter_ = (lo + hi) * 0.5f;
    boundsExtents_ = (hi - lo) * 0.5f;
    ++revision_;
}

void Mesh::setNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    ++revision_;
}

void Mesh::setColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    ++revision_;
}

void Mesh::setUv(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++revision_;
}

void Mesh::setSubMeshCount(int count) {
    // A negative count becomes 0, after which setTriangles refuses even sub-mesh 0.
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 0)));
    ++revision_;
}

const std::vector<std::uint32_t>& Mesh::triangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return kNoTriangles;
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

bool Mesh::setTriangles(std::vector<std::uint32_t> triangles, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Console::warning(
            fmt::format("[Mesh] Refused triangles for sub-mesh {} of {}", subMesh, subMeshCount()));
        return false;
    }
    // An empty list passes and empties the sub-mesh.
    if (triangles.size() % 3 != 0) {
        Console::warning(fmt::format("[Mesh] Refused {} triangle indices: not a multiple of 3",
                                     triangles.size()));
        return false;
    }
    for (std::uint32_t index : triangles) {
        // With 4 vertices, 3 is the highest index accepted. The list is stored only after every
        // check, so a refusal leaves the old triangles and the revision as they were.
        if (index >= vertices_.size()) {
            Console::warning(fmt::format("[Mesh] Refused triangles: index {} beyond {} vertices",
                                         index, vertices_.size()));
            return false;
        }
    }
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
    ++revision_;
    return true;
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uv_.clear();
    // The lists are emptied but their number stays, so existing sub-mesh indices remain valid.
    for (auto& s : subMeshes_) s.clear();
    boundsCenter_ = Vector3();
    boundsExtents_ = Vector3();
    ++revision_;
}

}  // namespace engine
