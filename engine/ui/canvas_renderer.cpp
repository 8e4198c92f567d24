/*
 * Gathers the triangles of the canvases one view shows and sends them in few draw calls.
 * drawCanvases empties the shared buffers, drawCanvas appends each graphic's mesh to them, addRuns
 * cuts that mesh into runs, addRun puts each run into a batch, and drawBatches sends the batches
 * once all canvases are in. Runs and batches refer to the buffers by index, so between the
 * clearing and the last draw the buffers may only grow. A batch holds its runs as a chain that
 * leads from the newest back to the oldest.
 */
#include "engine/ui/canvas_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_walk.h"

namespace engine {

void CanvasRenderer::install() {
    // Built on the first call and kept until the program ends, so the pointer handed over stays
    // valid; later calls hand over the same object.
    static CanvasRenderer renderer;
    RenderSystem::setCanvasDrawer(&renderer);
}

void CanvasRenderer::drawCanvases(RenderSystem& system, const Camera* camera,
                                  const Matrix4x4& viewProjection) {
    detail::rootCanvasesInOrder(canvases_);
    // The canvases of one call share the view, so their elements batch together.
    vertices_.clear();
    indices_.clear();
    // clip_ runs parallel to vertices_: one index names the same corner in both, so they are
    // cleared and filled together.
    clip_.clear();
    targets_.clear();
    runs_.clear();
    batches_.clear();
    for (const Canvas* canvas : canvases_) {
        const RenderMode mode = canvas->renderMode();
        const Camera* own = canvas->worldCamera();
        bool draws = false;
        // A null camera means the overlay pass. A camera canvas whose own camera is missing or
        // inactive is taken here too, since no camera's pass would be expected to show it.
        if (camera == nullptr) {
            draws = mode == RenderMode::ScreenSpaceOverlay ||
                    (mode == RenderMode::ScreenSpaceCamera &&
                     (own == nullptr || !own->isActiveAndEnabled()));
        } else if (mode == RenderMode::ScreenSpaceCamera) {
            draws = own == camera;
        } else if (mode == RenderMode::WorldSpace) {
            const int layer = canvas->gameObject()->layer();
            // The range is tested before the shift because shifting by a negative count or by 32
            // and more is undefined. Layer 5 tests the mask bit of value 32.
            draws = layer >= 0 && layer < 32 && (camera->cullingMask() & (1 << layer)) != 0;
        }
        if (draws) drawCanvas(*canvas, viewProjection);
    }
    drawBatches(system, viewProjection);
    // Render textures are not kept alive by the last frame's draws.
    targets_.clear();
}

namespace {

// How many batches back a run looks for one of its state, and how many earlier runs it
// compares its box with: a bound on the work for canvases with very many elements (a run
// that reaches a bound starts a batch of its own, which is always right).
constexpr int kBatchesLookedBack = 32;
constexpr int kRunsCompared = 256;
// Boxes closer than this (in normalised device coordinates) count as overlapping: the
// rasteriser snaps corners to a fraction of a pixel, so triangles may reach a little
// beyond the box of their corners.
constexpr float kOverlapMargin = 1e-3f;

// Touching boxes overlap, and so do boxes with a gap within the margin: one ending at 0.5 and one
// starting at 0.5005 count as overlapping.
bool overlap(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1,
             float by1) {
    return ax0 <= bx1 + kOverlapMargin && bx0 <= ax1 + kOverlapMargin &&
           ay0 <= by1 + kOverlapMargin && by0 <= ay1 + kOverlapMargin;
}

}  // namespace

void CanvasRenderer::drawCanvas(const Canvas& canvas, const Matrix4x4& viewProjection) {
    detail::walkCanvas(canvas, [&](GameObject& object) {
        const RectTransform* rect = object.getComponent<RectTransform>();
        if (rect == nullptr) return;
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            // An object may carry several graphics; they are drawn in component order.
            auto* graphic = dynamic_cast<const Graphic*>(object.componentAt(i));
            if (graphic == nullptr || !graphic->isRunning()) continue;
            Color tint = graphic->color();
            tint.a *= CanvasGroup::effectiveAlpha(object);
            if (tint.a <= 0.0f) continue;
            mesh_.clear();
            graphic->populateMesh(rect->rect(), tint, mesh_);
            if (mesh_.indices.empty()) continue;
            // Checked before anything is appended, so a refused mesh leaves the shared buffers as
            // they were. addRuns reads indices in threes, and an index past the mesh would name a
            // corner that is not its own.
            bool valid = mesh_.indices.size() % 3 == 0;
            for (std::uint32_t index : mesh_.indices)
                valid = valid && index < mesh_.vertices.size();
            if (!valid) {
                Console::warning("[CanvasRenderer] " + object.name() +
                                     ": refused a mesh with bad triangle indices",
                                 graphic);
                continue;
            }
            const Matrix4x4 toWorld = object.transform()->localToWorldMatrix();
            // Mesh indices count from the element's own first vertex, so they are shifted by what
            // is already stored: with 8 vertices present, index 2 becomes 10.
            const auto firstVertex = static_cast<std::uint32_t>(vertices_.size());
            const auto firstIndex = static_cast<std::uint32_t>(indices_.size());
            for (const Vertex2D& v : mesh_.vertices) {
                const Vector3 p =
                    toWorld.multiplyPoint3x4(Vector3(v.position.x, v.position.y, 0.0f));
                vertices_.push_back(DynamicVertex{p, v.uv, v.color});
                clip_.push_back(viewProjection * Vector4(p.x, p.y, p.z, 1.0f));
            }
            for (std::uint32_t index : mesh_.indices) indices_.push_back(firstVertex + index);
            // Must come before addRuns, which takes the last entry of targets_ as this element's
            // texture.
            if (mesh_.renderTexture) targets_.push_back(mesh_.renderTexture);
            addRuns(firstIndex);
        }
    });
}

