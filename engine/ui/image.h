#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

// A user-interface picture: a sprite, named (engine::Sprites), tinted by the colour. No
// sprite (the empty name) shows a plain rectangle of the colour; a name that is not
// found is reported once and shows the plain rectangle too. The fill amount cuts the
// picture horizontally (a meter): the left part shows, the texture is cut, not squeezed.
// A raycast target (the default) receives pointer events for its whole rectangle.
class Image : public Graphic {
    ENGINE_COMPONENT(engine, Image)

  public:
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name) {
        sprite_ = std::move(name);
        warnedMissing_ = false;
    }
    // How much of the picture shows, from the left edge: 0 nothing, 1 all (the default).
    // Values outside 0..1 are clamped; not-a-number is refused with a warning.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool value) { raycastTarget_ = value; }

    // One quad over the filled part of the rectangle, with the sprite's picture when
    // there is one; nothing at fill 0.
    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override;

  private:
    std::string sprite_;
    float fillAmount_ = 1.0f;
    bool raycastTarget_ = true;
    mutable bool warnedMissing_ = false;
};

}  // namespace engine
