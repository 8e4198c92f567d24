/*
 * Turns a pointer drag into an aim and a launch. DragInput takes the pointer events and decides
 * whether a gesture is live, ReverseDragControl measures the pull and smooths its angle, and
 * DragArrow shows the result. The first calls the second directly, while the arrow and the launch
 * are reached through notifications. Nothing happens until enableDragInput(true) has been called,
 * which also looks up the control.
 */
#include "games/pellowin/drag_input.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/game_camera.h"

using engine::Vector2;
using engine::Vector3;

namespace Pellowin {

// ---- ReverseDragControl ----

Vector3 ReverseDragControl::worldPoint(const Vector2& screenPosition) {
    // Without a camera the screen coordinates pass through unchanged, and minDragDistance is then
    // compared with screen units.
    engine::Camera* camera = GameCamera::camera();
    if (camera == nullptr) return Vector3(screenPosition.x, screenPosition.y, 0.0f);
    Vector3 world = camera->screenToWorldPoint(Vector3(screenPosition.x, screenPosition.y, 0.0f));
    // Flattened so that drag distances are measured in the plane alone.
    world.z = 0.0f;
    return world;
}

float ReverseDragControl::rawAngle(const Vector2& offset) {
    // The engine's angle answers 0 for a zero vector and clamps the cosine, so a pull of
    // exactly (0, 1) aims at 90 degrees instead of carrying NaN into the arrow and the shot.
    const float raw = Vector2::angle(Vector2(1.0f, 0.0f), offset - Vector2(0.0f, 1.0f));
    // The angle has no sign, so the side of the shifted origin at y = 1 supplies it. An offset of
    // (0, -2) becomes (0, -3) and gives -90; (0, 4) becomes (0, 3) and gives 90.
    return offset.y < 1.0f ? -raw : raw;
}

// Turns the short way round by bringing the difference into the range above -180 up to 180. From
// 260 towards -80 the difference is -340, which becomes 20, so a share of 0.5 gives 270. The
// result is not wrapped; the remainder takes care of that on the next call.
float ReverseDragControl::smoothTowards(float current, float target, float share) {
    float difference = std::fmod(target - current, 360.0f);
    if (difference > 180.0f) difference -= 360.0f;
    if (difference <= -180.0f) difference += 360.0f;
    return current + share * difference;
}

void ReverseDragControl::onEnable() {
    reset();
}

void ReverseDragControl::reset() {
    NotificationServer::instance().postNotification("DragArrowShouldHideNotification");
}

void ReverseDragControl::beginDragAtPosition(const Vector2& screenPosition) {
    downPosition = worldPoint(screenPosition);
    // Both points start equal, so a release without any movement measures a pull of 0 and launches
    // nothing.
    dragPosition = downPosition;
    angleFromZeroCurrent = 0.0f;
    NotificationServer::instance().postNotification("PlayerDragDidBegin");
}

// The return value tells DragInput whether the pull is long enough. A short pull hides the arrow
// but keeps the smoothed angle, so a pull that grows again continues from there.
bool ReverseDragControl::dragAtPosition(const Vector2& screenPosition) {
    dragPosition = worldPoint(screenPosition);
    NotificationServer& bus = NotificationServer::instance();
    if ((dragPosition - downPosition).magnitude() < minDragDistance) {
        bus.postNotification("DragArrowShouldHideNotification");
        return false;
    }
    const Vector2 offset(dragPosition.x - downPosition.x, dragPosition.y - downPosition.y);
    // The quarter turn makes a pull straight down aim at 0. Smoothing takes one share per drag
    // event, not per unit of time.
    angleFromZeroCurrent =
        smoothTowards(angleFromZeroCurrent, rawAngle(offset) + 90.0f, lowFrequencyDragValue);
    bus.postNotification("DragArrowShouldShowNotification", engine::Value(angleFromZeroCurrent));
    return true;
}

void ReverseDragControl::dragDidEnd(bool launchBalls) {
    NotificationServer& bus = NotificationServer::instance();
    // The caller's consent is not enough: the last position must also lie at least minDragDistance
    // away, the same limit at which dragAtPosition shows the arrow.
    if (launchBalls && (downPosition - dragPosition).magnitude() >= minDragDistance)
        bus.postNotification("BallsShouldLaunchNotification");
    bus.postNotification("DragArrowShouldHideNotification");
}

// ---- DragInput ----

void DragInput::enableDragInput(bool isEnabled) {
    // A repeated call with the same state must not reset a gesture that is under way.
    if (doLookForInput == isEnabled) return;
    if (!reverseControl) reverseControl = gameObject()->getComponent<ReverseDragControl>();
    doLookForInput = isEnabled;
    dragEnded = true;
    pressed_ = false;
}

void DragInput::beginDragAtPosition(const Vector2& position, bool) {
    // A touch can arrive both as a pointer-down and as a begin-drag. The second finds dragEnded
    // false and is refused, so the pull is still measured from the first contact.
    if (!doLookForInput || !dragEnded) return;
    dragEnded = false;
    pressed_ = true;
    // The release grace belongs to one gesture only.
    dragEndedTime = -1000.0f;
    if (ReverseDragControl* control = reverseControl.get()) control->beginDragAtPosition(position);
    NotificationServer::instance().postNotification("PlayerDragDidBegin");
}

void DragInput::dragAtPosition(const Vector2& position, bool) {
    if (!doLookForInput || !pressed_) return;
    ReverseDragControl* control = reverseControl.get();
    const bool longEnough = control != nullptr && control->dragAtPosition(position);
    // Stamped only on the change from live to short, so further short events do not prolong the
    // grace. dragEnded can turn false again while the pointer is down, if the pull grows back.
    if (!longEnough && !dragEnded) dragEndedTime = engine::Time::time();
    dragEnded = !longEnough;
}

void DragInput::dragDidEnd(bool) {
    if (!doLookForInput) return;
    pressed_ = false;
    // A pull that fell back short a moment before the release still ends as a live drag.
    if (dragEnded && engine::Time::time() - dragEndedTime <= kReleaseGrace) dragEnded = false;
    // A press released without a drag event is live too; the control's distance check keeps it
    // from launching. A drag that is not live still reaches the control, which hides the arrow.
    const bool live = !dragEnded;
    if (ReverseDragControl* control = reverseControl.get()) control->dragDidEnd(live);
    if (!live) return;
    dragEnded = true;
    // The grace is spent: the end-drag that follows a pointer-up of the same touch finds
    // the drag ended and launches nothing a second time.
    dragEndedTime = -1000.0f;
    NotificationServer::instance().postNotification("PlayerDragDidEnd");
}

void DragInput::onPointerDown(engine::PointerEventData& data) {
    beginDragAtPosition(data.position, false);
}

void DragInput::onBeginDrag(engine::PointerEventData& data) {
    beginDragAtPosition(data.position, false);
}

void DragInput::onDrag(engine::PointerEventData& data) {
    dragAtPosition(data.position, false);
}

void DragInput::onPointerUp(engine::PointerEventData&) {
    dragDidEnd(false);
}

void DragInput::onEndDrag(engine::PointerEventData&) {
    dragDidEnd(false);
}

// ---- DragArrow ----

void DragArrow::awake() {
    // Registered from awake to onDestroy and not per activation, so the registrations stay in
    // place while this object is inactive.
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "DragArrowShouldShowNotification",
                    [this](const engine::Value& note) { show(note); });
    bus.addObserver(gameObject(), "DragArrowShouldHideNotification", [this] { hide(); });
}

void DragArrow::onDestroy() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "DragArrowShouldShowNotification");
    bus.removeObserver(gameObject(), "DragArrowShouldHideNotification");
}

void DragArrow::show(const engine::Value& note) {
    engine::Transform* arrow = arrowObject.get();
    if (arrow == nullptr) return;
    arrow->gameObject()->setActive(true);
    // The control posts the angle as a float; a note of another kind shows the arrow at 0.
    const float angle = note.is<float>() ? note.as<float>() : 0.0f;
    // Starting from identity makes the angle absolute: 30 followed by 40 leaves the arrow at 40,
    // not at 70.
    arrow->setRotation(engine::Quaternion::identity);
    arrow->rotate(Vector3(0.0f, 0.0f, angle));
}

void DragArrow::hide() {
    if (engine::Transform* arrow = arrowObject.get()) arrow->gameObject()->setActive(false);
}

}  // namespace Pellowin
