/*
 * Aims and prioritises two virtual cameras, and shakes one by moving its composer's tracked-object
 * offset. A shake note first cancels the running shake, then starts a routine that picks a new
 * random displacement each frame. The fixed update adds that displacement, weighted, to the rest
 * offset while doShake is set. Both the routine's end and a cancel put the rest offset back, so
 * shakes don't add up.
 */
#include "games/mallowcrag/cameras.h"

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "games/mallowcrag/player.h"
#include "games/mallowcrag/shake_params.h"

namespace Mallowcrag {

// ---- CameraManager -------------------------------------------------------------------------

void CameraManager::onEnable() {
    PlayerController* figure = PlayerController::find();
    // Without a figure the target is null, and both cameras are still set up with it.
    engine::Transform* target = figure != nullptr ? figure->transform() : nullptr;
    SetupVirtualCamera(gameplayCamera.get(), target);
    SetupVirtualCamera(focusCamera.get(), target);
    SetPriority(focusCamera.get(), gameplayCamera.get());
}

// Either camera may be null; the other still gets its priority.
void CameraManager::SetPriority(engine::VirtualCamera* active, engine::VirtualCamera* inactive) {
    if (active != nullptr) active->setPriority(ActiveCameraPriority);
    if (inactive != nullptr) inactive->setPriority(InactiveCameraPriority);
}

void CameraManager::SetupVirtualCamera(engine::VirtualCamera* camera, engine::Transform* target) {
    if (camera == nullptr) return;
    camera->setLookAt(target);
    camera->setFollow(target);
}

void CameraManager::TransitionToPlayer() {
    SetPriority(focusCamera.get(), gameplayCamera.get());
}

void CameraManager::TransitionToGameplay() {
    SetPriority(gameplayCamera.get(), focusCamera.get());
}

engine::Camera* CameraManager::GetCamera() {
    CameraManager* manager = find();
    return manager != nullptr ? manager->getComponent<engine::Camera>() : nullptr;
}

// ---- CameraShake ---------------------------------------------------------------------------

void CameraShake::onEnable() {
    engine::VirtualCamera* camera = virtualCamera.get();
    composer = camera != nullptr ? &camera->composer() : nullptr;
    // The rest offset that a cancel restores, even when no shake has run yet.
    if (composer != nullptr) basePosition = composer->trackedObjectOffset;
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "ShakeShake",
                    [this](const engine::Value& note) { HandleShake(note); });
    bus.addObserver(gameObject(), "StopShake", [this] { CancelShaking(); });
}

void CameraShake::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "ShakeShake");
    bus.removeObserver(gameObject(), "StopShake");
}

bool CameraShake::isShakeOn() {
    // With nothing stored the shake is on; a stored value other than 1 turns it off.
    return engine::Preferences::getInt(kShakePreference, 1) == 1;
}

void CameraShake::toggleShake() {
    engine::Preferences::setInt(kShakePreference, isShakeOn() ? 0 : 1);
}

void CameraShake::setOffset(const engine::Vector3& offset) {
    if (composer != nullptr) composer->trackedObjectOffset = offset;
}

void CameraShake::HandleShake(const engine::Value& note) {
    // Cancelling comes before the preference check, so a note that starts nothing still ends a
    // running shake.
    CancelShaking();
    // Read only after the cancel has restored the offset; a displaced offset taken as the base
    // would make the camera drift.
    if (composer != nullptr) basePosition = composer->trackedObjectOffset;
    if (!isShakeOn()) return;
    const ShakeParams* params = note.tryGet<ShakeParams>();
    if (params == nullptr) {
        ZDebug::LogWarning("[CameraShake] A shake without its strength and duration was ignored");
        return;
    }
    shakeWeighting = params->strength;
    routine_ = startRoutine(ShakeRoutine(params->duration));
}

float CameraShake::damper(float elapsed, float duration) {
    if (duration <= 0.0f) return 0.0f;
    // For a duration of 2, elapsed 1.5 gives 1, 1.75 gives 0.5 and 2 gives 0; the clamp holds it
    // at 1 before that.
    return 1.0f - engine::Mathf::clamp01(4.0f * elapsed / duration - 3.0f);
}

engine::Routine CameraShake::ShakeRoutine(float duration) {
    float elapsed = 0.0f;
    shakePosition = engine::Vector3();
    doShake = true;
    while (elapsed < duration) {
        // Time advances before the damping, so the last pass has elapsed at or past duration and a
        // displacement of zero.
        elapsed += engine::Time::deltaTime();
        const float d = damper(elapsed, duration);
        // For a random value from 0 to 1 the bracket runs from -1 to 1, so each axis moves at most
        // 0.5 before the weighting.
        shakePosition.x = d * kMagnitude * (2.0f * engine::Random::value() - 1.0f);
        shakePosition.y = d * kMagnitude * (2.0f * engine::Random::value() - 1.0f);
        co_await engine::nextFrame();
    }
    doShake = false;
    setOffset(basePosition);
    shakePosition = engine::Vector3();
}

void CameraShake::fixedUpdate() {
    // Built from basePosition each time, not from the current offset, so displacements never
    // accumulate.
    if (doShake) setOffset(basePosition + shakePosition * shakeWeighting);
}

void CameraShake::CancelShaking() {
    // The stopped routine doesn't reach its own closing lines, so the reset is done here.
    stopRoutine(routine_);
    shakePosition = engine::Vector3();
    setOffset(basePosition);
    doShake = false;
}

}  // namespace Mallowcrag
