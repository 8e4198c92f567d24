#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/physics3d/contact.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace Corvantide {

class Movement;

// A pooled pick-up (a coin) that drops from a killed enemy and rides toward the rim, where
// the ship collects it.
class Collectable : public BehaviourThatPools, public engine::ContactReceiver {
    ENGINE_COMPONENT(Corvantide, Collectable)

  public:
    std::string itemToGrant;
    std::string soundKey;
    engine::Ref<engine::GameObject> collectionEffect;
    float dropFrequency = 1.0f;
    engine::Ref<Movement> movement;

    void onTriggerEnter(engine::Collider* other) override;

  protected:
    void awake() override;
    void update() override;
};

// Decides whether a kill drops a pick-up and which one.
class CollectableManager : public SingletonBehaviour<CollectableManager> {
    ENGINE_COMPONENT(Corvantide, CollectableManager)

  public:
    std::vector<engine::Ref<engine::GameObject>> collectableTemplates;
    float dropRate = 0.5f;
    engine::Ref<engine::Transform> collectableParent;
    float frequencyTotal = 0.0f;

    void MaybeDropCollectable(const engine::Vector2& cylinderPoint, const engine::Vector2& motion,
                              float multiplyRate);
    Collectable* DropCollectable(engine::GameObject* collectableTemplate,
                                 const engine::Vector2& cylinderPoint,
                                 const engine::Vector2& motion);
    // Sums the templates' drop weights (done when the manager is created).
    void computeFrequencyTotal();

  protected:
    void awake() override { computeFrequencyTotal(); }
};

}  // namespace Corvantide
