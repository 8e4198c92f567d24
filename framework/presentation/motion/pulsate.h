#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"

// Scales its object by a curve that runs for ever (the curve's own repeat setting makes
// the pulse periodic), on the scaled clock. Switches itself off on the lowest device
// quality.
class Pulsate : public engine::Behaviour {
    ENGINE_COMPONENT(, Pulsate)

  public:
    engine::AnimationCurve scaleMagnitude;
    // The curve position; grows by speed curve units per second.
    float lerpValue = 0.0f;
    float speed = 1.0f;
    bool pulsateOnStart = true;
    // Multiply the scale the object had on the first playing frame instead of replacing it.
    bool relativeScale = false;

    void startAnimation() { doPlayAnimation = true; }
    // Stops and sets the scale to (1, 1, 1), also for a relative pulse.
    void stopAnimation();
    void resetBaseScale();

  protected:
    void start() override;
    void update() override;

  private:
    bool doPlayAnimation = false;
    bool firstTime = true;
    engine::Vector3 theScale = engine::Vector3(1, 1, 1);
    engine::Ref<engine::Transform> myTransform;
};
