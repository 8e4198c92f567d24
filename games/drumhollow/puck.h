#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/vector_renderer.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace Drumhollow {

class HoleTrigger;
class Teleporter;

// The puck of the table: taken from the shared pool when a table starts, it rolls under
// gravity once play has begun, caps its speed, is drawn into holes and thrown out again,
// jumps between teleporter ends, wears the table's skin and applies the challenge
// conditions that concern it.
class Puck : public BehaviourThatPools {
    ENGINE_COMPONENT(Drumhollow, Puck)

  public:
    static constexpr float kHoleSeconds = 0.5f;
    static constexpr float kHoleHoldSeconds = 1.5f;
    static constexpr float kHoleThrowSpeed = 5.0f;

    engine::Ref<engine::Rigidbody2D> MyPhysicsBody;
    float MinVelocityForStop = 0.1f;
    float MaxVelocity = 25.0f;
    bool isMoving = false;
    engine::Vector3 PuckScale = engine::Vector3::one;
    // Where a reset puts the puck; the template gives it.
    engine::Vector3 PreviousShotPosition;
    engine::Vector2 normalisedVelocity;
    engine::Ref<engine::VectorRenderer> puckSVG;
    float storedMaxVelocity = 25.0f;
    engine::Color transparentWhite{1.0f, 1.0f, 1.0f, 0.0f};
    float failAtTime = -1.0f;
    float winAtTime = -1.0f;
    // Bounces left under "maximum bounces", shared by every puck of the game.
    static inline int remainingBounces = -1;
    bool collectedCoinThisShot = false;
    bool collectedStarThisShot = false;

    void ChangePuck(const std::string& icon);
    // The icon of that entry of the collection; an index outside it keeps the skin.
    void ChangePuck(int collectibleIndex);
    void PuckWasSelected(const engine::Value& note);
    void ForcePuckSlowdown(float slowdownAmount);
    void RegisterBounce();
    void CoinWasCollected();
    void MakePuckFall(const engine::Value& note);
    void ResetPuck();
    void Teleport(const engine::Value& note);

    // Back in the pool the puck takes its own scale, colour and gravity again, whatever a
    // hole or a teleport left it with.
    bool OnEnterPool(BehaviourObjectPool& pool) override;

    // Whether the hole routine runs (a second hole is ignored then).
    bool isFalling() const { return falling_; }

  protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

  private:
    engine::Routine fall(engine::Vector3 holePosition, engine::Vector2 exitDirection);
    engine::Routine jump(engine::Vector2 to, engine::Vector2 exitDirection, float speed);
    void setColour(const engine::Color& colour);
    void setGravity(float scale);

    bool startedOnce_ = false;
    bool falling_ = false;
};

}  // namespace Drumhollow
