/*
 * Writes the curve's value at lerpValue to the object's scale while playing, then advances
 * lerpValue for the next frame.
 */
#include "framework/presentation/motion/pulsate.h"

#include "engine/core/time.h"
#include "framework/services/device/device_info.h"

void Pulsate::start() {
    myTransform = transform();
    if (pulsateOnStart) doPlayAnimation = true;
}

void Pulsate::update() {
    if (DeviceInfo::deviceQuality() == QualityLevel::Low) {
        setEnabled(false);
        return;
    }
    if (!doPlayAnimation) return;
    engine::Transform* t = myTransform.get();
    if (t == nullptr) return;
    // Taken once, so a relative pulse multiplies a fixed base and does not compound.
    if (firstTime) {
        theScale = t->localScale();
        firstTime = false;
    }
    const float m = scaleMagnitude.evaluate(lerpValue);
    t->setLocalScale(relativeScale ? theScale * m : engine::Vector3(m, m, m));
    lerpValue += engine::Time::deltaTime() * speed;
}

void Pulsate::stopAnimation() {
    doPlayAnimation = false;
    transform()->setLocalScale(engine::Vector3(1, 1, 1));
}

// Lasts only when called after the first playing frame, which takes the base itself.
void Pulsate::resetBaseScale() {
    theScale = transform()->localScale();
}
