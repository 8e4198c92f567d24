#pragma once

#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// Helpers on scene-object transforms.
class TransformExtensions {
  public:
    // The transform itself when its object's name matches exactly (letter case counts),
    // else the first match of a depth-first search through the children in their order,
    // inactive ones included; nullptr when nothing matches.
    static engine::Transform* FindChildTransform(engine::Transform& transform,
                                                 std::string_view name);
    // Every active transform below this one, depth first, without the transform itself.
    static std::vector<engine::Transform*> GetChildTransforms(engine::Transform& transform);
    // Destroys the object of every direct child (listed first): at once when `immediate`
    // is set or the application is not playing, else at the end of the frame.
    static void DestroyChildren(engine::Transform& transform, bool immediate);
    // Absolute difference of the world z coordinates of the transform and the camera.
    static float GetZDistanceFromCamera(const engine::Transform& transform,
                                        const engine::Camera& camera);
    // The camera's screen point of the transform's world position.
    static engine::Vector3 ScreenPosition(const engine::Transform& transform,
                                          const engine::Camera& camera);
    static engine::Vector3 LocalToWorldPosition(const engine::Transform& transform,
                                                const engine::Vector3& localPosition);
    static engine::Vector3 WorldToLocalPosition(const engine::Transform& transform,
                                                const engine::Vector3& worldPosition);
};
