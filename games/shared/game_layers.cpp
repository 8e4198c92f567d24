/*
 * Registers the header's layer numbers with their names, one call for each. A layer added to the
 * header needs its own call here, with its string view turned into a std::string.
 */
#include "games/shared/game_layers.h"

#include <string>

#include "engine/core/layer_mask.h"

namespace Tovin::GameLayers {

void nameLayers() {
    engine::LayerMask::setLayerName(kAsteroid, std::string(kAsteroidName));
    engine::LayerMask::setLayerName(kShieldCheck, std::string(kShieldCheckName));
    engine::LayerMask::setLayerName(kPlayfield, std::string(kPlayfieldName));
    engine::LayerMask::setLayerName(kShot, std::string(kShotName));
    engine::LayerMask::setLayerName(kBulletTime, std::string(kBulletTimeName));
    engine::LayerMask::setLayerName(kGolfBall, std::string(kGolfBallName));
    engine::LayerMask::setLayerName(kParticleView, std::string(kParticleViewName));
}

}  // namespace Tovin::GameLayers
