#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform;

// What a virtual camera gives the real one: a pose and a lens.
struct CameraState {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f;      // degrees, perspective cameras
    float orthographicSize = 5.0f;  // orthographic cameras
};

// A camera pose that a CameraBrain can show. Of the enabled virtual cameras on active
// objects, the one of highest priority is live (on equal priorities the one enabled last).
// Each late frame it computes its pose and moves its own transform there:
//   body (follow): position = follow target's position + followOffset (world axes),
//     approached per axis with damping (seconds to cover 99% of a change; 0 snaps);
//     without a follow target the transform's own position;
//   aim (composer, lookAt): turns to look at the target's position + trackedObjectOffset
//     (world axes), approached with damping the same way; without a lookAt target the
//     transform's own rotation.
class VirtualCamera : public Behaviour {
    ENGINE_COMPONENT(engine, VirtualCamera)

  public:
    struct Transposer {
        Vector3 followOffset{0.0f, 0.0f, -10.0f};
        Vector3 damping{1.0f, 1.0f, 1.0f};
    };
    struct Composer {
        Vector3 trackedObjectOffset;
        float damping = 0.5f;
    };

    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera& other);
    ~VirtualCamera() override;

    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    Transform* follow() const { return follow_.get(); }
    void setFollow(Transform* target) { follow_ = target; }
    Transform* lookAt() const { return lookAt_.get(); }
    void setLookAt(Transform* target) { lookAt_ = target; }
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size);

    Transposer& transposer() { return transposer_; }
    // The aiming stage; moving its trackedObjectOffset moves the point looked at.
    Composer& composer() { return composer_; }

    // The pose of the last update.
    const CameraState& state() const { return state_; }
    // Computes this frame's pose (once per frame; later calls in the frame do nothing).
    // The brain calls it; the first update after enabling snaps to the targets.
    void updateState(float deltaTime);
    // Forgets the damping history: the next update snaps.
    void previousStateIsValid(bool valid) { hasState_ = hasState_ && valid; }

    // Enabled virtual cameras on active objects, in enabling order.
    static const std::vector<VirtualCamera*>& all();
    // The live one: highest priority, the latest enabled among equals; nullptr when none.
    static VirtualCamera* highestPriority();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    int priority_ = 10;
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    float fieldOfView_ = 60.0f;
    float orthographicSize_ = 5.0f;
    Transposer transposer_;
    Composer composer_;
    CameraState state_;
    bool hasState_ = false;
    std::int64_t updatedFrame_ = -1;
    std::uint64_t enabledOrder_ = 0;
};

}  // namespace engine
