#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// A runtime mesh: vertex arrays and one triangle list per sub-mesh. Normals, colours and
// uvs are optional (empty) or one per vertex. Every setter bumps `revision`, so the
// renderer uploads the mesh again on its next draw. Triangles that name a vertex beyond
// the vertex count are refused with a warning.
class Mesh {
  public:
    Mesh() = default;
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;
    // Frees the GPU copy.
    ~Mesh();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    void setVertices(std::vector<Vector3> vertices);
    const std::vector<Vector3>& normals() const { return normals_; }
    void setNormals(std::vector<Vector3> normals);
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    const std::vector<Vector2>& uv() const { return uv_; }
    void setUv(std::vector<Vector2> uv);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Grows or shrinks the list of sub-meshes (new ones are empty).
    void setSubMeshCount(int count);
    // The triangles of sub-mesh 0.
    const std::vector<std::uint32_t>& triangles() const { return triangles(0); }
    void setTriangles(std::vector<std::uint32_t> triangles) {
        setTriangles(std::move(triangles), 0);
    }
    const std::vector<std::uint32_t>& triangles(int subMesh) const;
    // Three indices a triangle; false (with a warning) for a bad index or count.
    bool setTriangles(std::vector<std::uint32_t> triangles, int subMesh);
    void clear();

    // Local bounds of the vertices (centre and half size), kept up to date by setVertices.
    Vector3 boundsCenter() const { return boundsCenter_; }
    Vector3 boundsExtents() const { return boundsExtents_; }

    std::uint64_t revision() const { return revision_; }

  private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<std::uint32_t>> subMeshes_{1};
    Vector3 boundsCenter_;
    Vector3 boundsExtents_;
    std::uint64_t revision_ = 1;
};

}  // namespace engine
