#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

// A user-interface picture: a sprite, named, tinted by the colour. No sprite (the empty
// name) shows a plain rectangle of the colour.
class Image : public Graphic {
    ENGINE_COMPONENT(engine, Image)

  public:
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name) { sprite_ = std::move(name); }

  private:
    std::string sprite_;
};

}  // namespace engine
