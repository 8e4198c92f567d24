#pragma once

#include <limits>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace Corvantide {

class Movement;
class PlayerUnit;

// The ship's gun: while the ship lets it (canFire) and play runs, fires the round's shot
// template at firingRate shots per second of engine time, from the ship's edge point
// (or its lane's centre), into the pool's projectile parent.
class PlayerGun : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, PlayerGun)

  public:
    // Scene settings.
    engine::Ref<engine::GameObject> bulletTemplate;
    engine::Ref<engine::GameObject> diagonalBulletTemplate;
    float firingRate = 8.0f;
    bool snapToSegmentCentre = true;

    // State.
    bool canFire = false;
    engine::Ref<PlayerUnit> player;
    float lastFireTime = -std::numeric_limits<float>::infinity();
    engine::Ref<engine::GameObject> bulletToUse;
    bool disabledByChallenge = false;
    bool inaccurate = false;
    engine::Ref<Movement> _movement;

    // The movement among the gun's parents, looked up on first use.
    Movement* movement();
    // Fires one shot now (the checks of the frame step are the caller's); the shot, or
    // nullptr when no pool or template could give one.
    engine::GameObject* Fire();

  protected:
    void awake() override;
    void update() override;
};

}  // namespace Corvantide
