/*
 * Virtual cameras register themselves while enabled, and the registry decides which one is live.
 * Each update derives a position from the follow target and then a rotation from the look-at
 * target, damped against the previous state, and writes both to the camera's own transform.
 * Enabling discards that history, so the next update snaps.
 */
#include "engine/camera_rig/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
std::vector<VirtualCamera*>& registry() {
    static std::vector<VirtualCamera*> list;
    return list;
}
std::uint64_t nextEnableOrder = 1;

// Share of a remaining change covered in dt when 99% is covered in `damping` seconds.
float dampFactor(float damping, float dt) {
    // Damping is tested first, so zero damping snaps even when dt is zero, while a damped camera
    // holds still then. With damping 1 and dt 0.125 the share is 1 - exp(-0.5756), about 0.438.
    // The remaining shares multiply, so two half steps cover as much as one whole step.
    if (!(damping > 0.0f)) return 1.0f;
    if (!(dt > 0.0f)) return 0.0f;
    return 1.0f - std::exp(-4.60517f * dt / damping);  // ln(100)
}
}  // namespace

// The pose history, update frame and enabling order are left at their defaults, so a copy snaps on
// its first update instead of damping from the original's pose.
VirtualCamera::VirtualCamera(const VirtualCamera& other)
    : Behaviour(other),
      priority_(other.priority_),
      follow_(other.follow_),
      lookAt_(other.lookAt_),
      fieldOfView_(other.fieldOfView_),
      orthographicSize_(other.orthographicSize_),
      transposer_(other.transposer_),
      composer_(other.composer_) {}

VirtualCamera::~VirtualCamera() {
    // The registry holds raw pointers, so an entry must not outlive its camera.
    std::erase(registry(), this);
}

void VirtualCamera::onEnable() {
    // Erasing first prevents a duplicate entry and moves a camera enabled again to the end, in
    // step with its new order number.
    std::erase(registry(), this);
    registry().push_back(this);
    enabledOrder_ = nextEnableOrder++;
    hasState_ = false;
}

void VirtualCamera::onDisable() {
    std::erase(registry(), this);
}

const std::vector<VirtualCamera*>& VirtualCamera::all() {
    return registry();
}

VirtualCamera* VirtualCamera::highestPriority() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : registry()) {
        if (best == nullptr || v->priority_ > best->priority_ ||
            (v->priority_ == best->priority_ && v->enabledOrder_ > best->enabledOrder_)) {
            best = v;
        }
    }
    return best;
}

void VirtualCamera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees) || !(degrees > 0.0f) || !(degrees < 180.0f)) {
        Console::warning("[VirtualCamera] Field of view must lie between 0 and 180 degrees; kept",
                         this);
        return;
    }
    fieldOfView_ = degrees;
}

void VirtualCamera::setOrthographicSize(float size) {
    if (!std::isfinite(size) || !(size > 0.0f)) {
        Console::warning("[VirtualCamera] Orthographic size must be finite and above 0; kept",
                         this);
        return;
    }
    orthographicSize_ = size;
}

void VirtualCamera::updateState(float dt) {
    // Applying the damping twice in one frame would move the camera too far. Once the history is
    // invalidated, a second update in the same frame does run.
    if (updatedFrame_ == Time::frameCount() && hasState_) return;
    updatedFrame_ = Time::frameCount();
    Transform* t = transform();
    const bool snap = !hasState_;
    // Starting from the old state keeps the previous rotation when the aim below yields no usable
    // direction.
    CameraState next = state_;
    next.fieldOfView = fieldOfView_;
    next.orthographicSize = orthographicSize_;

    if (Transform* target = follow_.get()) {
        const Vector3 desired = target->position() + transposer_.followOffset;
        if (snap) {
            next.position = desired;
        } else {
            const Vector3& d = transposer_.damping;
            const Vector3 p = state_.position;
            next.position = Vector3(p.x + (desired.x - p.x) * dampFactor(d.x, dt),
                                    p.y + (desired.y - p.y) * dampFactor(d.y, dt),
                                    p.z + (desired.z - p.z) * dampFactor(d.z, dt));
        }
    } else {
        next.position = t->position();
    }

    if (Transform* target = lookAt_.get()) {
        const Vector3 aim = target->position() + composer_.trackedObjectOffset;
        // The direction is taken from the new position, so the aim matches where the camera will
        // stand this frame.
        const Vector3 dir = aim - next.position;
        // A target within about 0.00001 units gives no reliable direction; the last rotation
        // stays, or the transform's own when there is no history.
        if (dir.sqrMagnitude() > 1e-10f) {
            const Quaternion desired = Quaternion::lookRotation(dir, Vector3::up);
            next.rotation = snap ? desired
                                 : Quaternion::slerp(state_.rotation, desired,
                                                     dampFactor(composer_.damping, dt));
        } else if (snap) {
            next.rotation = t->rotation();
        }
    } else {
        next.rotation = t->rotation();
    }
    state_ = next;
    hasState_ = true;
    t->setPosition(state_.position);
    t->setRotation(state_.rotation);
}

}  // namespace engine
