#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/particles/particle_system.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

// The star field behind the tube: a particle system whose simulation speed follows the
// game's mode (slow in the menus, fast in play, slower still while paused or dead) and
// surges during a level transition. Speed changes blend over transitionTime seconds;
// a new change stops the running one and starts from the speed reached.
class Starfield : public SingletonBehaviour<Starfield> {
    ENGINE_COMPONENT(Corvantide, Starfield)

  public:
    engine::Ref<engine::ParticleSystem> particles;
    float menuSpeed = 0.3f;
    float gameSpeed = 1.0f;
    float pauseSpeed = 0.1f;
    float transitionTime = 0.5f;
    // Fill the field with a lifetime of stars at start, so that it is never seen empty.
    bool prewarm = true;
    engine::RoutineHandle transitionRoutine;

    void ChangeSpeed(float newSpeed);
    // Over `duration` seconds: speed = base + (base * multiplier - base) * curve(t),
    // curve values clamped to [0, 1], base the speed when it is called.
    void LevelTransition(float multiplier, const engine::AnimationCurve& curve, float duration);

    float currentSpeed() const;

  protected:
    void start() override;

  private:
    void setSpeed(float speed);
};

}  // namespace Corvantide
