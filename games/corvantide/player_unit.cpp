#include "games/corvantide/player_unit.h"

#include "engine/core/game_object.h"

namespace Corvantide {

float PlayerUnit::currentEdgePoint() {
    PlayerUnit* ship = engine::findObjectOfType<PlayerUnit>();
    return ship != nullptr ? ship->currEdgePoint : 0.0f;
}

float PlayerUnit::destinationEdgePoint() {
    PlayerUnit* ship = engine::findObjectOfType<PlayerUnit>();
    return ship != nullptr ? ship->destEdgePoint : 0.0f;
}

}  // namespace Corvantide
