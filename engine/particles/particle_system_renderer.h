#pragma once

#include <cstdint>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"

namespace engine {

// Draws the ParticleSystem on its object: one quad per live particle, facing each camera
// that draws it (turned by the camera's right and up axes), in the particles' current
// colours. The material is "Unlit/Transparent" (vertex colours, alpha blended, queue
// 3000) unless one is set; its "_MainTex", when set, is the particle picture. Without a
// ParticleSystem beside it, it draws nothing.
class ParticleSystemRenderer : public Renderer {
    ENGINE_COMPONENT(engine, ParticleSystemRenderer)

  public:
    Bounds bounds() const override;
    void buildGeometry(const Camera& camera, std::vector<DynamicVertex>& vertices,
                       std::vector<std::uint32_t>& indices, const Image2D*& texture) override;

  protected:
    const char* defaultShader() const override { return "Unlit/Transparent"; }

  private:
    std::vector<ParticleVertex> quads_;
};

}  // namespace engine
