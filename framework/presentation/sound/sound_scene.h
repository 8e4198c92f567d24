#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

// The framework's sound objects for the boot scene: the persistent listener, the sound
// controller with its voice and library templates (the framework's own sounds from
// assets/sound/), and its boot item.
class SoundScene {
  public:
    // Builds them in the scene and answers the object that carries the SoundBooter.
    static engine::GameObject* build(engine::Scene& scene);
};
