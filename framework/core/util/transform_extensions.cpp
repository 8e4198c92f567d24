/*
 * Searches, lists and destroys what lies below a transform, and relates its position to local,
 * world and screen space. The functions keep no state and work on the objects passed in. The name
 * search does its own recursion, while listing filters a component query and destruction is passed
 * on to SystemHelperTexts.
 */
#include "framework/core/util/transform_extensions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "framework/core/util/system_helper_texts.h"

engine::Transform* TransformExtensions::FindChildTransform(engine::Transform& transform,
                                                           std::string_view name) {
    if (transform.name() == name) return &transform;
    for (engine::Transform* child : transform.children()) {
        // Returning at the first hit skips the remaining siblings, so among equal names the
        // earliest in depth-first order wins.
        if (engine::Transform* found = FindChildTransform(*child, name)) return found;
    }
    return nullptr;
}

std::vector<engine::Transform*> TransformExtensions::GetChildTransforms(
    engine::Transform& transform) {
    std::vector<engine::Transform*> found = transform.getComponentsInChildren<engine::Transform>();
    // The query also reports the transform it starts from; remove and erase take it out and keep
    // the others in order.
    found.erase(std::remove(found.begin(), found.end(), &transform), found.end());
    return found;
}

void TransformExtensions::DestroyChildren(engine::Transform& transform, bool immediate) {
    SystemHelperTexts::destroyChildren(transform, immediate);
}

float TransformExtensions::GetZDistanceFromCamera(const engine::Transform& transform,
                                                  const engine::Camera& camera) {
    // Only z counts: 3 against a camera at -7 gives 10, whatever the camera's rotation or sideways
    // offset.
    return std::fabs(transform.position().z - camera.transform()->position().z);
}

engine::Vector3 TransformExtensions::ScreenPosition(const engine::Transform& transform,
                                                    const engine::Camera& camera) {
    return camera.worldToScreenPoint(transform.position());
}

engine::Vector3 TransformExtensions::LocalToWorldPosition(const engine::Transform& transform,
                                                          const engine::Vector3& localPosition) {
    return transform.transformPoint(localPosition);
}

engine::Vector3 TransformExtensions::WorldToLocalPosition(const engine::Transform& transform,
                                                          const engine::Vector3& worldPosition) {
    return transform.inverseTransformPoint(worldPosition);
}
