#pragma once

#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

// A camera looking along its transform's forward (+z) axis, with y up, covering the
// whole screen (engine::Screen). Its scale is ignored.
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

    // Width over height of the screen.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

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
};

}  // namespace engine
