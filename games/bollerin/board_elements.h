#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/contact2d.h"
#include "engine/render/vector_renderer.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

// The members of a board: pickups, the star gate, holes, the finish, paddles, walls and
// spikes. Each answers the puck by posting a notification and requesting a sound.
namespace Bollerin {

enum class PickupType { Coin = 0, Star = 10 };

// Requests the sound of that key from the sound manager.
void playSound(const char* soundKey);

// Whether the collider belongs to the puck (on its object or its body's).
bool isPuck(engine::Collider2D* collider);

// A coin or a star, taken when the puck enters it.
class PickupObject : public BehaviourThatPools, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Bollerin, PickupObject)

  public:
    PickupType MyPickupType = PickupType::Coin;

    void OnExitPool(BehaviourObjectPool& pool) override;
    void onTriggerEnter2D(engine::Collider2D* other) override;

  private:
    bool taken_ = false;
};

// Any other prop of a level: pooled like the pickups, with nothing of its own to reset.
class LevelProp : public BehaviourThatPools {
    ENGINE_COMPONENT(Bollerin, LevelProp)
};

// The star gate: present while stars are still required.
class Gate : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, Gate)

  public:
    void applyStarsRequired(int starsRequired);

  protected:
    void awake() override;
    void onDestroy() override;
};

class HoleTrigger : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Bollerin, HoleTrigger)

  public:
    void onTriggerEnter2D(engine::Collider2D* other) override;
};

class LevelFinishTrigger : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Bollerin, LevelFinishTrigger)

  public:
    void onTriggerEnter2D(engine::Collider2D* other) override;
};

// Sends the puck back along the mirrored direction of its arrival and pushes it away.
class PaddleCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Bollerin, PaddleCollider)

  public:
    float paddleStrength = 0.0f;
    engine::Vector2 paddleForce;
    engine::Vector2 reflect;
    engine::Vector2 hitNormal;
    engine::Vector2 hit;
    std::vector<engine::Vector2> hits;

    void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

class WallCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Bollerin, WallCollider)

  public:
    void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

class SpikeObstacle : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Bollerin, SpikeObstacle)

  public:
    bool destroyOnImpact = false;

    void onTriggerEnter2D(engine::Collider2D* other) override;
};

// Sweeps its spike from the left end to the right end and back.
class SpikeMover : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, SpikeMover)

  public:
    engine::Ref<engine::GameObject> spike;
    engine::Ref<engine::GameObject> track;
    float moveSpeed = 0.5f;
    float leftMostPosition = -1.0f;
    float rightMostPosition = 1.0f;
    engine::Vector3 spikePosition;

  protected:
    void update() override;
};

// Turns its object clockwise, 100 degrees a second.
class SpikeRotator : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, SpikeRotator)

  protected:
    void update() override;
};

// Shows the challenge background during a challenge and the normal one otherwise.
class PlayfieldBackground : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, PlayfieldBackground)

  public:
    engine::Ref<engine::VectorRenderer> background;

  protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace Bollerin
