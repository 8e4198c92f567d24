#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/render_backend.h"

namespace engine {

class Camera;
class Engine;
class Material;
class Renderer;
class RenderSystem;

// The user-interface layer draws its canvases through this seam (the render layer knows
// no user-interface class). Called once per camera, for the canvases that camera shows,
// and once with a null camera for the overlay canvases, last.
class CanvasDrawer {
  public:
    virtual ~CanvasDrawer() = default;
    virtual void drawCanvases(RenderSystem& system, const Camera* camera,
                              const Matrix4x4& viewProjection) = 0;
};

// Draws the engine's scenes each frame, in the render phase (after lateUpdate): every
// enabled camera in depth order (lowest first) into its target texture or viewport rect,
// with the renderers its culling mask admits and that stand in its view, sorted by render
// queue, sorting order, then material (opaque) or back to front (transparent queues);
// then each camera's canvases; then the overlay canvases over everything. Without a
// camera the frame is cleared to black before the overlay. Scratch lists are kept
// between frames, so a steady scene allocates nothing per frame once warm.
class RenderSystem {
  public:
    // Hooks into the current engine's render phase.
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* current();
    RenderBackend& backend() { return *backend_; }

    // One frame: what the render phase calls.
    void render();
    // The backend's counts for the last frame.
    const RenderStats& lastFrameStats() const { return backend_->stats(); }

    // Reads the next frame's pixels (before presenting) and writes them to a PNG file
    // (atomically). The result is readable from lastScreenshotWritten() afterwards.
    void requestScreenshot(std::string path);
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    bool lastScreenshotWritten() const { return screenshotWritten_; }
    // The pixels of the last frame (rows bottom-up, RGBA8); false with the null backend.
    bool readFramePixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

    // For the canvas drawer: alpha-blended triangles under `mvp` with no depth test,
    // textured by `texture` (white without). `opaque` (only for untextured triangles whose
    // colours all have alpha 1) draws them without blending, which gives the same pixels
    // for less work.
    void drawUi(const DynamicVertex* vertices, std::size_t vertexCount,
                const std::uint32_t* indices, std::size_t indexCount, const Image2D* texture,
                const Matrix4x4& mvp, bool opaque = false,
                const std::shared_ptr<RenderTexture>& target = nullptr);

    static void setCanvasDrawer(CanvasDrawer* drawer);

  private:
    struct DrawItem {
        int queue;
        int sortingOrder;
        std::uint64_t materialId;
        float depth;
        Renderer* renderer;
        const Material* material;
        int subMesh;
    };
    void drawCamera(Camera& camera);
    // Compares what the cameras drew this frame with the last and tells the objects whose
    // renderers changed.
    void updateVisibility();
    void drawItem(const DrawItem& item, const Camera& camera, const Matrix4x4& viewProjection);

    std::unique_ptr<RenderBackend> backend_;
    Engine* engine_ = nullptr;
    std::uint64_t hook_ = 0;
    std::vector<Camera*> cameras_;
    struct VisibilityChange {
        Ref<Renderer> renderer;
        bool visible;
    };
    std::vector<VisibilityChange> visibilityChanges_;
    std::vector<DrawItem> items_;
    std::vector<DynamicVertex> scratchVertices_;
    std::vector<std::uint32_t> scratchIndices_;
    std::shared_ptr<Material> uiMaterial_;
    std::shared_ptr<Material> uiOpaqueMaterial_;
    std::shared_ptr<Material> uiTargetMaterial_;
    std::string screenshotPath_;
    bool screenshotWritten_ = false;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