void CanvasRenderer::addRuns(std::uint32_t firstIndex) {
    const bool textured = mesh_.image != nullptr || mesh_.renderTexture;
    Run run{};
    run.image = mesh_.image;
    run.target = mesh_.renderTexture ? static_cast<int>(targets_.size()) - 1 : -1;
    run.previousInBatch = -1;
    // Inside out, so the first corner sets both sides. A corner beyond 2 leaves the box too large,
    // never too small: corners all at x = 5 give 2 to 5, still outside the view.
    auto emptyBox = [] { return Box{2.0f, 2.0f, -2.0f, -2.0f, false}; };
    run.box = emptyBox();
    // The corners a run names: it takes only those along into its batch.
    std::uint32_t lowest = ~0u;
    std::uint32_t highest = 0;
    // Needs at least one triangle in the run, which is why callers test indexCount first. Corners
    // 4 to 7 give firstVertex 4 and vertexCount 4.
    auto finish = [&] {
        run.firstVertex = lowest;
        run.vertexCount = highest - lowest + 1;
        addRun(run);
    };
    // Picture and target stay, as they are the same for the whole element.
    auto restart = [&] {
        run.indexCount = 0;
        run.box = emptyBox();
        lowest = ~0u;
        highest = 0;
    };
    for (auto t = static_cast<std::size_t>(firstIndex); t < indices_.size(); t += 3) {
        bool opaque = !textured;
        bool invisible = true;
        Box box = emptyBox();
        for (std::size_t k = t; k < t + 3; ++k) {
            const std::uint32_t index = indices_[k];
            const float alpha = vertices_[index].color.a;
            opaque = opaque && alpha >= 1.0f;
            invisible = invisible && alpha <= 0.0f;
            const Vector4& c = clip_[index];
            const float x = c.x / c.w;
            const float y = c.y / c.w;
            // Written as a negated comparison so that a w that is not a number also fails it. The
            // triangle then counts as covering everything, so it is neither culled nor moved past
            // another batch.
            if (!(c.w > 1e-6f) || !std::isfinite(x) || !std::isfinite(y)) {
                box.everywhere = true;
                continue;
            }
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
        // Blended at alpha 0 in every corner, a triangle leaves every pixel as it was.
        if (invisible || (run.indexCount > 0 && opaque != run.opaque)) {
            if (run.indexCount > 0) finish();
            restart();
            // The run was ended even if the next triangle has the same state, because a run is one
            // unbroken stretch of indices_ and cannot skip a gap.
            if (invisible) continue;
        }
        if (run.indexCount == 0) run.firstIndex = static_cast<std::uint32_t>(t);
        for (std::size_t k = t; k < t + 3; ++k) {
            lowest = std::min(lowest, indices_[k]);
            highest = std::max(highest, indices_[k]);
        }
        run.opaque = opaque;
        run.indexCount += 3;
        run.box.everywhere = run.box.everywhere || box.everywhere;
        run.box.x0 = std::min(run.box.x0, box.x0);
        run.box.y0 = std::min(run.box.y0, box.y0);
        run.box.x1 = std::max(run.box.x1, box.x1);
        run.box.y1 = std::max(run.box.y1, box.y1);
    }
    if (run.indexCount > 0) finish();
}

void CanvasRenderer::addRun(const Run& candidate) {
    const Box& b = candidate.box;
    // Wholly beside or above or below the view: nothing of it would show.
    if (!b.everywhere && (b.x1 < -1.0f || b.x0 > 1.0f || b.y1 < -1.0f || b.y0 > 1.0f)) return;
    const int index = static_cast<int>(runs_.size());
    runs_.push_back(candidate);
    Run& run = runs_.back();
    // Compared by texture and not by index: each element adds its own entry to targets_, so two
    // elements with one texture have different indices.
    const RenderTexture* target = targetOf(run);
    auto overlaps = [](const Box& a, const Box& c) {
        return a.everywhere || c.everywhere ||
               overlap(a.x0, a.y0, a.x1, a.y1, c.x0, c.y0, c.x1, c.y1);
    };
    // Counts across all the batches looked at for this run, not for each batch afresh.
    int compared = 0;
    int looked = 0;
    // Goes from the newest batch to the oldest. After a batch of buttons and one of labels,
    // another button passes the labels if it overlaps none of them and joins the first batch.
    for (std::size_t i = batches_.size(); i-- > 0 && looked < kBatchesLookedBack; ++looked) {
        Batch& batch = batches_[i];
        // Tested before any overlap, since a run that joins is drawn after the runs already in the
        // batch and so still covers them.
        if (batch.image == run.image && batch.target == target && batch.opaque == run.opaque) {
            run.previousInBatch = batch.lastRun;
            batch.lastRun = index;
            batch.box.everywhere = batch.box.everywhere || run.box.everywhere;
            batch.box.x0 = std::min(batch.box.x0, run.box.x0);
            batch.box.y0 = std::min(batch.box.y0, run.box.y0);
            batch.box.x1 = std::max(batch.box.x1, run.box.x1);
            batch.box.y1 = std::max(batch.box.y1, run.box.y1);
            return;
        }
        // A batch drawn later than the one this run would join must not cover any of it.
        if (!overlaps(batch.box, run.box)) continue;
        // The batch box also spans the gaps between its runs. Runs at x -0.5 to -0.4 and 0.4 to
        // 0.5 give a box from -0.5 to 0.5, yet a run near 0 touches neither, so the runs are
        // compared one by one.
        bool blocked = false;
        for (int r = batch.lastRun; r >= 0 && !blocked;
             r = runs_[static_cast<std::size_t>(r)].previousInBatch) {
            blocked = ++compared > kRunsCompared ||
                      overlaps(runs_[static_cast<std::size_t>(r)].box, run.box);
        }
        if (blocked) break;
    }
    // The new run is both first and last; its previousInBatch is still -1 from addRuns, which ends
    // the chain.
    batches_.push_back(Batch{run.image, target, run.opaque, index, index, run.box});
}

void CanvasRenderer::drawBatches(RenderSystem& system, const Matrix4x4& viewProjection) {
    static const std::shared_ptr<RenderTexture> noTarget;
    for (const Batch& batch : batches_) {
        // The chain gives the newest run first, so it is collected here and read backwards to draw
        // the runs in the order they were added.
        runOrder_.clear();
        for (int r = batch.lastRun; r >= 0; r = runs_[static_cast<std::size_t>(r)].previousInBatch)
            runOrder_.push_back(r);
        batchVertices_.clear();
        batchIndices_.clear();
        for (auto it = runOrder_.rbegin(); it != runOrder_.rend(); ++it) {
            const Run& run = runs_[static_cast<std::size_t>(*it)];
            const auto base = static_cast<std::uint32_t>(batchVertices_.size());
            batchVertices_.insert(batchVertices_.end(), vertices_.begin() + run.firstVertex,
                                  vertices_.begin() + run.firstVertex + run.vertexCount);
            // Moves an index from vertices_ to the batch's own copy: index 10 in a run starting at
            // vertex 8, copied to base 4, becomes 6.
            for (std::uint32_t k = run.firstIndex; k < run.firstIndex + run.indexCount; ++k)
                batchIndices_.push_back(indices_[k] - run.firstVertex + base);
        }
        // All runs of a batch share one texture, so the first run's entry serves for the whole
        // draw.
        const Run& first = runs_[static_cast<std::size_t>(batch.firstRun)];
        system.drawUi(
            batchVertices_.data(), batchVertices_.size(), batchIndices_.data(),
            batchIndices_.size(), batch.image, viewProjection, batch.opaque,
            first.target < 0 ? noTarget : targets_[static_cast<std::size_t>(first.target)]);
    }
}

}  // namespace engine
