#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/mesh2d.h"

namespace engine {

// Base of the visible elements: a tint colour (white by default). Drawing belongs to
// the renderer, which multiplies the alpha by the element's CanvasGroup alpha.
class Graphic : public Behaviour {
  public:
    using ThisComponent = Graphic;

    static std::string_view staticTypeName() { return "engine.Graphic"; }
    std::string_view typeName() const override { return staticTypeName(); }

    Color color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

    // Appends this element's triangles for its rectangle `rect` (local space, relative
    // to the pivot) to `out`, tinted by `tint` (the colour with the canvas-group alpha
    // applied). The base draws nothing; each kind of element fills it in.
    virtual void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const {}

  private:
    Color color_ = Color::white;
};

}  // namespace engine
