/*
 * Each late frame the brain lets the registered virtual cameras compute their poses, picks the
 * live one, and writes a pose and lens to its own object. A change of live camera either cuts or
 * starts a blend whose start pose is frozen while its end keeps following the live camera. The
 * pose shown is kept between frames, because the next blend starts from it.
 */
#include "engine/camera_rig/camera_brain.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

namespace engine {

// With a fraction of 0.25, EaseInOut gives 0.0625 * 2.5 = 0.15625 and EaseOut gives 1 - 0.5625 =
// 0.4375.
float CameraBlend::weight(float fraction) const {
    const float t = Mathf::clamp01(fraction);
    switch (style) {
        case Style::Cut:
            return 1.0f;
        case Style::Linear:
            return t;
        case Style::EaseInOut:
            return t * t * (3.0f - 2.0f * t);
        case Style::EaseIn:
            return t * t;
        case Style::EaseOut:
            return 1.0f - (1.0f - t) * (1.0f - t);
    }
    return t;
}

namespace {
CameraState blendStates(const CameraState& a, const CameraState& b, float w) {
    CameraState s;
    s.position = Vector3::lerpUnclamped(a.position, b.position, w);
    s.rotation = Quaternion::slerp(a.rotation, b.rotation, w);
    s.fieldOfView = Mathf::lerpUnclamped(a.fieldOfView, b.fieldOfView, w);
    s.orthographicSize = Mathf::lerpUnclamped(a.orthographicSize, b.orthographicSize, w);
    return s;
}
}  // namespace

void CameraBrain::lateUpdate() {
    const float dt = Time::deltaTime();
    // Copy: an update may enable or disable cameras.
    const std::vector<VirtualCamera*> cams = VirtualCamera::all();
    for (VirtualCamera* v : cams) {
        if (!v->isDestroyed() && v->isRunning()) v->updateState(dt);
    }
    VirtualCamera* live = VirtualCamera::highestPriority();
    // With no live camera the transform and lens keep their last values, and a blend under way
    // does not advance.
    if (live == nullptr) return;
    if (live != live_.get()) {
        // The first camera has no shown pose to blend from. The negated test also sends a NaN time
        // to the cut, so blend_.time is above zero wherever it divides below.
        const bool cut = !hasState_ || defaultBlend.style == CameraBlend::Style::Cut ||
                         !(defaultBlend.time > 0.0f);
        live_ = live;
        if (cut) {
            blending_ = false;
        } else {
            from_ = current_;  // from what was shown, even in the middle of another blend
            // The copy keeps later edits of defaultBlend out of a running blend.
            blend_ = defaultBlend;
            blendElapsed_ = 0.0f;
            blending_ = true;
        }
    } else if (blending_) {
        blendElapsed_ += dt;
    }
    if (blending_ && blendElapsed_ >= blend_.time) blending_ = false;
    current_ = blending_
                   ? blendStates(from_, live->state(), blend_.weight(blendElapsed_ / blend_.time))
                   : live->state();
    hasState_ = true;

    transform()->setPosition(current_.position);
    transform()->setRotation(current_.rotation);
    if (Camera* cam = getComponent<Camera>()) {
        if (cam->orthographic())
            cam->setOrthographicSize(current_.orthographicSize);
        else
            cam->setFieldOfView(current_.fieldOfView);
    }
}

}  // namespace engine
