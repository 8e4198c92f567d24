#pragma once

#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Mallowcrag {

// The two virtual cameras: the gameplay camera high over the floor, the focus camera close
// to the figure; the live one has the higher priority and the rig blends between them.
class CameraManager : public SingletonBehaviour<CameraManager> {
    ENGINE_COMPONENT(Mallowcrag, CameraManager)

  public:
    static constexpr int ActiveCameraPriority = 10;
    static constexpr int InactiveCameraPriority = 1;

    engine::Ref<engine::VirtualCamera> gameplayCamera;
    engine::Ref<engine::VirtualCamera> focusCamera;

    void SetPriority(engine::VirtualCamera* active, engine::VirtualCamera* inactive);
    static void SetupVirtualCamera(engine::VirtualCamera* camera, engine::Transform* target);
    void TransitionToPlayer();
    void TransitionToGameplay();
    // The camera on the manager's own object.
    static engine::Camera* GetCamera();

  protected:
    void onEnable() override;
};

// Shakes the gameplay camera by moving its aiming stage's tracked-object offset: a hit
// briefly, the figure's death longer; the shake fades out over the last quarter.
class CameraShake : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, CameraShake)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(toggleShake))

  public:
    static constexpr const char* kShakePreference = "QXV_shake_is_on";
    static constexpr float kMagnitude = 0.5f;

    engine::Ref<engine::VirtualCamera> virtualCamera;
    engine::VirtualCamera::Composer* composer = nullptr;
    engine::Vector3 basePosition;
    engine::Vector3 shakePosition;
    float shakeWeighting = 1.0f;
    bool doShake = false;

    static bool isShakeOn();
    void toggleShake();
    void HandleShake(const engine::Value& note);
    void CancelShaking();
    engine::Routine ShakeRoutine(float duration);
    // The shake's strength after `elapsed` of `duration`: full for the first three
    // quarters, then falling linearly to 0.
    static float damper(float elapsed, float duration);

  protected:
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

  private:
    void setOffset(const engine::Vector3& offset);
    engine::RoutineHandle routine_;
};

}  // namespace Mallowcrag
