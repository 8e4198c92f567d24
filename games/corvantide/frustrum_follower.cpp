/*
 * Places an object where a camera's view ray through a viewport point meets something: a collider
 * for FrustrumFollower, a plane facing the camera for FrustrumFollowerAtADistance. In both,
 * updateFrustrumPosition puts the work off by a frame and setFrustrumPosition does it. The first
 * is driven by two notifications, the second places itself at once when enabled and when started.
 * Without a camera neither moves.
 */
#include "games/corvantide/frustrum_follower.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/render/renderer.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"

namespace Corvantide {

namespace {

// Viewport coordinates are fractions of the view while the ray is built from pixels, so the point
// is converted first: (0.5, 0.5) in a view of 800 by 600 pixels at the origin becomes (400, 300).
engine::Ray viewportRay(const engine::Camera& camera, const engine::Vector2& viewport) {
    const engine::Vector3 screen =
        camera.viewportToScreenPoint(engine::Vector3(viewport.x, viewport.y, 0.0f));
    return engine::Physics::screenPointToRay(camera, engine::Vector2(screen.x, screen.y));
}

}  // namespace

void FrustrumFollower::start() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "CameraPositionWasChanged", [this] { updateFrustrumPosition(); });
    bus.addObserver(gameObject(), "GameWillBeginNotification",
                    [this] { updateFrustrumPosition(); });
    if (auto* renderer = getComponent<engine::MeshRenderer>()) renderer->setEnabled(false);
}

void FrustrumFollower::updateFrustrumPosition() {
    AnimationHelper::playOnNextFrame(this, [this] { setFrustrumPosition(); });
}

void FrustrumFollower::setFrustrumPosition() {
    const engine::Camera* camera = playerCamera.get();
    if (camera == nullptr) return;
    raycastRay = viewportRay(*camera, viewportPosition);
    // theHit.point is used only after a hit, so a miss keeps the last good place.
    if (engine::Physics::raycast(raycastRay, theHit, 1000.0f, playerInputMask))
        transform()->setPosition(theHit.point);
}

void FrustrumFollowerAtADistance::onEnable() {
    setFrustrumPosition();
}

void FrustrumFollowerAtADistance::start() {
    setFrustrumPosition();
}

void FrustrumFollowerAtADistance::updateFrustrumPosition() {
    AnimationHelper::playOnNextFrame(this, [this] { setFrustrumPosition(); });
}

void FrustrumFollowerAtADistance::setFrustrumPosition() {
    const engine::Camera* camera = theCamera.get();
    if (camera == nullptr) return;
    // Three view corners at the same depth, bottom right, bottom left and top right, are never in
    // one line, so they fix the plane.
    const engine::Plane plane(camera->viewportToWorldPoint(engine::Vector3(1.0f, 0.0f, distance)),
                              camera->viewportToWorldPoint(engine::Vector3(0.0f, 0.0f, distance)),
                              camera->viewportToWorldPoint(engine::Vector3(1.0f, 1.0f, distance)));
    raycastRay = viewportRay(*camera, viewportPosition);
    float enter = 0.0f;
    // enter is the length along the ray, which for a corner is more than distance, since the ray
    // runs at a slant.
    if (plane.raycast(raycastRay, enter)) transform()->setPosition(raycastRay.getPoint(enter));
}

}  // namespace Corvantide
