#pragma once

#include <memory>
#include <vector>

#include "engine/render/mesh2d.h"
#include "engine/render/render_system.h"

namespace engine {

class Canvas;

// Draws the canvases for the render system: each root canvas in sorting order, its
// elements in hierarchy order, every enabled Graphic's triangles (populateMesh) tinted by
// its colour with the canvas-group alpha multiplied in. Consecutive elements with the
// same picture share one draw call. Screen-space overlay canvases (and camera canvases
// without a camera) draw over everything in screen pixels; camera canvases with their
// camera; world-space canvases with every camera whose culling mask has their layer.
// Installed when the first canvas is enabled.
class CanvasRenderer final : public CanvasDrawer {
  public:
    static void install();
    void drawCanvases(RenderSystem& system, const Camera* camera,
                      const Matrix4x4& viewProjection) override;

  private:
    void drawCanvas(RenderSystem& system, const Canvas& canvas, const Matrix4x4& viewProjection);
    void flush(RenderSystem& system, const Matrix4x4& viewProjection);

    std::vector<Canvas*> canvases_;
    Mesh2D mesh_;
    std::vector<DynamicVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    const Image2D* batchImage_ = nullptr;
    bool batchOpaque_ = false;
    std::shared_ptr<RenderTexture> batchTarget_;
};

}  // namespace engine
