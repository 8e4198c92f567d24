#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

// A user-interface picture: a sprite, named (engine::Sprites), tinted by the colour. No
// sprite (the empty name) shows a plain rectangle of the colour; a name that is not
// found is reported once and shows the plain rectangle too. A raycast target (the
// default) receives pointer events for its rectangle.
class Image : public Graphic {
    ENGINE_COMPONENT(engine, Image)

  public:
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name) {
        sprite_ = std::move(name);
        warnedMissing_ = false;
    }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool value) { raycastTarget_ = value; }

    // One quad over the rectangle, with the sprite's picture when there is one.
    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override;

  private:
    std::string sprite_;
    bool raycastTarget_ = true;
    mutable bool warnedMissing_ = false;
};

}  // namespace engine
