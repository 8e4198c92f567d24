/*
 * Keeps one shared list of the enabled raycasters and finds the game object under a screen point.
 * Enabling adds to the list and disabling removes from it; raycastAll takes the running ones that
 * have a usable camera, orders them front to back and returns the first hit that raycast reports.
 */
#include "engine/ui/physics_raycaster.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics.h"
#include "engine/render/camera.h"

namespace engine {

namespace {

// In the order they were enabled.
std::vector<Ref<PhysicsRaycaster>>& raycasters() {
    static std::vector<Ref<PhysicsRaycaster>> list;
    return list;
}

}  // namespace

void PhysicsRaycaster::onEnable() {
    raycasters().emplace_back(this);
}

void PhysicsRaycaster::onDisable() {
    // Also drops entries whose reference has become empty, so the list does not collect dead ones.
    std::erase_if(raycasters(),
                  [this](const Ref<PhysicsRaycaster>& r) { return r.get() == this || !r; });
}

Camera* PhysicsRaycaster::eventCamera() const {
    Camera* camera = getComponent<Camera>();
    return camera != nullptr && camera->isActiveAndEnabled() ? camera : nullptr;
}

GameObject* PhysicsRaycaster::raycast(const Vector2& screenPoint) const {
    const Camera* camera = eventCamera();
    if (camera == nullptr || !camera->pixelRect().contains(screenPoint)) return nullptr;
    RaycastHit hit;
    if (!Physics::raycast(*camera, screenPoint, hit, maxDistance, eventMask)) return nullptr;
    return hit.collider != nullptr ? hit.collider->gameObject() : nullptr;
}

GameObject* PhysicsRaycaster::raycastAll(const Vector2& screenPoint) {
    if (raycasters().empty()) return nullptr;
    std::vector<PhysicsRaycaster*> order;
    for (const Ref<PhysicsRaycaster>& ref : raycasters()) {
        PhysicsRaycaster* r = ref.get();
        // The sort below reads each camera's depth, so a raycaster without an event camera must
        // not get in.
        if (r != nullptr && r->isRunning() && r->eventCamera() != nullptr) order.push_back(r);
    }
    // The camera drawn last is in front: highest depth first, later enabled first.
    std::reverse(order.begin(), order.end());
    // The sort has to be stable to keep the reversed order among equal depths: A, B, C with depths
    // 0, 1, 1 become C, B, A, and C is asked first.
    std::stable_sort(order.begin(), order.end(), [](PhysicsRaycaster* a, PhysicsRaycaster* b) {
        return a->eventCamera()->depth() > b->eventCamera()->depth();
    });
    for (const PhysicsRaycaster* r : order) {
        if (GameObject* hit = r->raycast(screenPoint)) return hit;
    }
    return nullptr;
}

}  // namespace engine
