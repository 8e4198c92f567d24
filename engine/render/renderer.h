#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/render_backend.h"

namespace engine {

class Camera;
class Mesh;
class Texture2D;
struct Image2D;

// World bounds of a renderer: a box by its centre and half size.
struct Bounds {
    Vector3 center;
    Vector3 extents;
};

// Base of the components that draw in the world. Each holds one material per sub-mesh
// (shared between renderers), or its own copy made by material(). Enabled renderers on
// active objects are drawn by every camera whose culling mask has their object's layer.
//
// Visibility: a renderer is visible while some camera draws it (its layer in the
// camera's mask and its bounds in the camera's view). When a rendered frame changes that
// answer, the render system sends the message "OnBecameVisible" or "OnBecameInvisible"
// by name to the renderer's object, after the frame is drawn; headless runs too, since
// the null backend walks the same cameras. A renderer that is disabled, or whose object
// is deactivated, becomes invisible at the next rendered frame (a deactivated object
// receives no message).
class Renderer : public Behaviour {
  public:
    using ThisComponent = Renderer;
    static std::string_view staticTypeName() { return "engine.Renderer"; }
    std::string_view typeName() const override { return staticTypeName(); }

    Renderer() = default;
    Renderer(const Renderer& other);
    ~Renderer() override;

    // The first material, shared with whoever else holds it.
    const std::shared_ptr<Material>& sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the first material, made on the first call (from the
    // shared one, or the default when none is set); changes reach only this renderer.
    Material* material();

    // Whether a camera drew it in the last rendered frame.
    bool isVisible() const { return visibleIndex_ != kNotVisible; }

    // Order among renderers of one render queue before depth (higher draws later).
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    virtual Bounds bounds() const = 0;

    // For renderers whose triangles are made on the CPU for the camera drawing them
    // (lines, sprites, particles, vector images; not MeshRenderer): appends world-space
    // vertices and indices (indices count from the first vertex appended) and may name the
    // picture to sample (null: the material's "_MainTex", else white). Nothing appended
    // draws nothing. Renderers in other modules (particles) draw through this.
    virtual void buildGeometry(const Camera& camera, std::vector<DynamicVertex>& vertices,
                               std::vector<std::uint32_t>& indices, const Image2D*& texture) {}

    // Enabled renderers on active objects, for the render system.
    static const std::vector<Renderer*>& enabledRenderers();
    // The renderers visible in the last rendered frame.
    static const std::vector<Renderer*>& visibleRenderers();

  protected:
    void onEnable() override;
    void onDisable() override;
    // The material a renderer without any draws with.
    virtual const char* defaultShader() const { return "Unlit/Color"; }

  private:
    friend class RenderSystem;
    static constexpr std::size_t kNotVisible = static_cast<std::size_t>(-1);
    void setVisible(bool visible);

    std::vector<std::shared_ptr<Material>> materials_;
    bool ownsCopy_ = false;
    int sortingOrder_ = 0;
    std::size_t listIndex_ = static_cast<std::size_t>(-1);
    // The render system's frame in which a camera last drew it.
    std::uint64_t seenInFrame_ = 0;
    std::size_t visibleIndex_ = kNotVisible;
};

// Draws a runtime mesh, sub-mesh i with material i (the last material for the rest).
class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(engine, MeshRenderer)

  public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    Bounds bounds() const override;

  private:
    std::shared_ptr<Mesh> mesh_;
};

// A strip through points: width and colour blend from start to end along the line; a
// loop joins the last point to the first. Faces the camera that draws it. Texture
// coordinates run from u 0 at the first point to 1 at the last (by length), v across: a
// textured material stretches its picture along the strip once, or repeats it by its
// texture scale on a repeating texture.
class LineRenderer : public Renderer {
    ENGINE_COMPONENT(engine, LineRenderer)

  public:
    const std::vector<Vector3>& positions() const { return positions_; }
    void setPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    int positionCount() const { return static_cast<int>(positions_.size()); }
    void setPosition(int index, const Vector3& position);
    // World positions (the default) or positions in the object's space.
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    // Both widths are multiplied by it.
    float widthMultiplier = 1.0f;
    // The least width on screen, in pixels of the drawing camera (0: none): a line far
    // from the camera, or thinner than a pixel, still shows at this width.
    float minPixelWidth = 0.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;

    Bounds bounds() const override;
    void buildGeometry(const Camera& camera, std::vector<DynamicVertex>& vertices,
                       std::vector<std::uint32_t>& indices, const Image2D*& texture) override;

  protected:
    const char* defaultShader() const override { return "Unlit/VertexColor"; }

  private:
    std::vector<Vector3> positions_;
};

// A picture on a quad in the object's x-y plane, centred on it, `pixelsPerUnit` texture
// pixels to one world unit; tinted by the colour and alpha blended.
class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(engine, SpriteRenderer)

  public:
    const std::shared_ptr<Texture2D>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Texture2D> sprite) { sprite_ = std::move(sprite); }
    Color color = Color::white;
    float pixelsPerUnit = 100.0f;
    bool flipX = false;
    bool flipY = false;
    // Size in world units before the object's scale (zero without a sprite).
    Vector2 size() const;

    Bounds bounds() const override;
    void buildGeometry(const Camera& camera, std::vector<DynamicVertex>& vertices,
                       std::vector<std::uint32_t>& indices, const Image2D*& texture) override;

  protected:
    const char* defaultShader() const override { return "Unlit/Transparent"; }

  private:
    std::shared_ptr<Texture2D> sprite_;
};

}  // namespace engine
