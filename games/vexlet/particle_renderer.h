#pragma once

#include <memory>

#include "engine/core/ref.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace Vexlet {

// A pooled view of particles: its camera draws into a render texture, which an interface
// image (the display) shows. `initParticleRenderer` sizes the texture by style; the pool
// protocol switches the camera on and off, frees the texture when the view goes back and
// gives the view a picture of its own again when it is handed out.
class ParticleRenderer : public BehaviourThatPools {
    ENGINE_COMPONENT(Vexlet, ParticleRenderer)

  public:
    enum class RendererStyle { small = 0, wide = 1, tall = 2, fullscreen = 3, medium = 4 };
    // Every texture's depth buffer.
    static constexpr int kDepthBits = 16;

    // Scene data.
    int tex_width = 768;
    engine::Ref<engine::Camera> particleCamera;
    engine::Ref<engine::RawImage> particleDisplay;

    // State.
    float originalOrthographicSize = -1.0f;  // not yet taken
    std::shared_ptr<engine::RenderTexture> particleTexture;
    RendererStyle type = RendererStyle::medium;

    void initParticleRenderer(RendererStyle style);
    bool OnEnterPool(BehaviourObjectPool& pool) override;
    void OnExitPool(BehaviourObjectPool& pool) override;
};

}  // namespace Vexlet
