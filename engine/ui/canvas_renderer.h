#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/mesh2d.h"
#include "engine/render/render_system.h"

namespace engine {

class Canvas;

// Draws the canvases for the render system: each root canvas in sorting order, its
// elements in hierarchy order, every enabled Graphic's triangles (populateMesh) tinted by
// its colour with the canvas-group alpha multiplied in. Screen-space overlay canvases (and
// camera canvases without a camera) draw over everything in screen pixels; camera canvases
// with their camera; world-space canvases with every camera whose culling mask has their
// layer. Installed when the first canvas is enabled.
//
// The canvases drawn together (with one camera, or the overlays) send their triangles in
// as few draw calls as give the same picture, in the order they are drawn: each
// element's triangles are cut into runs of one drawing state (picture, render texture,
// and blending: untextured triangles whose corners are all opaque draw without it); a run
// joins the latest earlier batch of its state when no batch drawn after that one overlaps
// it on the screen, so reordering never changes a pixel. Runs wholly outside the view, and
// triangles at alpha 0 in every corner, are not drawn.
class CanvasRenderer final : public CanvasDrawer {
  public:
    static void install();
    void drawCanvases(RenderSystem& system, const Camera* camera,
                      const Matrix4x4& viewProjection) override;

  private:
    // A box in normalised device coordinates; `everywhere` for triangles that reach
    // behind the eye, whose screen box is not known.
    struct Box {
        float x0, y0, x1, y1;
        bool everywhere;
    };
    // One element's triangles in one drawing state: indices [firstIndex, +indexCount) of
    // indices_, which name vertices [firstVertex, +vertexCount) of vertices_.
    struct Run {
        const Image2D* image;
        int target;  // into targets_, -1 for none
        bool opaque;
        std::uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        Box box;
        int previousInBatch;  // -1 for the batch's first run
    };
    struct Batch {
        const Image2D* image;
        const RenderTexture* target;
        bool opaque;
        int firstRun, lastRun;
        Box box;  // around all its runs
    };

    // Adds the runs of a canvas's elements.
    void drawCanvas(const Canvas& canvas, const Matrix4x4& viewProjection);
    // Adds the runs of the element whose triangles are indices_ from firstIndex on.
    void addRuns(std::uint32_t firstIndex);
    void addRun(const Run& run);
    const RenderTexture* targetOf(const Run& run) const {
        return run.target < 0 ? nullptr : targets_[static_cast<std::size_t>(run.target)].get();
    }
    void drawBatches(RenderSystem& system, const Matrix4x4& viewProjection);

    std::vector<Canvas*> canvases_;
    Mesh2D mesh_;
    // The canvas's triangles as the walk placed them, and their screen positions.
    std::vector<DynamicVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Vector4> clip_;
    std::vector<std::shared_ptr<RenderTexture>> targets_;
    std::vector<Run> runs_;
    std::vector<Batch> batches_;
    std::vector<int> runOrder_;
    // One batch's triangles, gathered for its draw call.
    std::vector<DynamicVertex> batchVertices_;
    std::vector<std::uint32_t> batchIndices_;
};

}  // namespace engine
