#pragma once

#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace Corvantide {

class TunnelController;

// Builds the enemies' part of the game scene: the spawner with the enemy templates, the
// pick-up manager with the coin, the spike of every lane (on the tube template) and the
// screen shake, which goes between the camera rig and the camera.
void buildEnemies(engine::Scene& scene, TunnelController& tunnels, engine::Transform& cameraRig);

}  // namespace Corvantide
