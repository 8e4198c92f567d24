#include "engine/ui/canvas_renderer.h"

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
    static CanvasRenderer renderer;
    RenderSystem::setCanvasDrawer(&renderer);
}

void CanvasRenderer::drawCanvases(RenderSystem& system, const Camera* camera,
                                  const Matrix4x4& viewProjection) {
    detail::rootCanvasesInOrder(canvases_);
    for (const Canvas* canvas : canvases_) {
        const RenderMode mode = canvas->renderMode();
        const Camera* own = canvas->worldCamera();
        bool draws = false;
        if (camera == nullptr) {
            draws = mode == RenderMode::ScreenSpaceOverlay ||
                    (mode == RenderMode::ScreenSpaceCamera &&
                     (own == nullptr || !own->isActiveAndEnabled()));
        } else if (mode == RenderMode::ScreenSpaceCamera) {
            draws = own == camera;
        } else if (mode == RenderMode::WorldSpace) {
            const int layer = canvas->gameObject()->layer();
            draws = layer >= 0 && layer < 32 && (camera->cullingMask() & (1 << layer)) != 0;
        }
        if (draws) drawCanvas(system, *canvas, viewProjection);
    }
}

void CanvasRenderer::drawCanvas(RenderSystem& system, const Canvas& canvas,
                                const Matrix4x4& viewProjection) {
    batchImage_ = nullptr;
    batchOpaque_ = false;
    batchTarget_.reset();
    vertices_.clear();
    indices_.clear();
    detail::walkCanvas(canvas, [&](GameObject& object) {
        const RectTransform* rect = object.getComponent<RectTransform>();
        if (rect == nullptr) return;
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            auto* graphic = dynamic_cast<const Graphic*>(object.componentAt(i));
            if (graphic == nullptr || !graphic->isRunning()) continue;
            Color tint = graphic->color();
            tint.a *= CanvasGroup::effectiveAlpha(object);
            if (tint.a <= 0.0f) continue;
            mesh_.clear();
            graphic->populateMesh(rect->rect(), tint, mesh_);
            if (mesh_.indices.empty()) continue;
            bool valid = mesh_.indices.size() % 3 == 0;
            for (std::uint32_t index : mesh_.indices)
                valid = valid && index < mesh_.vertices.size();
            if (!valid) {
                Console::warning("[CanvasRenderer] " + object.name() +
                                     ": refused a mesh with bad triangle indices",
                                 graphic);
                continue;
            }
            // Untextured, fully opaque elements draw without blending: a batch changes with
            // the picture and with that.
            bool opaque = mesh_.image == nullptr;
            for (const Vertex2D& v : mesh_.vertices) opaque = opaque && v.color.a >= 1.0f;
            opaque = opaque && !mesh_.renderTexture;
            if ((mesh_.image != batchImage_ || opaque != batchOpaque_ ||
                 mesh_.renderTexture != batchTarget_) &&
                !indices_.empty())
                flush(system, viewProjection);
            batchImage_ = mesh_.image;
            batchOpaque_ = opaque;
            batchTarget_ = mesh_.renderTexture;
            const Matrix4x4 toWorld = object.transform()->localToWorldMatrix();
            const auto base = static_cast<std::uint32_t>(vertices_.size());
            for (const Vertex2D& v : mesh_.vertices) {
                vertices_.push_back(DynamicVertex{
                    toWorld.multiplyPoint3x4(Vector3(v.position.x, v.position.y, 0.0f)), v.uv,
                    v.color});
            }
            for (std::uint32_t index : mesh_.indices) indices_.push_back(base + index);
        }
    });
    flush(system, viewProjection);
    batchTarget_.reset();
}

void CanvasRenderer::flush(RenderSystem& system, const Matrix4x4& viewProjection) {
    system.drawUi(vertices_.data(), vertices_.size(), indices_.data(), indices_.size(), batchImage_,
                  viewProjection, batchOpaque_, batchTarget_);
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
