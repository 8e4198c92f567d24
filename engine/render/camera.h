#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// A camera looking along its transform's forward (+z) axis, with y up, covering its
// viewport rect of the screen (engine::Screen), or of its target texture when it has
// one. Its scale is ignored.
//
// Coordinate spaces of the conversions:
//   world     the scene's space;
//   viewport  x and y from 0 (bottom-left of the view) to 1 (top-right), z the distance
//             in world units in front of the camera, measured along its forward axis;
//   screen    x and y in pixels from the bottom-left corner, z as in viewport space.
// A perspective camera maps a point in its own plane (z = 0) to no finite point.
class Camera : public Behaviour {
    ENGINE_COMPONENT(engine, Camera)

  public:
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    // The first enabled camera on an active object tagged "MainCamera", in the order
    // the cameras were enabled; nullptr when there is none.
    static Camera* main();

    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
    // Half the view's height in world units (orthographic projection). Must be finite
    // and above 0; other values are refused with a warning.
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size);
    // Vertical angle of view in degrees (perspective projection), above 0 and below 180;
    // other values are refused with a warning.
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);
    float nearClipPlane() const { return nearClipPlane_; }
    void setNearClipPlane(float distance) { nearClipPlane_ = distance; }
    float farClipPlane() const { return farClipPlane_; }
    void setFarClipPlane(float distance) { farClipPlane_ = distance; }

    // What is cleared before the camera draws: colour and depth, depth only, nothing.
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
    // Bit n set: objects on layer n are drawn. All layers by default.
    int cullingMask() const { return cullingMask_; }
    void setCullingMask(int mask) { cullingMask_ = mask; }
    // Cameras draw from the lowest depth to the highest.
    float depth() const { return depth_; }
    void setDepth(float depth) { depth_ = depth; }
    // The part of the screen (or target) drawn into, as fractions (0, 0, 1, 1 by
    // default); clamped to the unit square, an empty rect is refused with a warning.
    Rect rect() const { return rect_; }
    void setRect(const Rect& rect);
    // Draws into this texture instead of the screen when set.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> texture) {
        targetTexture_ = std::move(texture);
    }

    // Enabled cameras, in the order they were enabled (appended to `out`).
    static void allCameras(std::vector<Camera*>& out);

    // Width over height of the viewport.
    float aspect() const;
    // Size of the viewport in pixels (at least 1).
    int pixelWidth() const;
    int pixelHeight() const;
    // The viewport in pixels of the screen or target: x, y, width, height.
    Rect pixelRect() const;

    Vector3 worldToViewportPoint(const Vector3& world) const;
    Vector3 viewportToWorldPoint(const Vector3& viewport) const;
    Vector3 worldToScreenPoint(const Vector3& world) const;
    Vector3 screenToWorldPoint(const Vector3& screen) const;
    Vector3 screenToViewportPoint(const Vector3& screen) const;
    Vector3 viewportToScreenPoint(const Vector3& viewport) const;

    // For renderers: world to camera space (OpenGL style: the camera looks down -z, so
    // the matrix flips z) and camera to clip space with depth -1..1.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    // Half extents of the view at distance `depth` (perspective) or anywhere (orthographic).
    float halfHeightAt(float depth) const;

    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
    int cullingMask_ = -1;
    float depth_ = 0.0f;
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    std::shared_ptr<RenderTexture> targetTexture_;
};

}  // namespace engine
