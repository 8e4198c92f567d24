#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/particles/particle_system.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/vector_renderer.h"

namespace Bollerin {

// The puck: launched by the drag input, it caps its speed, ends a shot when it comes to
// rest, falls into holes, bursts on spikes and applies the challenge conditions that
// concern it.
class Puck : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, Puck)

  public:
    engine::Ref<engine::Rigidbody2D> MyPhysicsBody;
    float MinVelocityForStop = 0.1f;
    float MaxVelocity = 25.0f;
    engine::Ref<engine::ParticleSystem> deathParticles;
    bool isMoving = false;
    engine::Vector3 PuckScale = engine::Vector3::one;
    engine::Vector3 PreviousShotPosition;
    engine::Vector2 normalisedVelocity;
    engine::Ref<engine::VectorRenderer> puckSVG;
    float storedMaxVelocity = 25.0f;
    engine::Color transparentWhite{1.0f, 1.0f, 1.0f, 0.0f};
    float failAtTime = -1.0f;
    // Bounces left under "maximum bounces", shared by every puck of the game.
    static inline int remainingBounces = -1;
    bool collectedCoinThisShot = false;
    bool collectedStarThisShot = false;

    void ChangePuck(const std::string& icon);
    void PuckWasSelected(const engine::Value& note);
    void ForceStopPuck(bool sendNotification);
    void SlingPuck(const engine::Vector2& direction);
    void ForcePuckSlowdown(float slowdownAmount);
    void RegisterBounce();
    void CoinWasCollected();
    void StarWasCollected();
    void MakePuckFall();
    void MakePuckExplode();
    void ResetPuck();

    // Whether the hole or spike routine runs (a second hole or spike is ignored then).
    bool isFallingOrBursting() const { return fallingOrBursting_; }

  protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

  private:
    engine::Routine fall();
    engine::Routine burst();
    void setColour(const engine::Color& colour);

    bool startedOnce_ = false;
    bool fallingOrBursting_ = false;
};

}  // namespace Bollerin
