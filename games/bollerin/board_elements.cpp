/*
 * Turns contacts on the board into sounds, bus notifications and calls to the playtime overseer or
 * the storage. Pickups and the finish check what touched them, while holes, paddles, walls and
 * spikes respond to any collider. Gates and the background work the other way round, changing when
 * a notification arrives on the same bus, so their observers must be removed before the objects go
 * away. The spike mover and rotator depend on time alone.
 */
#include "games/bollerin/board_elements.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "games/bollerin/playtime_overseer.h"
#include "games/bollerin/puck.h"
#include "shell/challenges/challenge_manager.h"

using engine::Vector2;
using engine::Vector3;

namespace Bollerin {

void playSound(const char* soundKey) {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(soundKey));
}

// The Puck component may sit on the collider's own object or on that of its attached rigidbody, so
// a collider on a child object of the puck counts too.
bool isPuck(engine::Collider2D* collider) {
    if (collider == nullptr) return false;
    if (collider->getComponent<Puck>() != nullptr) return true;
    engine::Rigidbody2D* body = collider->attachedRigidbody();
    return body != nullptr && body->getComponent<Puck>() != nullptr;
}

// ---- PickupObject ----

void PickupObject::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    // A pooled pickup is used again after being collected; without this reset it would ignore the
    // puck from then on.
    taken_ = false;
}

void PickupObject::onTriggerEnter2D(engine::Collider2D* other) {
    // A puck with several colliders can enter the trigger more than once, and taken_ makes the
    // pickup count once.
    if (taken_ || !isPuck(other)) return;
    taken_ = true;
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    NotificationServer& bus = NotificationServer::instance();
    // Any type other than Star is counted as a coin.
    if (MyPickupType == PickupType::Star) {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
            overseer->UpdateStarsRequired(1);
        if (storage != nullptr) storage->UpdateTotalStarCount(1);
        playSound("Bollerin_StarPickup");
        bus.postNotification("StarWasCollected", engine::Value(gameObject()));
    } else {
        if (storage != nullptr) storage->UpdateCoinCount(1);
        playSound("Bollerin_CoinPickup");
        bus.postNotification("CoinWasCollected", engine::Value(gameObject()));
    }
    engine::destroy(gameObject());
}

// ---- Gate ----

void Gate::awake() {
    // The notification reports only later changes, so the current requirement is applied here
    // first.
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::find())
        applyStarsRequired(overseer->StarsRequired);
    // The callback captures this, so it has to be removed in onDestroy. It is not removed on
    // disable, because the gate deactivates its own object and must still hear of a later change.
    NotificationServer::instance().addObserver(
        gameObject(), "StarsRequiredChanged",
        [this](const engine::Value& note) { applyStarsRequired(note.as<int>()); });
}

void Gate::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "StarsRequiredChanged");
}

// With 2 stars still required the gate is active; at 0 it goes inactive, unless the challenge
// condition keeps it in place.
void Gate::applyStarsRequired(int starsRequired) {
    const bool active =
        starsRequired > 0 || ChallengeManager::GetCondition<bool>("disable normal goal", false);
    gameObject()->setActive(active);
}

// ---- holes, finish, paddles, walls, spikes ----

void HoleTrigger::onTriggerEnter2D(engine::Collider2D*) {
    playSound("Bollerin_FellInHole");
    NotificationServer::instance().postNotification("FellInHole");
}

void LevelFinishTrigger::onTriggerEnter2D(engine::Collider2D* other) {
    if (other == nullptr) return;
    engine::GameObject* object = other->gameObject();
    if (engine::Rigidbody2D* body = other->attachedRigidbody()) {
        // The tag may be on the collider's object or on the rigidbody's; the second is tried only
        // when the first is not tagged.
        if (!object->compareTag("Player")) object = body->gameObject();
    }
    if (!object->compareTag("Player")) return;
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance()) overseer->LevelFinished();
}

