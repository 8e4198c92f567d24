/*
 * Turns jolts into a random, fading offset of the object's local position. Shake only raises the
 * intensity and back-dates lastJoltTime, so that the next update is due to pick a new target;
 * update decays the intensity, draws a target once per 1/frequency seconds and eases towards it.
 */
#include "games/corvantide/screen_shake.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "games/corvantide/player_unit.h"

using engine::Vector3;

namespace Corvantide {

void ScreenShake::Shake(float intensity, const Vector3& source) {
    PlayerUnit* ship = PlayerUnit::find();
    const Vector3 from = ship != nullptr ? ship->transform()->position() : Vector3::zero;
    Vector3 d = source - from;
    d.x /= xyHalfScaleDist;
    d.y /= xyHalfScaleDist;
    d.z /= zHalfScaleDist;
    // The larger value wins, so overlapping jolts do not add up. A jolt of 2 at xyHalfScaleDist
    // sideways gives 2 / (1 + 1) = 1.
    currIntensity = std::max(currIntensity, intensity / (d.magnitude() + 1.0f));
    lastJoltTime = engine::Time::time() - 1.0f / frequency;
}

void ScreenShake::update() {
    const float dt = engine::Time::deltaTime();
    currIntensity = std::max(0.0f, currIntensity - damping * dt);
    const float now = engine::Time::time();
    if (now >= lastJoltTime + 1.0f / frequency) {
        const Vector3 r = engine::Random::insideUnitSphere() * currIntensity;
        nextTarget =
            Vector3(r.x * amplitudeScale.x, r.y * amplitudeScale.y, r.z * amplitudeScale.z);
        lastJoltTime = now;
    }
    engine::Transform* t = transform();
    t->setLocalPosition(
        Vector3::smoothDamp(t->localPosition(), nextTarget, velocity, 1.0f / frequency, dt));
}

}  // namespace Corvantide
