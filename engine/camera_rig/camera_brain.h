#pragma once

#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace engine {

class Camera;

// How the brain moves from one live virtual camera to the next.
struct CameraBlend {
    enum class Style { Cut, Linear, EaseInOut, EaseIn, EaseOut };
    Style style = Style::EaseInOut;
    float time = 2.0f;  // seconds of scaled game time

    // The blend's weight of the new camera after `fraction` (0..1) of the time.
    float weight(float fraction) const;
};

// Sits on the object of the real Camera. In its late-frame callback it updates the
// virtual cameras, finds the live one and gives its own transform and the Camera's lens
// the live camera's pose; when the live camera changes it blends from the pose it showed
// then to the new camera's (moving) pose over the default blend.
class CameraBrain : public Behaviour {
    ENGINE_COMPONENT(engine, CameraBrain)

  public:
    CameraBlend defaultBlend;

    VirtualCamera* activeVirtualCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    // The pose given to the camera in the last late frame.
    const CameraState& currentState() const { return current_; }

  protected:
    void lateUpdate() override;

  private:
    Ref<VirtualCamera> live_;
    bool hasState_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0.0f;
    CameraBlend blend_;
    CameraState from_;
    CameraState current_;
};

}  // namespace engine
