#include "games/corvantide/player_unit.h"

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace Corvantide {

namespace {

// Read by every aiming enemy and by the camera each frame: the scene walk runs only when
// the cached ship is gone.
PlayerUnit* ship() {
    static engine::Ref<PlayerUnit> cache;
    if (PlayerUnit* found = cache.get()) return found;
    PlayerUnit* found = engine::findObjectOfType<PlayerUnit>();
    cache = found;
    return found;
}

}  // namespace

float PlayerUnit::currentEdgePoint() {
    PlayerUnit* s = ship();
    return s != nullptr ? s->currEdgePoint : 0.0f;
}

float PlayerUnit::destinationEdgePoint() {
    PlayerUnit* s = ship();
    return s != nullptr ? s->destEdgePoint : 0.0f;
}

}  // namespace Corvantide
