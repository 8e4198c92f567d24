#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/color.h"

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

  private:
    Color color_ = Color::white;
};

}  // namespace engine
