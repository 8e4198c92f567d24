/*
 * Keeps two process-wide lists, of enabled and of visible renderers, and turns lines and sprites
 * into world-space triangles. Each renderer remembers its slot in both lists, so leaving one moves
 * the last entry into the gap without a search, and the lists keep no fixed order. Materials stay
 * shared until material() swaps a clone into slot 0. The buildGeometry() overrides append to the
 * caller's arrays and offset their indices by the vertices already there.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Must equal the initial value of listIndex_ in the header, or a new renderer would count as
// listed.
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

std::vector<Renderer*>& renderers() {
    static std::vector<Renderer*> list;
    return list;
}

std::vector<Renderer*>& visibleList() {
    static std::vector<Renderer*> list;
    return list;
}

// Lets sharedMaterial() return a reference that outlives the call when there are no materials.
const std::shared_ptr<Material> kNoMaterial;

// The world box around a local box under a placement matrix.
Bounds transformBounds(const Matrix4x4& m, const Vector3& center, const Vector3& extents) {
    Bounds b;
    b.center = m.multiplyPoint3x4(center);
    for (int row = 0; row < 3; ++row) {
        // Absolute values add up the reach of all three local axes, so the box still encloses a
        // turned one: extents (1, 1, 0) turned 45 degrees about z give x = 0.707 + 0.707 = 1.414.
        float e = std::fabs(m(row, 0)) * extents.x + std::fabs(m(row, 1)) * extents.y +
                  std::fabs(m(row, 2)) * extents.z;
        (row == 0 ? b.extents.x : row == 1 ? b.extents.y : b.extents.z) = e;
    }
    return b;
}

Vector3 normalised(const Vector3& v) {
    const float length = v.magnitude();
    return length > 1e-12f ? v * (1.0f / length) : Vector3();
}
}  // namespace

// The list slots keep their defaults, so the copy starts in neither list. ownsCopy_ starts false
// too, so material() on the copy clones again.
Renderer::Renderer(const Renderer& other)
    : Behaviour(other), materials_(other.materials_), sortingOrder_(other.sortingOrder_) {}

// Both lists hold raw pointers, so a renderer must leave them before it dies.
Renderer::~Renderer() {
    if (listIndex_ != kNotListed) onDisable();
    setVisible(false);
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
    // Others may hold the new material, so the next material() call has to clone it.
    ownsCopy_ = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownsCopy_ = false;
}

// Clones slot 0 only. The pointer is owned by materials_, so setting another first material can
// end its life.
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

const std::vector<Renderer*>& Renderer::visibleRenderers() {
    return visibleList();
}

void Renderer::setVisible(bool visible) {
    if (visible == isVisible()) return;
    auto& list = visibleList();
    if (visible) {
        visibleIndex_ = list.size();
        list.push_back(this);
        return;
    }
    // Taking A from [A, B, C] moves C to slot 0, records 0 as C's index and leaves [C, B].
    Renderer* last = list.back();
    list[visibleIndex_] = last;
    last->visibleIndex_ = visibleIndex_;
    list.pop_back();
    // Comes last because, when this renderer is itself the last entry, the swap has just written
    // its old slot back.
    visibleIndex_ = kNotVisible;
}

void Renderer::onEnable() {
    if (listIndex_ != kNotListed) return;
    listIndex_ = renderers().size();
    renderers().push_back(this);
}

// Uses the same swap as setVisible(), but leaves the visible list alone.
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

// An index outside the list is ignored; the list does not grow.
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
    // Half the widest part, added on every side because the strip turns with the camera: widths
    // 0.1 and 0.3 with multiplier 2 give 0.3 * 2 * 0.5 = 0.3.
    const float pad =
        std::max(std::fabs(startWidth), std::fabs(endWidth)) * std::fabs(widthMultiplier) * 0.5f;
    Vector3 center = (lo + hi) * 0.5f;
    Vector3 extents = (hi - lo) * 0.5f + Vector3(pad, pad, pad);
    if (useWorldSpace) return Bounds{center, extents};
    return transformBounds(transform()->localToWorldMatrix(), center, extents);
}

void LineRenderer::buildGeometry(const Camera& camera, std::vector<DynamicVertex>& vertices,
                                 std::vector<std::uint32_t>& indices, const Image2D*&) {
    const std::size_t n = positions_.size();
    if (n < 2) return;
    const Matrix4x4 toWorld =
        useWorldSpace ? Matrix4x4::identity : transform()->localToWorldMatrix();
    // A loop visits its first point again at the end: 3 points give 4 vertex pairs and 3 quads.
    const std::size_t count = loop ? n + 1 : n;
    auto point = [&](std::size_t i) { return toWorld.multiplyPoint3x4(positions_[i % n]); };
    float total = 0.0f;
    for (std::size_t i = 1; i < count; ++i) total += (point(i) - point(i - 1)).magnitude();
    const Vector3 eye = camera.transform()->position();
    const Vector3 forward = camera.transform()->forward();
    // World units that one pixel of the camera spans at a point.
    const float pixelsHigh = static_cast<float>(std::max(1, camera.pixelHeight()));
    auto pixelSize = [&](const Vector3& p) {
        if (camera.orthographic()) return 2.0f * camera.orthographicSize() / pixelsHigh;
        // Holding depth at the near plane or beyond keeps points behind the camera from giving a
        // negative size. Depth 10, a 90 degree view and 1000 pixels give 2 * 10 * 1 / 1000 = 0.02.
        const float depth = std::max(Vector3::dot(p - eye, forward), camera.nearClipPlane());
        return 2.0f * depth * std::tan(0.5f * camera.fieldOfView() * Mathf::Deg2Rad) / pixelsHigh;
    };
    const auto first = static_cast<std::uint32_t>(vertices.size());
    float along = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = point(i);
        if (i > 0) along += (p - point(i - 1)).magnitude();
        Vector3 tangent;
        if (loop) {
            // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping at i =
            // 0; point() folds it back into range.
            tangent = point(i + 1) - point(i + n - 1);
        } else {
            tangent = point(std::min(i + 1, n - 1)) - point(i > 0 ? i - 1 : 0);
        }
        const Vector3 view = camera.orthographic() ? forward : p - eye;
        // Perpendicular to both line and view. Where the line points straight at the eye this is
        // zero, and both vertices fall on p.
        const Vector3 side = normalised(Vector3::cross(normalised(tangent), normalised(view)));
        const float t = total > 0.0f ? along / total : 0.0f;
        float half = 0.5f * widthMultiplier * (startWidth + (endWidth - startWidth) * t);
        if (minPixelWidth > 0.0f) half = std::max(half, 0.5f * minPixelWidth * pixelSize(p));
        const Color color = Color::lerp(startColor, endColor, t);
        vertices.push_back(DynamicVertex{p - side * half, Vector2(t, 0.0f), color});
        vertices.push_back(DynamicVertex{p + side * half, Vector2(t, 1.0f), color});
        if (i > 0) {
            // Joins pair i - 1 to pair i: for i = 2 the triangles are 2, 3, 5 and 2, 5, 4, counted
            // from first.
            const auto base = first + static_cast<std::uint32_t>(2 * (i - 1));
            for (std::uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) indices.push_back(base + k);
        }
    }
}

Vector2 SpriteRenderer::size() const {
    // 200 pixels at 100 per unit give 2 units; the guard also avoids dividing by zero.
    if (!sprite_ || pixelsPerUnit <= 0.0f) return Vector2();
    return Vector2(static_cast<float>(sprite_->width()) / pixelsPerUnit,
                   static_cast<float>(sprite_->height()) / pixelsPerUnit);
}

Bounds SpriteRenderer::bounds() const {
    Vector2 s = size();
    return transformBounds(transform()->localToWorldMatrix(), Vector3(),
                           Vector3(s.x * 0.5f, s.y * 0.5f, 0.0f));
}

void SpriteRenderer::buildGeometry(const Camera&, std::vector<DynamicVertex>& vertices,
                                   std::vector<std::uint32_t>& indices, const Image2D*& texture) {
    if (!sprite_) return;
    texture = &sprite_->image();
    const Vector2 s = size();
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    const float u0 = flipX ? 1.0f : 0.0f;
    const float v0 = flipY ? 1.0f : 0.0f;
    const auto first = static_cast<std::uint32_t>(vertices.size());
    const Vector2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (const Vector2& c : corners) {
        const Vector3 local(c.x * s.x, c.y * s.y, 0.0f);
        // With flipX, left corners sample u = 1 and right ones 1 - 1 = 0. Only the picture
        // mirrors; the corners and winding stay.
        const Vector2 uv(c.x < 0 ? u0 : 1.0f - u0, c.y < 0 ? v0 : 1.0f - v0);
        vertices.push_back(DynamicVertex{toWorld.multiplyPoint3x4(local), uv, color});
    }
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + k);
}

}  // namespace engine
