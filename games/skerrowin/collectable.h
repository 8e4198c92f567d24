#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/physics2d/contact2d.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "games/shared/value_range.h"

namespace Skerrowin {

// The coin a destroyed rock may drop: it drifts in a straight line toward the middle of
// the field while spinning, leaves play when it drifts off the field, and is collected
// when the ship or one of its bullets touches it.
class Collectable : public BehaviourThatPools, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Skerrowin, Collectable)

  public:
    std::string itemToGrant = "coin";
    std::string soundKey;
    engine::Ref<engine::GameObject> collectionEffect;
    Tovin::FloatRange speedRange{0.5f, 1.0f};
    float rotateSpeed = 90.0f;

    engine::Vector2 velocity;
    float rotation = 0.0f;
    float radius = 0.0f;

    void OnExitPool(BehaviourObjectPool& pool) override;
    // Heads the coin toward the field's centre on both axes.
    void TurnInward();
    void onTriggerEnter2D(engine::Collider2D* other) override;

  protected:
    void awake() override;
    void update() override;
};

}  // namespace Skerrowin
