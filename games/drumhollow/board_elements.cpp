/*
 * Turns physics contacts on the table's pieces into notifications, sound requests and calls on the
 * round driver. The hole and the score trigger hold a flag that entry sets and exit clears, and
 * exit first asks stillInside whether the puck has really gone. Points from hits, triggers and
 * teleporters all pass through scoreHit, which feeds the driver and shows the floating text. The
 * spike and the moving wall take no contacts and follow the engine clock.
 */
#include "games/drumhollow/board_elements.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "games/drumhollow/playtime_overseer.h"
#include "games/drumhollow/puck.h"
#include "shell/ui/floaty_score.h"

using engine::Vector2;
using engine::Vector3;

namespace Drumhollow {

void playSound(const char* soundKey) {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(soundKey));
}

bool isPuck(engine::Collider2D* collider) {
    if (collider == nullptr) return false;
    if (collider->getComponent<Puck>() != nullptr) return true;
    engine::Rigidbody2D* body = collider->attachedRigidbody();
    return body != nullptr && body->getComponent<Puck>() != nullptr;
}

bool stillInside(const engine::Component& trigger, engine::Collider2D* other) {
    // A puck that changes its size inside a trigger has its shape made again, which ends
    // the contact and begins a new one: it has left only once its centre is out.
    auto* own = trigger.getComponent<engine::Collider2D>();
    // With nothing to test the answer is false, so the exit handlers clear their flag instead of
    // staying blocked.
    if (own == nullptr || other == nullptr) return false;
    const Vector3 centre = other->transform()->position();
    return own->overlapPoint(Vector2(centre.x, centre.y));
}

// ---- PickupObject ----

void PickupObject::onEnable() {
    // Shown again at its spot: it can be taken once more.
    taken_ = false;
}

void PickupObject::onTriggerEnter2D(engine::Collider2D* other) {
    if (taken_ || !isPuck(other)) return;
    // Set before the coin is counted, so a second contact that arrives before the object is hidden
    // pays nothing.
    taken_ = true;
    if (GameSpecificStorage* storage = GameSpecificStorage::instance()) storage->UpdateCoinCount(1);
    playSound("Drumhollow_CoinPickup");
    NotificationServer::instance().postNotification("CoinWasCollected",
                                                    engine::Value(gameObject()));
    // The spot stays with the table; the driver shows a coin there again later.
    gameObject()->setActive(false);
}

// ---- holes, drain, paddles, walls ----

void HoleTrigger::onTriggerEnter2D(engine::Collider2D*) {
    if (inTheHole) return;
    playSound("Drumhollow_FellInHole");
    NotificationServer::instance().postNotification("FellInHole", engine::Value(this));
    inTheHole = true;
}

void HoleTrigger::onTriggerExit2D(engine::Collider2D* other) {
    // While the centre is inside, the flag stays set and the entry of the remade shape is ignored.
    if (stillInside(*this, other)) return;
    inTheHole = false;
}

void LevelFinishTrigger::onTriggerEnter2D(engine::Collider2D* other) {
    if (other == nullptr) return;
    engine::GameObject* object = other->gameObject();
    if (engine::Rigidbody2D* body = other->attachedRigidbody()) {
        // A collider on an untagged child gives way to its body's object, which is the one
        // compared with the driver's puck below.
        if (!object->compareTag("Player")) object = body->gameObject();
    }
    if (!object->compareTag("Player")) return;
    PlaytimeOverseer* overseer = PlaytimeOverseer::instance();
    if (overseer == nullptr) return;
    // Only the puck of the table being played drains it.
    if (!overseer->Puck || overseer->Puck->gameObject() != object) return;
    overseer->LevelFinished();
}

void PaddleCollider::onCollisionEnter2D(const engine::Collision2D&) {
    NotificationServer::instance().postNotification("PaddleWasHit");
    playSound("Drumhollow_HitPaddle");
}

void WallCollider::onCollisionEnter2D(const engine::Collision2D&) {
    NotificationServer::instance().postNotification("WallWasHit");
    playSound("Drumhollow_HitWall");
}

void SpikeRotator::update() {
    // Scaled by frame time: a frame of 0.02 s turns the object by 2 degrees.
    transform()->rotate(Vector3(0.0f, 0.0f, -100.0f * engine::Time::deltaTime()));
}

void WallMover::update() {
    // Runs 0 to 1 and back. At speed 0.5 one way takes 2 s; at time 3 the product 1.5 folds back
    // to 0.5, the middle of the track.
    const float t = engine::Mathf::pingPong(engine::Time::time() * moveSpeed, 1.0f);
    wallPosition = Vector3::lerp(Vector3(leftMostPosition, 0.0f, 0.0f),
                                 Vector3(rightMostPosition, 0.0f, 0.0f), t);
    if (engine::GameObject* w = wall.get()) w->transform()->setLocalPosition(wallPosition);
}

// ---- scoring ----

void scoreHit(int score, bool useMultiplier) {
    PlaytimeOverseer* overseer = PlaytimeOverseer::instance();
    if (overseer == nullptr) return;
    // Read before the points go in: points that complete a challenge end it, and the
    // multiplier of the next ordinary run must not rise from this hit.
    const bool raise = useMultiplier && !overseer->ChallengeMode;
    overseer->IncreaseScore(score);
    if (FloatyScoreController* floaties = FloatyScoreController::find()) {
        // The text shows the points passed in, at the puck or, without one, at the origin.
        const Vector3 at = overseer->Puck ? overseer->Puck->transform()->position() : Vector3::zero;
        floaties->ShowFloaty(at, std::to_string(score), engine::Color::white, 0.75f, 2.0f, 1.0f);
    }
    if (raise) overseer->IncrementMultiplier();
}

void ScoreOnHit::onCollisionEnter2D(const engine::Collision2D&) {
    // Collisions carry no visit flag, so a new bounce scores again.
    scoreHit(score, useMultiplier);
}

void ScoreOnTrigger::onTriggerEnter2D(engine::Collider2D*) {
    if (inside_) return;
    inside_ = true;
    scoreHit(score, useMultiplier);
}

void ScoreOnTrigger::onTriggerExit2D(engine::Collider2D* other) {
    // A puck resized inside a 50 point trigger therefore earns 50 for the visit, not 100.
    if (stillInside(*this, other)) return;
    inside_ = false;
}

// ---- Teleporter ----

void Teleporter::onTriggerEnter2D(engine::Collider2D*) {
    if (hasTeleported) return;
    Teleporter* other = otherTeleporter.get();
    playSound("Drumhollow_Teleport");
    // The payload is the far end, not this one; the move itself is left to whoever observes the
    // notification.
    NotificationServer::instance().postNotification("Teleport", engine::Value(other));
    hasTeleported = true;
    // Marked as well, or the puck's arrival there would start a trip back.
    if (other != nullptr) other->hasTeleported = true;
    scoreHit(score, useMultiplier);
    startRoutine(rearm());
}

engine::Routine Teleporter::rearm() {
    co_await engine::waitSeconds(kRearmSeconds);
    hasTeleported = false;
    // Both ends open again by time, not by exit. The reference is resolved anew because the far
    // end may have gone during the wait.
    if (Teleporter* other = otherTeleporter.get()) other->hasTeleported = false;
}

}  // namespace Drumhollow
