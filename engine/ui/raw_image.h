#pragma once

#include <memory>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

class RenderTexture;

// A user-interface element that shows a render texture (what a camera drew into it) over
// its whole rectangle, tinted by the colour. Without a texture it shows nothing. It takes
// no pointer events.
class RawImage : public Graphic {
    ENGINE_COMPONENT(engine, RawImage)

  public:
    const std::shared_ptr<RenderTexture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<RenderTexture> texture) { texture_ = std::move(texture); }

    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override;

  private:
    std::shared_ptr<RenderTexture> texture_;
};

}  // namespace engine
