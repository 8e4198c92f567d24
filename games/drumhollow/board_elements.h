#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/contact2d.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

// The members of a table: coins, holes that throw the puck back out, the drain, paddles,
// walls, moving walls, score props and teleporters. Each answers the puck by posting a
// notification and requesting a sound; the scoring ones call the round driver.
namespace Drumhollow {

enum class PickupType { Coin = 0, Star = 10 };

// Requests the sound of that key from the sound manager.
void playSound(const char* soundKey);

// Whether the collider belongs to the puck (on its object or its body's).
bool isPuck(engine::Collider2D* collider);

// Whether the other collider's centre still lies within the trigger's own collider: an
// exit reported while it does is the shape being made again, not a way out.
bool stillInside(const engine::Component& trigger, engine::Collider2D* other);

// A coin spot of the table: taken when the puck enters it, then hidden until the round
// driver shows it again.
class PickupObject : public BehaviourThatPools, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, PickupObject)

  public:
    PickupType MyPickupType = PickupType::Coin;

    void onTriggerEnter2D(engine::Collider2D* other) override;

  protected:
    void onEnable() override;

  private:
    bool taken_ = false;
};

// Any other prop of a table: pooled like the coins, with nothing of its own to reset.
class LevelProp : public BehaviourThatPools {
    ENGINE_COMPONENT(Drumhollow, LevelProp)
};

// The hole: it takes the puck in once until the puck has left it again, and names itself
// in its notification so that the puck knows where to be thrown out.
class HoleTrigger : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, HoleTrigger)

  public:
    // The way out, set when the table is built.
    engine::Vector3 exitPoint;
    engine::Vector2 exitDirection;
    bool inTheHole = false;

    void onTriggerEnter2D(engine::Collider2D* other) override;
    void onTriggerExit2D(engine::Collider2D* other) override;
};

// The drain: the puck falling through it ends the table.
class LevelFinishTrigger : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, LevelFinishTrigger)

  public:
    void onTriggerEnter2D(engine::Collider2D* other) override;
};

// A side paddle: a notification and a sound, nothing more on this table.
class PaddleCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, PaddleCollider)

  public:
    void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

class WallCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, WallCollider)

  public:
    void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

// Turns its object clockwise, 100 degrees a second.
class SpikeRotator : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, SpikeRotator)

  protected:
    void update() override;
};

// Sweeps its wall piece from the left end to the right end and back.
class WallMover : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, WallMover)

  public:
    engine::Ref<engine::GameObject> wall;
    engine::Ref<engine::GameObject> track;
    float moveSpeed = 0.5f;
    float leftMostPosition = 0.0f;
    float rightMostPosition = 0.0f;
    engine::Vector3 wallPosition;

  protected:
    void update() override;
};

// Points (and perhaps a multiplier step) for the round, with a floating text over the
// puck. A collision gives them on ScoreOnHit, a trigger on ScoreOnTrigger.
void scoreHit(int score, bool useMultiplier);

class ScoreOnHit : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, ScoreOnHit)

  public:
    int score = 0;
    bool useMultiplier = false;

    void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

// Scores once per visit: an entry counts again only after the puck has left.
class ScoreOnTrigger : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, ScoreOnTrigger)

  public:
    int score = 0;
    bool useMultiplier = false;

    void onTriggerEnter2D(engine::Collider2D* other) override;
    void onTriggerExit2D(engine::Collider2D* other) override;

  private:
    bool inside_ = false;
};

// One end of a teleporter pair: whatever enters is sent to the other end, which then
// ignores it for half a second so that it does not come straight back.
class Teleporter : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, Teleporter)

  public:
    static constexpr float kRearmSeconds = 0.5f;

    engine::Ref<Teleporter> otherTeleporter;
    engine::Vector3 exitPoint;
    bool hasTeleported = false;
    int score = 0;
    bool useMultiplier = false;

    void onTriggerEnter2D(engine::Collider2D* other) override;

  private:
    engine::Routine rearm();
};

}  // namespace Drumhollow
