#pragma once

#include <string>
#include <utility>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/mesh2d.h"
#include "engine/render/renderer.h"

namespace engine {

// A stored vector image (VectorLibrary) in the world, in the object's x-y plane:
// `pixelsPerUnit` view-box units make one world unit and the view box's point at `pivot`
// stands at the object's position. Every shape's colour is multiplied by `color` (the
// tint, with its alpha). Drawn with a transparent material ("Unlit/Transparent" unless
// one is set), which material() and setSharedMaterial() read and replace. An unknown
// image name draws nothing (the library warns once).
class VectorRenderer : public Renderer {
    ENGINE_COMPONENT(engine, VectorRenderer)

  public:
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name) {
        imageName_ = std::move(name);
        cacheValid_ = false;
    }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Above 0; other values are refused with a warning.
    void setPixelsPerUnit(float pixelsPerUnit);
    Vector2 pivot() const { return pivot_; }
    void setPivot(const Vector2& pivot) {
        pivot_ = pivot;
        cacheValid_ = false;
    }
    Color color = Color::white;

    Bounds bounds() const override;
    void buildGeometry(const Camera& camera, std::vector<DynamicVertex>& vertices,
                       std::vector<std::uint32_t>& indices, const Image2D*& texture) override;

  protected:
    const char* defaultShader() const override { return "Unlit/Transparent"; }

  private:
    // The image's triangles in the object's space, untinted, made again after a change.
    const Mesh2D& localMesh() const;

    std::string imageName_;
    float pixelsPerUnit_ = 100.0f;
    Vector2 pivot_{0.5f, 0.5f};
    mutable Mesh2D cache_;
    mutable Vector2 cacheMin_;
    mutable Vector2 cacheMax_;
    mutable bool cacheValid_ = false;
};

}  // namespace engine
