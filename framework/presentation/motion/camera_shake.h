#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

// The payload of "ShakeShake": the multiplier of the displacement and its length in
// seconds of game time.
struct ShakeParams {
    float strength = 0.0f;
    float duration = 0.0f;

    ShakeParams() = default;
    ShakeParams(float strength_, float duration_) : strength(strength_), duration(duration_) {}
    friend bool operator==(const ShakeParams&, const ShakeParams&) = default;
};

// Shakes its camera on the notification "ShakeShake" (payload ShakeParams) and stops on
// "StopShake", while the player's shake toggle is on. While enabled it holds the camera
// at the world position it had when enabled, plus the current shake, at every physics
// step.
class CameraShake : public engine::Behaviour {
    ENGINE_COMPONENT(, CameraShake)

  public:
    engine::Vector3 shakePosition;
    engine::Vector3 basePosition;
    float shakeWeighting = 1.0f;

    // The preference "QXV_shake_is_on": 1 on (also when missing), 0 off.
    static bool isShakeOn();
    static void toggleShake();

  protected:
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

  private:
    void cancel();
    void handleShake(const engine::Value& payload);
    engine::Routine shake(float duration);
};
