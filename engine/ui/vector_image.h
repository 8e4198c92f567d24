#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

// A user-interface vector image: a stored image by name (VectorLibrary), its view box
// stretched over the element's rectangle, every shape's colour times the tint (the
// Graphic colour with the canvas-group alpha). An unknown name draws nothing. Like an
// Image, a raycast target (the default) receives pointer events for its rectangle.
class VectorImage : public Graphic {
    ENGINE_COMPONENT(engine, VectorImage)

  public:
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name) { imageName_ = std::move(name); }

    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool value) { raycastTarget_ = value; }

    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override;

  private:
    std::string imageName_;
    bool raycastTarget_ = true;
};

}  // namespace engine
