/*
 * Fits root screen-space canvases to the screen or to a camera's view. Enabled canvases register
 * in a shared list, which forceUpdateCanvases() and the draw-order query read. refresh() does the
 * layout: it takes the scale factor, sizes the RectTransform in canvas units, then places and
 * scales the Transform so those units fill the screen or view. Which canvas is the root is worked
 * out from the parent chain on each call, so reparenting or disabling a canvas needs no
 * bookkeeping here.
 */
#include "engine/ui/canvas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_walk.h"

namespace engine {

namespace {
// Enabled canvases in the order they were enabled.
std::vector<Ref<Canvas>>& enabledCanvases() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

// The first enabled canvas strictly above `t`.
Canvas* enabledCanvasAbove(const Transform* t) {
    // The walk begins at the parent, so a canvas never finds itself; disabled canvases are passed
    // over.
    for (Transform* p = t->parent(); p != nullptr; p = p->parent()) {
        if (Canvas* c = p->getComponent<Canvas>(); c != nullptr && c->enabled()) return c;
    }
    return nullptr;
}
}  // namespace

RenderMode Canvas::renderMode() const {
    const Canvas* root = rootCanvas();
    // The recursion ends after one step, because the outermost canvas is its own root.
    return root == this ? renderMode_ : root->renderMode();
}

void Canvas::setRenderMode(RenderMode mode) {
    renderMode_ = mode;
    if (isRunning()) refresh();
}

Camera* Canvas::worldCamera() const {
    return worldCamera_.get();
}

void Canvas::setWorldCamera(Camera* camera) {
    worldCamera_ = Ref<Camera>(camera);
    if (isRunning()) refresh();
}

void Canvas::setPlaneDistance(float distance) {
    planeDistance_ = distance;
    if (isRunning()) refresh();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (renderMode_ != RenderMode::WorldSpace) {
        // The scaler is looked up on the root only, and it wins over a value stored by
        // setScaleFactor(). In world space it is ignored.
        if (const CanvasScaler* scaler = getComponent<CanvasScaler>();
            scaler != nullptr && scaler->enabled()) {
            return scaler->scaleFactorFor(static_cast<float>(Screen::width()),
                                          static_cast<float>(Screen::height()));
        }
    }
    return scaleFactor_;
}

void Canvas::setScaleFactor(float factor) {
    // refresh() divides the screen size by this factor, so zero must not get in.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        Console::warning(fmt::format("[Canvas] {}: refused scale factor {}", name(), factor), this);
        return;
    }
    scaleFactor_ = factor;
    if (isRunning()) refresh();
}

bool Canvas::isRootCanvas() const {
    return enabledCanvasAbove(transform()) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Each step jumps to the next enabled canvas above, so the last one found is the outermost.
    for (Canvas* c = enabledCanvasAbove(transform()); c != nullptr;
         c = enabledCanvasAbove(c->transform())) {
        root = c;
    }
    return const_cast<Canvas*>(root);
}

RectTransform* Canvas::rectTransform() const {
    return getComponent<RectTransform>();
}

void Canvas::refresh() {
    if (!isRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
    RectTransform* rect = rectTransform();
    if (rect == nullptr) return;

    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    const float factor = scaleFactor();

    // Only set what differs, so a steady canvas costs no relayout of its children.
    if (rect->anchorMin() != Vector2::zero) rect->setAnchorMin(Vector2::zero);
    // With both anchors at one point, sizeDelta is the rectangle's full size and does not depend
    // on a parent.
    if (rect->anchorMax() != Vector2::zero) rect->setAnchorMax(Vector2::zero);
    if (rect->pivot() != Vector2(0.5f, 0.5f)) rect->setPivot(Vector2(0.5f, 0.5f));
    // On a 1920 x 1080 screen with factor 2 the canvas is 960 x 540 units, and a scale of 2 brings
    // it back to 1920 x 1080 pixels.
    Vector2 size(width / factor, height / factor);
    if (rect->sizeDelta() != size) rect->setSizeDelta(size);

    Transform* t = transform();
    const Camera* camera = worldCamera_.get();
    if (renderMode_ == RenderMode::ScreenSpaceCamera && camera != nullptr) {
        const Transform* view = camera->transform();
        // Height of the view at the plane, in world units. The orthographic size is half the
        // height; in perspective it grows with distance, so distance 100 and a 60 degree field of
        // view give about 115.5.
        float viewHeight =
            camera->orthographic()
                ? 2.0f * camera->orthographicSize()
                : 2.0f * planeDistance_ * std::tan(camera->fieldOfView() * 0.5f * Mathf::Deg2Rad);
        // World units per pixel times pixels per canvas unit. With an orthographic size of 5,
        // height 1080 and factor 2 this is 10 / 1080 * 2, about 0.0185, so the 540 units of canvas
        // height span the 10 units of view.
        float unit = viewHeight / height * factor;
        t->setPosition(view->position() + view->forward() * planeDistance_);
        t->setRotation(view->rotation());
        t->setLocalScale(Vector3(unit, unit, unit));
    } else {
        t->setPosition(Vector3(width * 0.5f, height * 0.5f, 0.0f));
        t->setRotation(Quaternion::identity);
        t->setLocalScale(Vector3(factor, factor, factor));
    }
}

void Canvas::forceUpdateCanvases() {
    // Copy: a refresh may enable or disable canvases.
    std::vector<Ref<Canvas>> canvases = enabledCanvases();
    for (const Ref<Canvas>& ref : canvases) {
        // Checked at each turn, since an earlier refresh in this loop may have stopped or
        // destroyed a canvas in the copy.
        if (Canvas* c = ref.get(); c != nullptr && c->isRunning()) c->refresh();
    }
}

namespace detail {
void rootCanvasesInOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (const Ref<Canvas>& ref : enabledCanvases()) {
        Canvas* c = ref.get();
        if (c != nullptr && c->isRunning() && c->isRootCanvas()) out.push_back(c);
    }
    // Stable, so canvases with equal sorting order stay in the order they were enabled.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
}
}  // namespace detail

void Canvas::onEnable() {
    CanvasRenderer::install();
    auto& canvases = enabledCanvases();
    if (std::find(canvases.begin(), canvases.end(), this) == canvases.end()) {
        canvases.emplace_back(this);
    }
    refresh();
}

void Canvas::onDisable() {
    // Also sweeps out references whose canvas is already gone.
    std::erase_if(enabledCanvases(),
                  [this](const Ref<Canvas>& c) { return c.get() == this || !c; });
}

void Canvas::lateUpdate() {
    // The scene may add the RectTransform after the canvas; by the first late-frame step
    // it is bad scene data.
    if (!warnedNoRect_ && isRootCanvas() && renderMode_ != RenderMode::WorldSpace &&
        rectTransform() == nullptr) {
        Console::warning(
            fmt::format("[Canvas] {} has no RectTransform: its layout is not applied", name()),
            this);
        warnedNoRect_ = true;
    }
    // Runs each late frame because nothing here is notified when the screen size, camera or parent
    // chain changes.
    refresh();
}

}  // namespace engine
