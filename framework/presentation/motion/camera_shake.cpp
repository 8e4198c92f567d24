/*
 * Offsets a camera while a shake runs. The notifications lead to handleShake and cancel, the shake
 * routine draws a new random shakePosition each frame, and fixedUpdate writes the base plus the
 * weighted offset to the transform. The routine never touches the transform itself, so a shake
 * becomes visible only at physics steps.
 */
#include "framework/presentation/motion/camera_shake.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"

namespace {
constexpr std::string_view kShakePref = "QXV_shake_is_on";
constexpr std::string_view kShake = "ShakeShake";
constexpr std::string_view kStop = "StopShake";
}  // namespace

bool CameraShake::isShakeOn() {
    return engine::Preferences::getInt(kShakePref, 1) == 1;
}

void CameraShake::toggleShake() {
    engine::Preferences::setInt(kShakePref, isShakeOn() ? 0 : 1);
}

void CameraShake::onEnable() {
    // Taken anew on every enabling; until the next one, fixedUpdate overwrites moves made by
    // others.
    basePosition = transform()->position();
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(
        gameObject(), kShake,
        NotificationServer::Action([this](const engine::Value& payload) { handleShake(payload); }));
    bus.addObserver(gameObject(), kStop, NotificationServer::SimpleAction([this] { cancel(); }));
}

void CameraShake::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), kShake);
    bus.removeObserver(gameObject(), kStop);
}

void CameraShake::fixedUpdate() {
    transform()->setPosition(basePosition + shakePosition * shakeWeighting);
}

void CameraShake::cancel() {
    stopAllRoutines();
    // A stopped routine never reaches its own reset, so the offset is cleared here.
    shakePosition = engine::Vector3(0, 0, 0);
}

void CameraShake::handleShake(const engine::Value& payload) {
    // Comes before the checks, so a new request ends the running shake even when the toggle is off
    // or the payload is of another type.
    cancel();
    if (!isShakeOn()) return;
    const ShakeParams* params = payload.tryGet<ShakeParams>();
    if (params == nullptr) {
        // A script's "postNotification" carries a text: the running shake is stopped and
        // none starts.
        ZDebug::LogWarning(
            fmt::format("[CameraShake] ShakeShake needs a ShakeParams payload, not {}: no shake",
                        payload.kindName()));
        return;
    }
    shakeWeighting = params->strength;
    startRoutine(shake(params->duration));
}

engine::Routine CameraShake::shake(float duration) {
    float elapsed = 0.0f;
    const float magnitude = 0.1f;
    shakePosition = engine::Vector3(0, 0, 0);
    // A zero or negative duration skips the loop, so the division below has a positive divisor.
    while (elapsed < duration) {
        elapsed += engine::Time::deltaTime();
        // Full strength for the first three quarters, then a linear fade: with duration 10,
        // elapsed 7.5 gives 1, 8.75 gives 0.5 and 10 gives 0. The clamp holds 0 if the last frame
        // overshoots.
        const float damper = 1.0f - std::clamp(4.0f * elapsed / duration - 3.0f, 0.0f, 1.0f);
        const float x = damper * magnitude * (2.0f * engine::Random::value() - 1.0f);
        const float y = damper * magnitude * (2.0f * engine::Random::value() - 1.0f);
        shakePosition = engine::Vector3(x, y, 0.0f);
        co_await engine::nextFrame();
    }
    shakePosition = engine::Vector3(0, 0, 0);
}
