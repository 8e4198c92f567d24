/*
 * Renders one frame per engine tick: the Render hook runs render(), which sorts the enabled
 * cameras, draws each one, adds the overlay canvases, serves a pending screenshot, presents, and
 * then reports visibility changes. Each camera culls the enabled renderers, turns the rest into
 * draw items, sorts them and hands them to the backend. Cameras stamp what they draw with a shared
 * frame counter, and the visibility step compares those stamps with the flags left by the previous
 * frame. One system at a time is active, and a later one constructed meanwhile stays inert.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Set by the first system constructed and cleared by that same system's destructor. It is not
// owning, and every entry point that must not run twice compares itself with it.
RenderSystem* currentSystem = nullptr;
// Not owned and shared by all render systems, so it stays set when a system is destroyed. Null
// means no canvases are drawn.
CanvasDrawer* canvasDrawer = nullptr;
// Counts the frames rendered in the process (by any render system): the mark of the
// renderers a camera drew in the current one.
std::uint64_t renderedFrame = 0;

// The six planes of a view-projection matrix (inside: dot(n, p) + d >= 0).
struct Frustum {
    Vector4 planes[6];

    // Takes the planes straight from the rows: a point is inside when -w <= x, y, z <= w in clip
    // space, and r3 + r0 is the x >= -w half of that. The planes are in the space the matrix maps
    // from, here the world, so world bounds are tested without transforming them. They are left
    // unnormalised because overlaps() needs only a sign.
    explicit Frustum(const Matrix4x4& m) {
        const Vector4 r0 = m.getRow(0), r1 = m.getRow(1), r2 = m.getRow(2), r3 = m.getRow(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }

    // The box is outside when even its corner farthest along a plane's normal lies behind that
    // plane. With a right edge at x = 10, the plane gives 1 - x / 10: a box centred at 10.4 with
    // extent 0.5 has d = -0.04 and r = 0.05, so it stays, while one at 11 has d = -0.1 and is
    // rejected. The test is conservative: a box near a corner of the view can pass although it is
    // outside.
    bool overlaps(const Bounds& b) const {
        for (const Vector4& p : planes) {
            const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            const float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y +
                            std::fabs(p.z) * b.extents.z;
            if (d + r < 0.0f) return false;
        }
        return true;
    }
};

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()),
      uiMaterial_(Material::create("Unlit/Transparent")),
      uiOpaqueMaterial_(Material::create("Unlit/VertexColor")),
      uiTargetMaterial_(Material::create("Unlit/Transparent")) {
    // A second system returns before it takes the slot or a hook, so engine_ stays null and both
    // render() and the destructor do nothing for it.
    if (currentSystem != nullptr) {
        Console::error("[RenderSystem] A render system is already running; this one draws nothing");
        return;
    }
    currentSystem = this;
    engine_ = Engine::current();
    if (engine_ != nullptr) hook_ = engine_->addHook(FramePhase::Render, [this] { render(); });
}

RenderSystem::~RenderSystem() {
    if (currentSystem != this) return;
    // The engine is not owned and may have gone first, so the pointer is only compared until it
    // proves to be the current engine. The hook captures this and must not outlive the system.
    if (engine_ != nullptr && Engine::current() == engine_) engine_->removeHook(hook_);
    currentSystem = nullptr;
}

RenderSystem* RenderSystem::current() {
    return currentSystem;
}

// Keeps the raw pointer, so the drawer must stay alive until it is replaced or reset to null.
void RenderSystem::setCanvasDrawer(CanvasDrawer* drawer) {
    canvasDrawer = drawer;
}

// A second request before the next frame replaces the first. The result flag is reset so that an
// earlier success is not taken for this one.
void RenderSystem::requestScreenshot(std::string path) {
    screenshotPath_ = std::move(path);
    screenshotWritten_ = false;
}

void RenderSystem::render() {
    if (currentSystem != this) return;
    const int width = Screen::width();
    const int height = Screen::height();
    backend_->beginFrame(width, height);
    // Must advance before any camera draws, because updateVisibility() treats only stamps equal to
    // this value as seen in this frame.
    ++renderedFrame;

    cameras_.clear();
    Camera::allCameras(cameras_);
    // Cameras into textures first, so that the screen's cameras may show their pictures;
    // then by depth, in enabling order for equal depths. An insertion sort: the list is
    // short, and std::stable_sort would allocate a buffer every frame.
    auto before = [](const Camera* a, const Camera* b) {
        // A texture camera of depth 10 comes before a screen camera of depth -1, which comes
        // before one of depth 5. Equal cameras compare false both ways, so the sort never swaps
        // them.
        const bool aTexture = a->targetTexture() != nullptr;
        const bool bTexture = b->targetTexture() != nullptr;
        if (aTexture != bTexture) return aTexture;
        return a->depth() < b->depth();
    };
    for (std::size_t i = 1; i < cameras_.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(cameras_[j], cameras_[j - 1]); --j) {
            std::swap(cameras_[j], cameras_[j - 1]);
        }
    }
    // Set by any camera without a target texture, whatever its clear flags. If all cameras draw
    // into textures, the screen still gets the black clear below.
    bool screenCleared = false;
    for (Camera* camera : cameras_) {
        drawCamera(*camera);
        if (!camera->targetTexture()) screenCleared = true;
    }

    // The last camera may have left a texture or a partial viewport bound, so the whole screen is
    // selected before the clear and the overlay.
    backend_->setTarget(nullptr, 0, 0, width, height);
    if (!screenCleared) backend_->clear(true, Color::black, true);
    if (canvasDrawer != nullptr) {
        // One unit is one pixel: on a 200 x 100 screen x runs from 0 to 200 and y from 0 to 100.
        const Matrix4x4 overlay = Matrix4x4::ortho(0.0f, static_cast<float>(width), 0.0f,
                                                   static_cast<float>(height), -10000.0f, 10000.0f);
        canvasDrawer->drawCanvases(*this, nullptr, overlay);
    }
    backend_->endFrame();

    if (!screenshotPath_.empty()) {
        // The request is taken off before the attempt, so a failure is not retried every frame.
        // The explicit clear is needed because a moved-from string has no guaranteed content.
        std::string path = std::move(screenshotPath_);
        screenshotPath_.clear();
        int w = 0;
        int h = 0;
        if (!readFramePixels(pixels_, w, h)) {
            Console::warning("[RenderSystem] No pixels to write to " + path +
                             ": the headless renderer draws nothing");
            screenshotWritten_ = false;
        } else {
            screenshotWritten_ = Png::writeAtomically(path, w, h, pixels_);
            if (screenshotWritten_) Console::info("[RenderSystem] Screenshot written to " + path);
        }
    }
    backend_->present();
    // Runs last because the messages enter game code that may destroy cameras or renderers, and
    // the raw pointers gathered for drawing are no longer used by then.
    updateVisibility();
}

// Works in two phases: all flags are updated first, then the messages go out, so a receiver that
// asks isVisible() already gets the new answer.
void RenderSystem::updateVisibility() {
    visibilityChanges_.clear();
    for (Renderer* renderer : Renderer::enabledRenderers()) {
        if (renderer->seenInFrame_ == renderedFrame && !renderer->isVisible()) {
            renderer->setVisible(true);
            visibilityChanges_.push_back(VisibilityChange{Ref<Renderer>(renderer), true});
        }
    }
    const auto& visible = Renderer::visibleRenderers();
    // Walks the visible list rather than the enabled one, so a renderer disabled while visible is
    // still reported. Going down from the end lets setVisible(false) remove the current entry
    // without another being skipped.
    for (std::size_t i = visible.size(); i-- > 0;) {
        Renderer* renderer = visible[i];
        if (renderer->seenInFrame_ != renderedFrame) {
            renderer->setVisible(false);
            visibilityChanges_.push_back(VisibilityChange{Ref<Renderer>(renderer), false});
        }
    }
    // The receivers may destroy or deactivate renderers of later changes: each is looked
    // up again through its reference.
    for (const VisibilityChange& change : visibilityChanges_) {
        if (Renderer* renderer = change.renderer.get()) {
            renderer->gameObject()->sendMessage(change.visible ? "OnBecameVisible"
                                                               : "OnBecameInvisible");
        }
    }
}

// The sizes are written even when the read fails, so only the return value tells whether rgba
// holds a picture.
bool RenderSystem::readFramePixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = Screen::width();
    height = Screen::height();
    return backend_->readPixels(nullptr, width, height, rgba);
}

void RenderSystem::drawCamera(Camera& camera) {
    RenderTexture* target = camera.targetTexture().get();
    // A released target is made again by the camera that draws into it.
    if (target != nullptr && !target->isCreated()) target->create();
    const Rect px = camera.pixelRect();
    // The casts drop fractions, so a viewport starting at 33.7 starts at pixel 33.
    backend_->setTarget(target, static_cast<int>(px.x), static_cast<int>(px.y),
                        static_cast<int>(px.width), static_cast<int>(px.height));
    switch (camera.clearFlags()) {
        case CameraClearFlags::SolidColor:
            backend_->clear(true, camera.backgroundColor(), true);
            break;
        case CameraClearFlags::Depth:
            backend_->clear(false, Color::black, true);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    ++backend_->stats().cameras;

    const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const Frustum frustum(viewProjection);
    const Vector3 eye = camera.transform()->position();
    const Vector3 forward = camera.transform()->forward();
    const int mask = camera.cullingMask();

    items_.clear();
    for (Renderer* renderer : Renderer::enabledRenderers()) {
        const int layer = renderer->gameObject()->layer();
        // The range check comes first because shifting by a negative or too large count is
        // undefined. Layer 3 tests the mask bit of value 8. Renderers rejected here do not count
        // as culled.
        if (layer < 0 || layer > 31 || (mask & (1 << layer)) == 0) continue;
        const Bounds bounds = renderer->bounds();
        if (!frustum.overlaps(bounds)) {
            ++backend_->stats().culled;
            continue;
        }
        // The distance of the centre along the view direction, not from the eye: with the eye at z
        // = -10 looking along +z, a centre at z = 2 gives 12 wherever it lies sideways.
        const float depth = dot(bounds.center - eye, forward);
        const auto& materials = renderer->sharedMaterials();
        int parts = 1;
        if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer)) {
            // Skipping here keeps a renderer without a mesh from being marked as seen, and lets
            // drawItem() dereference the mesh unchecked.
            if (!meshRenderer->mesh()) continue;
            parts = meshRenderer->mesh()->subMeshCount();
        }
        // One camera getting this far is enough; a later camera that rejects the renderer does not
        // undo the mark.
        renderer->seenInFrame_ = renderedFrame;
        for (int part = 0; part < parts; ++part) {
            const Material* material = nullptr;
            if (!materials.empty()) {
                // Parts beyond the list reuse its last material: three parts with two materials
                // take entries 0, 1 and 1.
                material = materials[std::min<std::size_t>(part, materials.size() - 1)].get();
            }
            // Covers both an empty list and a null entry, since the material is dereferenced next.
            if (material == nullptr) material = renderer->material();
            items_.push_back(DrawItem{material->renderQueue(), renderer->sortingOrder(),
                                      material->id(), depth, renderer, material, part});
        }
    }
    // The queue number alone decides which rule applies, so an opaque shader raised to a
    // transparent queue is also sorted far first. Sorting order outranks depth: order 1 draws
    // after order 0 even when it is farther away. Items equal in every key may come in any order.
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.queue >= RenderQueue::Transparent) {
            if (a.depth != b.depth) return a.depth > b.depth;  // back to front
            return a.materialId < b.materialId;
        }
        if (a.materialId != b.materialId) return a.materialId < b.materialId;
        return a.depth < b.depth;  // front to back
    });
    for (const DrawItem& item : items_) drawItem(item, camera, viewProjection);

    if (canvasDrawer != nullptr) canvasDrawer->drawCanvases(*this, &camera, viewProjection);
}

void RenderSystem::drawItem(const DrawItem& item, const Camera& camera,
                            const Matrix4x4& viewProjection) {
    Renderer* renderer = item.renderer;
    if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer)) {
        const Mesh& mesh = *meshRenderer->mesh();
        // An empty sub-mesh costs no draw call, though its renderer already counts as seen.
        if (mesh.triangles(item.subMesh).empty()) return;
        const Matrix4x4 model = renderer->transform()->localToWorldMatrix();
        backend_->drawMesh(mesh, item.subMesh, *item.material, viewProjection * model, model);
        return;
    }
    scratchVertices_.clear();
    scratchIndices_.clear();
    const Image2D* texture = nullptr;
    // The geometry must come out in world space, because the draw below passes the view-projection
    // without a model matrix.
    renderer->buildGeometry(camera, scratchVertices_, scratchIndices_, texture);
    if (scratchIndices_.empty()) return;
    backend_->drawDynamic(scratchVertices_.data(), scratchVertices_.size(), scratchIndices_.data(),
                          scratchIndices_.size(), texture, *item.material, viewProjection, true);
}

void RenderSystem::drawUi(const DynamicVertex* vertices, std::size_t vertexCount,
                          const std::uint32_t* indices, std::size_t indexCount,
                          const Image2D* texture, const Matrix4x4& mvp, bool opaque,
                          const std::shared_ptr<RenderTexture>& target) {
    if (indexCount == 0) return;
    // This path ignores both texture and opaque.
    if (target) {
        // What a camera drew: the render texture is the material's picture.
        uiTargetMaterial_->setRenderTexture(Material::kMainTex, target);
        backend_->drawDynamic(vertices, vertexCount, indices, indexCount, nullptr,
                              *uiTargetMaterial_, mvp, false);
        // Drops the shared reference so that the material does not keep the texture alive between
        // draws. The backend therefore has to read the material during the call.
        uiTargetMaterial_->setRenderTexture(Material::kMainTex, nullptr);
        return;
    }
    // A textured draw is blended even when the caller passes opaque.
    const Material& material = opaque && texture == nullptr ? *uiOpaqueMaterial_ : *uiMaterial_;
    backend_->drawDynamic(vertices, vertexCount, indices, indexCount, texture, material, mvp,
                          false);
}

}  // namespace engine
