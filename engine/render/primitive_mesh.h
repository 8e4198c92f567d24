#pragma once

#include <memory>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace engine {

// Meshes made in code, centred on the origin, with normals (unit, outward) and texture
// coordinates, one sub-mesh; triangles wind so that cross(b - a, c - a) points outward.
// Bad sizes or counts are refused with a warning and give an empty mesh.
struct PrimitiveMesh {
    // Six faces of four vertices each (flat normals); every face maps the whole texture,
    // upright when seen from outside with y up (top and bottom: z up).
    static std::shared_ptr<Mesh> box(const Vector3& size = Vector3(1, 1, 1));
    // Along the y axis, from -height / 2 to height / 2: the side with smooth normals (u
    // once around from +x towards +z, v from bottom to top; the seam's vertices doubled),
    // and two flat caps whose texture is the disc inside the unit square. The default is a
    // radius of 0.5 and a height of 2. `segments` from 3 to 1024.
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f,
                                          int segments = 24);
    // A sphere of latitude rings and longitude segments with smooth normals: u once around
    // (as the cylinder), v from the bottom pole (0) to the top (1). `segments` from 3 to
    // 1024, `rings` from 2 to 1024.
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);

    // One part of a combined mesh: a mesh placed by a matrix (vertices as points, normals
    // through the inverse transpose, so that non-uniform scales keep them perpendicular)
    // into a sub-mesh of the result.
    struct Part {
        std::shared_ptr<const Mesh> mesh;
        Matrix4x4 placement = Matrix4x4::identity;
        int subMesh = 0;
    };
    // The parts as one mesh with as many sub-meshes as the highest index asks for (so each
    // sub-mesh can draw with a material of its own). Vertex colours, normals and texture
    // coordinates are kept where every part has them. A missing mesh, a negative sub-mesh
    // or a singular placement is refused with a warning and gives an empty mesh.
    static std::shared_ptr<Mesh> combine(const std::vector<Part>& parts);
};

}  // namespace engine
