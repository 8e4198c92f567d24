/*
 * Turns the live particles of the system on the same object into world-space vertices and indices,
 * and their surrounding box into the renderer's bounds. The simulation is only read.
 */
#include "engine/particles/particle_system_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace engine {

Bounds ParticleSystemRenderer::bounds() const {
    Bounds b{transform()->position(), Vector3()};
    if (const auto* system = getComponent<ParticleSystem>())
        system->worldBounds(b.center, b.extents);
    return b;
}

void ParticleSystemRenderer::buildGeometry(const Camera& camera,
                                           std::vector<DynamicVertex>& vertices,
                                           std::vector<std::uint32_t>& indices, const Image2D*&) {
    const auto* system = getComponent<ParticleSystem>();
    if (system == nullptr || system->particleCount() == 0) return;
    quads_.clear();
    const auto first = static_cast<std::uint32_t>(vertices.size());
    const std::size_t firstIndex = indices.size();
    system->buildQuads(camera.transform()->right(), camera.transform()->up(), quads_, indices);
    // The new indices count from the emptied quads_, so they are shifted past the vertices already
    // in the list: with 8 there, index 2 becomes 10. Indices before firstIndex stay as they are.
    for (std::size_t i = firstIndex; i < indices.size(); ++i) indices[i] += first;
    for (const ParticleVertex& v : quads_)
        vertices.push_back(DynamicVertex{v.position, v.uv, v.color});
}

}  // namespace engine
