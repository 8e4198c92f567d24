/*
 * Turns a press, drag and release into a fling of the puck and draws the aiming arrow meanwhile. A
 * press records the start point and time, drags move the latest point and the arrow's tip, and the
 * release divides the offset by the elapsed time to get a velocity. The arrow node hides itself on
 * a timer or when a hole or spike is reported. Press and begin-drag share one entry, release and
 * end-drag another; isCurrentlyDragging makes the second of a pair do nothing once the first has
 * acted.
 */
#include "games/tamsprig/drag_input.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/screen.h"
#include "framework/core/events/notification_server.h"
#include "games/tamsprig/playtime_overseer.h"
#include "games/tamsprig/puck.h"
#include "shell/challenges/challenge_manager.h"

using engine::Vector2;
using engine::Vector3;

namespace Tamsprig {

// ---- BallPathNode ----

void BallPathNode::start() {
    myTransform = transform();
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "FellInHole", [this] { HideArrow(); });
    bus.addObserver(gameObject(), "HitSpike", [this] { HideArrow(); });
}

void BallPathNode::onDestroy() {
    // The handlers capture this, so they have to be gone before the node is.
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "FellInHole");
    bus.removeObserver(gameObject(), "HitSpike");
}

void BallPathNode::ShowArrow() {
    if (engine::LineRenderer* line = TheLine.get()) line->setEnabled(true);
    if (engine::Transform* head = ArrowHead.get()) head->gameObject()->setActive(true);
    // Starts the arrow at zero length and renews updatedTime; with an old time the next update()
    // would hide it at once.
    UpdateDisplay(transform()->position());
}

void BallPathNode::HideArrow() {
    if (engine::LineRenderer* line = TheLine.get()) line->setEnabled(false);
    if (engine::Transform* head = ArrowHead.get()) head->gameObject()->setActive(false);
}

void BallPathNode::UpdateDisplay(const Vector3& endPosition) {
    const Vector3 origin = transform()->position();
    const Vector3 offset = endPosition - origin;
    const float d = offset.magnitude();
    const Vector3 n = offset.normalized();
    if (engine::Transform* head = ArrowHead.get()) {
        head->setPosition(origin + n * d);
        // The angle from up is taken without a sign, so x decides the side: a drag straight right
        // gives 90, turned into -90.
        float a = Vector2::angle(Vector2::up, Vector2(n.x, n.y));
        if (n.x > 0.0f) a = -a;
        head->setEulerAngles(Vector3(0.0f, 0.0f, a));
    }
    if (engine::LineRenderer* line = TheLine.get()) {
        // The line's texture repeats with its length, one picture per width.
        if (engine::Material* material = line->material();
            material != nullptr && line->widthMultiplier > 0.0f)
            material->setMainTextureScale(engine::Vector2(d / line->widthMultiplier, 1.0f));
        // Ends the line just behind the tip: with d = 5 it reaches 4.9.
        line->setPositions({origin, origin + n * d * 0.98f});
    }
    passedEndPosition = endPosition;
    updatedTime = engine::Time::time();
}

void BallPathNode::update() {
    engine::LineRenderer* line = TheLine.get();
    if (line == nullptr || !line->enabled()) return;
    // Counted from the last UpdateDisplay(), so a drag that sends no events for timeOnScreen loses
    // its arrow but can still fling.
    displayTime = engine::Time::time() - updatedTime;
    if (displayTime > timeOnScreen) HideArrow();
    if (engine::Transform* head = ArrowHead.get()) head->setPosition(passedEndPosition);
}

// ---- DragInput ----

void DragInput::start() {
    const int height = engine::Screen::height();
    // Makes flings independent of resolution: on a screen twice ReferenceHeight the factor is 0.5,
    // halving the doubled pixel distance of the same gesture.
    heightMultiplier = height > 0 ? ReferenceHeight / static_cast<float>(height) : 1.0f;
    if (BallPathNode* arrow = BallPath.get()) arrow->HideArrow();
}

void DragInput::SetAllowedDrag(bool allowed) {
    if (DragInput* input = find()) input->allowedDrag = allowed;
}

Vector2 DragInput::GetDirectionVector() const {
    return (dragLatestPosition - dragStartPosition) / flickDuration;
}

void DragInput::BeginDragAtPosition(const Vector2& position) {
    PlaytimeOverseer* overseer = PlaytimeOverseer::find();
    if (!allowedDrag || isCurrentlyDragging || overseer == nullptr || overseer->MovesLeft <= 0)
        return;
    isCurrentlyDragging = true;
    dragStartPosition = position;
    // A release without any drag event measures a drag of zero, not the last gesture's.
    dragLatestPosition = position;
    if (BallPathNode* arrow = BallPath.get()) arrow->ShowArrow();
    flickDuration = 0.0f;
    flickStartTime = engine::Time::time();
}

void DragInput::DragAtPosition(const Vector2& position) {
    if (!allowedDrag || !isCurrentlyDragging) return;
    // Stored before the arrow and camera are checked, since the release needs it even when nothing
    // can be drawn.
    dragLatestPosition = position;
    BallPathNode* arrow = BallPath.get();
    engine::Camera* camera = GameCamera.get();
    if (arrow == nullptr || camera == nullptr) return;
    // The finger's offset is applied to the node's own screen position, so a drag may start
    // anywhere; origin.z keeps the depth for the way back.
    const Vector3 origin = camera->worldToScreenPoint(arrow->transform()->position());
    const Vector2 offset = dragLatestPosition - dragStartPosition;
    Vector3 end =
        camera->screenToWorldPoint(Vector3(origin.x + offset.x, origin.y + offset.y, origin.z));
    end.z = 0.0f;
    arrow->UpdateDisplay(end);
}

void DragInput::DragDidEnd() {
    // Every release ends the tracked drag, also while input is off (a hole, a spike, a
    // level end): the next press starts a new gesture.
    if (!isCurrentlyDragging) return;
    isCurrentlyDragging = false;
    flickDuration = engine::Time::time() - flickStartTime;
    if (!allowedDrag) return;
    // A release in the frame of its press has no duration to measure a speed by.
    if (!(flickDuration > 0.0f)) return;
    const Vector2 d = GetDirectionVector();
    const float magnitude = d.magnitude() * heightMultiplier;
    // Speed in scaled pixels per second: 300 pixels in 0.25 s at factor 0.5 give 600. A NaN would
    // pass the minimum test, hence the separate finite check. Gestures dropped here cost no move.
    if (!std::isfinite(magnitude) || magnitude < MinMagnitudeToFling) return;
    Vector2 impulse = d * PuckForceMultipler * heightMultiplier;
    // Only the impulse is reversed; the arrow still follows the finger.
    if (ChallengeManager::GetCondition<bool>("flip input", false)) impulse = -impulse;
    PlaytimeOverseer* overseer = PlaytimeOverseer::find();
    if (Tamsprig::Puck* puck = Puck.get()) puck->SlingPuck(impulse);
    if (overseer != nullptr) overseer->UpdateMovesLeft(1);
}

void DragInput::onPointerDown(engine::PointerEventData& data) {
    BeginDragAtPosition(data.position);
}

void DragInput::onBeginDrag(engine::PointerEventData& data) {
    BeginDragAtPosition(data.position);
}

void DragInput::onDrag(engine::PointerEventData& data) {
    DragAtPosition(data.position);
}

void DragInput::onPointerUp(engine::PointerEventData&) {
    DragDidEnd();
}

void DragInput::onEndDrag(engine::PointerEventData&) {
    DragDidEnd();
}

}  // namespace Tamsprig
