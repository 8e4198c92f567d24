/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * onEnable() and onDisable() maintain the list, which main() and allCameras() read in order. The
 * conversions rest on two helpers: pixelRect() turns the fractional rect into whole pixels of the
 * screen or target, and halfHeightAt() gives the view's extent at a distance. The screen
 * conversions chain through viewport space, so a change to either helper moves them all.
 */
#include "engine/render/camera.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Enabled cameras in the order they were enabled.
std::vector<Ref<Camera>>& enabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
}  // namespace

Camera* Camera::main() {
    auto& cameras = enabledCameras();
    // Dropping the references to destroyed cameras first lets the loop below use each pointer
    // without a null check.
    std::erase_if(cameras, [](const Ref<Camera>& c) { return c.get() == nullptr; });
    for (const Ref<Camera>& ref : cameras) {
        Camera* camera = ref.get();
        if (camera->isActiveAndEnabled() && camera->compareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

void Camera::onEnable() {
    auto& cameras = enabledCameras();
    // Keeps a camera from being listed twice. One that was disabled and enabled again joins at the
    // end, which can change what main() picks.
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
        cameras.emplace_back(this);
    }
}

void Camera::onDisable() {
    auto& cameras = enabledCameras();
    // Takes out references to destroyed cameras along with this one.
    std::erase_if(cameras, [this](const Ref<Camera>& c) { return c.get() == this || !c; });
}

void Camera::setOrthographicSize(float size) {
    // The isfinite test catches NaN, which would pass the comparison; a size of 0 would make the
    // viewport conversion divide by zero.
    if (!std::isfinite(size) || size <= 0.0f) {
        Console::warning(fmt::format("[Camera] {}: refused orthographic size {}", name(), size),
                         this);
        return;
    }
    orthographicSize_ = size;
}

void Camera::setFieldOfView(float degrees) {
    // At 180 degrees the half angle is 90, whose tangent has no finite value.
    if (!std::isfinite(degrees) || degrees <= 0.0f || degrees >= 180.0f) {
        Console::warning(fmt::format("[Camera] {}: refused field of view {}", name(), degrees),
                         this);
        return;
    }
    fieldOfView_ = degrees;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    for (const Ref<Camera>& ref : enabledCameras()) {
        // Skips destroyed cameras but leaves their entries in the list; only main() and
        // onDisable() remove them.
        if (Camera* camera = ref.get(); camera != nullptr && camera->isActiveAndEnabled()) {
            out.push_back(camera);
        }
    }
}

void Camera::setRect(const Rect& rect) {
    // The edges are clamped, not the size: x = -0.5 with width 1 runs from 0 to 0.5 and keeps a
    // width of 0.5. A rect wholly outside collapses to width or height 0 and is refused below.
    Rect r = Rect::minMaxRect(Mathf::clamp01(rect.xMin()), Mathf::clamp01(rect.yMin()),
                              Mathf::clamp01(rect.xMax()), Mathf::clamp01(rect.yMax()));
    // Written as "not above 0" so that a NaN size is refused as well.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) {
        Console::warning(fmt::format("[Camera] {}: refused empty viewport rect", name()), this);
        return;
    }
    rect_ = r;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetTexture_ ? targetTexture_->width() : Screen::width());
    const float h =
        static_cast<float>(targetTexture_ ? targetTexture_->height() : Screen::height());
    // The lower bound of 1 keeps aspect() and the screen conversions from dividing by zero: 0.0005
    // of 800 pixels rounds to 0 and becomes 1.
    return Rect(std::round(rect_.x * w), std::round(rect_.y * h),
                std::max(1.0f, std::round(rect_.width * w)),
                std::max(1.0f, std::round(rect_.height * h)));
}

float Camera::aspect() const {
    // Uses the rounded pixels, so the proportions match the viewport really drawn into.
    Rect r = pixelRect();
    return r.width / r.height;
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

float Camera::halfHeightAt(float depth) const {
    if (orthographic_) return orthographicSize_;
    // With a 60 degree field of view, a depth of 10 gives 10 * tan(30°), about 5.77.
    return depth * std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
}

Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    const Transform* t = transform();
    // Undoes the position, then the rotation; the transform's scale is left out. With an
    // orthographic size of 5 and an aspect of 2, local (5, -2.5) becomes (0.75, 0.25).
    Vector3 local = Quaternion::inverse(t->rotation()) * (world - t->position());
    float halfHeight = halfHeightAt(local.z);
    float halfWidth = halfHeight * aspect();
    return Vector3(0.5f + local.x / (2.0f * halfWidth), 0.5f + local.y / (2.0f * halfHeight),
                   local.z);
}

Vector3 Camera::viewportToWorldPoint(const Vector3& viewport) const {
    // Reverses worldToViewportPoint(), so z must hold the distance from the camera; in perspective
    // the extent grows with it.
    float halfHeight = halfHeightAt(viewport.z);
    float halfWidth = halfHeight * aspect();
    Vector3 local((viewport.x - 0.5f) * 2.0f * halfWidth, (viewport.y - 0.5f) * 2.0f * halfHeight,
                  viewport.z);
    const Transform* t = transform();
    return t->position() + t->rotation() * local;
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

Vector3 Camera::screenToViewportPoint(const Vector3& screen) const {
    Rect r = pixelRect();
    // With the viewport on the right half of an 800 pixel screen, x = 600 gives (600 - 400) / 400
    // = 0.5.
    return Vector3((screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z);
}

Vector3 Camera::viewportToScreenPoint(const Vector3& viewport) const {
    Rect r = pixelRect();
    return Vector3(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    Matrix4x4 placement = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
    // The flip stands on the left and so applies last: a point 5 units ahead ends at z = -5.
    return Matrix4x4::scale(Vector3(1.0f, 1.0f, -1.0f)) * placement.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic_) {
        // The same half extents as in the viewport conversions, so drawn objects and converted
        // points agree.
        float halfWidth = orthographicSize_ * aspect();
        return Matrix4x4::ortho(-halfWidth, halfWidth, -orthographicSize_, orthographicSize_,
                                nearClipPlane_, farClipPlane_);
    }
    return Matrix4x4::perspective(fieldOfView_, aspect(), nearClipPlane_, farClipPlane_);
}

}  // namespace engine
