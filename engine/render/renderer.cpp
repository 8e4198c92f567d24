#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

std::vector<Renderer*>& renderers() {
    static std::vector<Renderer*> list;
    return list;
}

const std::shared_ptr<Material> kNoMaterial;

// The world box around a local box under a placement matrix.
Bounds transformBounds(const Matrix4x4& m, const Vector3& center, const Vector3& extents) {
    Bounds b;
    b.center = m.multiplyPoint3x4(center);
    for (int row = 0; row < 3; ++row) {
        float e = std::fabs(m(row, 0)) * extents.x + std::fabs(m(row, 1)) * extents.y +
                  std::fabs(m(row, 2)) * extents.z;
        (row == 0 ? b.extents.x : row == 1 ? b.extents.y : b.extents.z) = e;
    }
    return b;
}
}  // namespace

Renderer::Renderer(const Renderer& other)
    : Behaviour(other), materials_(other.materials_), sortingOrder_(other.sortingOrder_) {}

Renderer::~Renderer() {
    if (listIndex_ != kNotListed) onDisable();
}

const std::shared_ptr<Material>& Renderer::sharedMaterial() const {
    return materials_.empty() ? kNoMaterial : materials_[0];
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_[0] = std::move(material);
    }
    ownsCopy_ = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownsCopy_ = false;
}

Material* Renderer::material() {
    if (!ownsCopy_) {
        std::shared_ptr<Material> copy = materials_.empty() || !materials_[0]
                                             ? Material::create(defaultShader())
                                             : std::make_shared<Material>(*materials_[0]);
        copy->name += " (Instance)";
        if (materials_.empty()) {
            materials_.push_back(std::move(copy));
        } else {
            materials_[0] = std::move(copy);
        }
        ownsCopy_ = true;
    }
    return materials_[0].get();
}

const std::vector<Renderer*>& Renderer::enabledRenderers() {
    return renderers();
}

void Renderer::onEnable() {
    if (listIndex_ != kNotListed) return;
    listIndex_ = renderers().size();
    renderers().push_back(this);
}

void Renderer::onDisable() {
    if (listIndex_ == kNotListed) return;
    auto& list = renderers();
    Renderer* last = list.back();
    list[listIndex_] = last;
    last->listIndex_ = listIndex_;
    list.pop_back();
    listIndex_ = kNotListed;
}

Bounds MeshRenderer::bounds() const {
    if (!mesh_) return Bounds{transform()->position(), Vector3()};
    return transformBounds(transform()->localToWorldMatrix(), mesh_->boundsCenter(),
                           mesh_->boundsExtents());
}

void LineRenderer::setPosition(int index, const Vector3& position) {
    if (index >= 0 && index < positionCount())
        positions_[static_cast<std::size_t>(index)] = position;
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Bounds{transform()->position(), Vector3()};
    Vector3 lo = positions_[0];
    Vector3 hi = lo;
    for (const Vector3& p : positions_) {
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const float pad = std::max(std::fabs(startWidth), std::fabs(endWidth)) * 0.5f;
    Vector3 center = (lo + hi) * 0.5f;
    Vector3 extents = (hi - lo) * 0.5f + Vector3(pad, pad, pad);
    if (useWorldSpace) return Bounds{center, extents};
    return transformBounds(transform()->localToWorldMatrix(), center, extents);
}

Vector2 SpriteRenderer::size() const {
    if (!sprite_ || pixelsPerUnit <= 0.0f) return Vector2();
    return Vector2(static_cast<float>(sprite_->width()) / pixelsPerUnit,
                   static_cast<float>(sprite_->height()) / pixelsPerUnit);
}

Bounds SpriteRenderer::bounds() const {
    Vector2 s = size();
    return transformBounds(transform()->localToWorldMatrix(), Vector3(),
                           Vector3(s.x * 0.5f, s.y * 0.5f, 0.0f));
}

}  // namespace engine
