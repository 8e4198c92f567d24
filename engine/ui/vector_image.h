#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

// A user-interface vector image: a stored image by name (VectorLibrary), its view box
// stretched over the element's rectangle, every shape's colour times the tint (the
// Graphic colour with the canvas-group alpha). An unknown name draws nothing.
class VectorImage : public Graphic {
    ENGINE_COMPONENT(engine, VectorImage)

  public:
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name) { imageName_ = std::move(name); }

    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override;

  private:
    std::string imageName_;
};

}  // namespace engine
