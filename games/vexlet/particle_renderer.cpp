/*
 * Sizes a render texture by style and wires it between a camera that draws into it and an
 * interface image that shows it. Entering the pool undoes that wiring and frees the texture;
 * leaving it only turns the camera back on, so initParticleRenderer has to run again to give the
 * view a new texture.
 */
#include "games/vexlet/particle_renderer.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"

namespace Vexlet {

void ParticleRenderer::initParticleRenderer(RendererStyle style) {
    type = style;
    engine::Camera* camera = particleCamera.get();
    if (camera != nullptr) {
        // The first call saves the camera's size and later ones restore it before the style
        // applies. Otherwise two small calls would take a size of 6 to 2 and then to 0.67.
        if (originalOrthographicSize < 0.0f)
            originalOrthographicSize = camera->orthographicSize();
        else
            camera->setOrthographicSize(originalOrthographicSize);
    }
    // Below one pixel a side the texture could not be made: one pixel is the least.
    const int side = tex_width > 0 ? tex_width : 1;
    if (tex_width <= 0)
        ZDebug::LogWarning(
            fmt::format("[ParticleRenderer] tex_width {} is not above 0; 1 is used", tex_width));
    int width = side, height = side;
    switch (style) {
        case RendererStyle::small:
            // A tex_width of 768 gives 256; for 1 or 2 the division gives 0, so 1 is used.
            width = height = side / 3 > 0 ? side / 3 : 1;
            if (camera != nullptr) camera->setOrthographicSize(camera->orthographicSize() / 3.0f);
            break;
        case RendererStyle::wide:
            width = 2 * side;
            break;
        case RendererStyle::tall:
            height = 2 * side;
            break;
        case RendererStyle::fullscreen:
            width = height = 0;  // the texture the view holds, if any
            break;
        default:
            break;
    }
    if (width > 0) {
        // The texture of an earlier call is replaced: its GPU side goes at once.
        if (particleTexture) particleTexture->release();
        particleTexture = std::make_shared<engine::RenderTexture>(width, height, kDepthBits);
    }
    if (!particleTexture) return;
    particleTexture->create();
    if (camera != nullptr) camera->setTargetTexture(particleTexture);
    if (engine::RawImage* display = particleDisplay.get()) display->setTexture(particleTexture);
}

bool ParticleRenderer::OnEnterPool(BehaviourObjectPool& pool) {
    engine::RawImage* display = particleDisplay.get();
    // This comes before any change, so a refused view keeps its camera and texture as they were.
    if (display == nullptr) return false;
    const bool keep = BehaviourThatPools::OnEnterPool(pool);
    display->transform()->setParent(transform(), false);
    engine::Camera* camera = particleCamera.get();
    if (camera != nullptr) camera->setEnabled(false);
    if (particleTexture) {
        // Others may still share the texture, so dropping this pointer alone might not free its
        // GPU side.
        particleTexture->release();
        particleTexture.reset();
    }
    if (camera != nullptr) camera->setTargetTexture(nullptr);
    display->setTexture(nullptr);
    return keep;
}

void ParticleRenderer::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    if (engine::Camera* camera = particleCamera.get()) camera->setEnabled(true);
    if (particleTexture) particleTexture->discardContents();
    transform()->setParent(nullptr, true);
}

}  // namespace Vexlet