void PaddleCollider::onCollisionEnter2D(const engine::Collision2D& collision) {
    NotificationServer::instance().postNotification("PaddleWasHit");
    playSound("Bollerin_HitPaddle");
    hits.clear();
    for (const auto& contact : collision.contacts) hits.push_back(contact.point);
    // Without a contact there is no normal to mirror about, and front() on an empty list is
    // undefined. The notification and sound have already gone out by now.
    if (hits.empty()) return;
    hit = hits.front();
    hitNormal = collision.contacts.front().normal;
    engine::Rigidbody2D* body = collision.rigidbody;
    if (body != nullptr) {
        // The arrival velocity (relative to the paddle, which does not move), mirrored
        // about the contact normal, keeps the puck's speed.
        const Vector2 arrival = collision.relativeVelocity;
        // An arrival of (3, -4) with normal (0, -1) has a dot product of 4, so the result is (3,
        // -4) + (0, 8) = (3, 4), still at speed 5.
        reflect = arrival - 2.0f * Vector2::dot(arrival, hitNormal) * hitNormal;
        body->setVelocity(reflect.normalized() * arrival.magnitude());
        // The contact normal points into the paddle: the push goes the other way.
        paddleForce = -hitNormal * paddleStrength;
        // The impulse comes after setVelocity, which would otherwise overwrite its effect; the
        // puck leaves with the mirrored velocity plus this push.
        body->addForce(paddleForce, engine::ForceMode2D::Impulse);
    }
    if (ChallengeManager::GetCondition<std::string>("fail on touch", "") == "paddle") {
        if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
            overseer->ForceFailChallenge();
    }
}

void WallCollider::onCollisionEnter2D(const engine::Collision2D&) {
    NotificationServer::instance().postNotification("WallWasHit");
    playSound("Bollerin_HitWall");
}

void SpikeObstacle::onTriggerEnter2D(engine::Collider2D*) {
    playSound("Bollerin_HitSpike");
    NotificationServer::instance().postNotification("HitSpike");
    if (destroyOnImpact) gameObject()->setActive(false);
}

void SpikeMover::update() {
    // The value runs from 0 to 1 and back. At a moveSpeed of 0.5 one crossing takes 2 seconds and
    // the round trip 4. The shared clock keeps movers of equal speed in step.
    const float t = engine::Mathf::pingPong(engine::Time::time() * moveSpeed, 1.0f);
    // y and z are fixed at 0 in local space, so any offset for the spike belongs on its parent.
    spikePosition = Vector3::lerp(Vector3(leftMostPosition, 0.0f, 0.0f),
                                  Vector3(rightMostPosition, 0.0f, 0.0f), t);
    if (engine::GameObject* s = spike.get()) s->transform()->setLocalPosition(spikePosition);
}

void SpikeRotator::update() {
    // Scaling by the frame time keeps the turning rate independent of the frame rate: a frame of
    // 0.02 seconds turns by -2.
    transform()->rotate(Vector3(0.0f, 0.0f, -100.0f * engine::Time::deltaTime()));
}

// Observers live only while the object is enabled. A challenge that starts or stops while it is
// disabled goes unnoticed, and enabling does not refresh the image.
void PlayfieldBackground::onEnable() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "StartChallenge", [this] {
        // The overseer is looked up at each notification rather than captured, so the callback
        // holds no pointer that could go stale.
        PlaytimeOverseer* overseer = PlaytimeOverseer::find();
        if (overseer != nullptr && background)
            background->setImageName(overseer->ChallengeModeBackground);
    });
    bus.addObserver(gameObject(), "StopChallenge", [this] {
        PlaytimeOverseer* overseer = PlaytimeOverseer::find();
        if (overseer != nullptr && background)
            background->setImageName(overseer->NormalPlayBackground);
    });
}

void PlayfieldBackground::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "StartChallenge");
    bus.removeObserver(gameObject(), "StopChallenge");
}

}  // namespace Bollerin
