/*
 * Drives the simulation speed of the star particles from game notifications. ChangeSpeed() blends
 * to a fixed target and LevelTransition() plays a surge; both keep their routine in
 * transitionRoutine, so whichever is called last takes over from the speed reached.
 */
#include "games/corvantide/starfield.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"

namespace Corvantide {

namespace {

engine::AnimationCurve linearCurve() {
    if (AnimationHelper* helper = engine::findObjectOfType<AnimationHelper>())
        return helper->curveWithType(AnimationCurveType::linear);
    return engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace

void Starfield::start() {
    setSpeed(menuSpeed);
    if (engine::ParticleSystem* system = particles.get(); system != nullptr && prewarm) {
        // Simulating the longest star lifetime gives even the slowest-dying stars time to appear
        // before play begins.
        system->simulate(system->main().startLifetime.max, true, true, true);
        system->play(true);
    }
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "startGame", [this] { ChangeSpeed(gameSpeed); });
    bus.addObserver(owner, "continueGame", [this] { ChangeSpeed(gameSpeed); });
    bus.addObserver(owner, "endGame", [this] { ChangeSpeed(menuSpeed); });
    bus.addObserver(owner, "playerDied", [this] { ChangeSpeed(pauseSpeed); });
    bus.addObserver(owner, "pauseStateChanged", [this](const engine::Value& paused) {
        // A payload that is not a Bool counts as not paused and leads to gameSpeed.
        const bool isPaused = paused.kind() == engine::Value::Kind::Bool && paused.as<bool>();
        ChangeSpeed(isPaused ? pauseSpeed : gameSpeed);
    });
}

float Starfield::currentSpeed() const {
    const engine::ParticleSystem* system = particles.get();
    return system != nullptr ? system->main().simulationSpeed : 0.0f;
}

void Starfield::setSpeed(float speed) {
    if (engine::ParticleSystem* system = particles.get()) system->main().simulationSpeed = speed;
}

void Starfield::ChangeSpeed(float newSpeed) {
    stopRoutine(transitionRoutine);
    // Read once, after the old routine is stopped, and kept fixed for the whole blend: from 1.0 to
    // 0.1, a curve value of 0.5 gives 0.55.
    const float oldSpeed = currentSpeed();
    transitionRoutine = AnimationHelper::lerpMe(
        this, transitionTime, linearCurve(),
        [this, oldSpeed, newSpeed](float t) {
            setSpeed(AnimationHelper::lerpNoClamp(oldSpeed, newSpeed, t));
        },
        nullptr);
}

void Starfield::LevelTransition(float multiplier, const engine::AnimationCurve& curve,
                                float duration) {
    stopRoutine(transitionRoutine);
    const float base = currentSpeed();
    // The routine outlives this call, so it holds its own copy of the curve instead of the
    // caller's reference.
    const engine::AnimationCurve shape = curve;
    // The curve is read at the elapsed fraction itself.
    transitionRoutine = AnimationHelper::lerpMe(
        this, duration, engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f),
        [this, base, multiplier, shape](float t) {
            // With base 1 and multiplier 3, a curve value of 0.5 gives speed 2; a curve that ends
            // at 0 brings the speed back to base.
            const float c = std::clamp(shape.evaluate(t), 0.0f, 1.0f);
            setSpeed(base + (base * multiplier - base) * c);
        },
        nullptr);
}

}  // namespace Corvantide
