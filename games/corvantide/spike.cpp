/*
 * Runs a spike through its states: Dormant, Warning, Active, Inactive and Vanished. A message
 * wakes it, update() times the warning and then lengthens the body, and shots reported by
 * SpikeCollider shorten it until it vanishes. The length field places the line, the heads and the
 * colliders alike, so code that changes it calls UpdatePosition() afterwards. Growth and timed
 * state changes happen only in unpaused gameplay.
 */
#include "games/corvantide/spike.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Vector3;

namespace Corvantide {

namespace {

void playSound(const char* key) {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification", engine::Value(key));
}

void show(engine::Transform* t, bool on) {
    if (t != nullptr) t->gameObject()->setActive(on);
}

// A box side must stay above 0: a spike pushed back to nothing keeps a sliver.
constexpr float kMinBoxDepth = 1e-3f;

}  // namespace

// Speed and stop distance are drawn once here, so they hold through every later state.
void Spike::awake() {
    activeSpeed = activeSpeedRange.random();
    stopBuffer = stopBufferRange.random();
}

void Spike::setBody(bool on) {
    if (engine::LineRenderer* l = line.get()) l->setEnabled(on);
    if (engine::BoxCollider* c = lineCollider.get()) c->setEnabled(on);
    if (engine::Collider* c = hitCollider.get()) c->setEnabled(on);
}

void Spike::ActivateIfDormant() {
    if (state == State::Dormant) Activate();
}

// The line and the colliders are left alone here; update() switches them on when the warning ends.
void Spike::Activate() {
    playSound("spikewarning");
    state = State::Warning;
    warningStartTime = CorvantideControl::elapsedGameTime;
    show(activeHead.get(), true);
}

void Spike::GoInactive() {
    state = State::Inactive;
    show(inactiveHead.get(), true);
}

void Spike::UpdatePosition() {
    const Vector3 tip(0.0f, 0.0f, -length);
    if (engine::LineRenderer* l = line.get()) {
        l->useWorldSpace = false;
        l->setPositions({Vector3::zero, tip});
    }
    if (engine::Collider* c = hitCollider.get()) c->transform()->setLocalPosition(tip);
    if (engine::Transform* head = inactiveHead.get()) head->setLocalPosition(tip);
    // Once the spike is inactive, update() moves the active head back to the base, so a later
    // pushback must not drag it to the tip again.
    if (state != State::Inactive) {
        if (engine::Transform* head = activeHead.get()) head->setLocalPosition(tip);
    }
    if (engine::BoxCollider* box = lineCollider.get()) {
        box->setCenter(Vector3(0.0f, 0.0f, length / 2.0f));
        const Vector3 size = box->size();
        box->setSize(Vector3(size.x, size.y, std::max(length, kMinBoxDepth)));
    }
}

void Spike::update() {
    if (!CorvantideControl::inUnpausedGameplay()) return;
    const Vector3 p = transform()->position();
    const Vector3 up(-p.x, -p.y, 0.0f);
    // On the tube's axis there is no up direction to turn toward, so the heads and the drawn parts
    // keep their last pose.
    if (up.sqrMagnitude() > 0.0f) {
        TunnelCamera* rig = TunnelCamera::instance();
        engine::Camera* cam = rig != nullptr ? rig->tunnelCam.get() : nullptr;
        const Vector3 forward = cam != nullptr ? cam->transform()->forward() : Vector3::forward;
        const engine::Quaternion facing = engine::Quaternion::lookRotation(forward, up);
        if (engine::Transform* head = activeHead.get()) head->setRotation(facing);
        // The stopped head is turned the same way, so that it too rises off the surface.
        if (engine::Transform* head = inactiveHead.get()) head->setRotation(facing);
        if (engine::Transform* drawn = drawnParts.get()) {
            // The lift is a local position, so the world direction toward the axis is first
            // brought into the spike's own frame.
            drawn->setLocalPosition(transform()->inverseTransformDirection(up.normalized()) *
                                    surfaceLift);
        }
    }
    if (state == State::Warning &&
        CorvantideControl::elapsedGameTime > warningStartTime + warningDuration) {
        playSound("spikeactivate");
        setBody(true);
        state = State::Active;
    }
    // Not an else branch: a spike whose warning has just ended starts to grow in the same frame.
    if (state == State::Active) {
        TunnelController* tunnels = TunnelController::find();
        Tunnel* tube = tunnels != nullptr ? tunnels->currTunnel.get() : nullptr;
        // Measured from the far end: a tube 40 long with a stop buffer of 6 gives a limit of 34.
        // Without a current tube the limit would be -6, and the spike goes inactive at once.
        const float limit = (tube != nullptr ? tube->length : 0.0f) - stopBuffer;
        if (length < limit) {
            length = std::min(limit, length + activeSpeed * engine::Time::deltaTime());
            UpdatePosition();
        }
        // Follows the last UpdatePosition() of the growth, because that call no longer moves the
        // active head once the state is Inactive.
        if (length >= limit) GoInactive();
    } else if (state == State::Inactive) {
        if (engine::Transform* head = activeHead.get();
            head != nullptr && head->gameObject()->activeSelf()) {
            const Vector3 local = head->localPosition();
            // The base is at z 0 and the body at negative z, so the head climbs toward 0: from -24
            // at 12 units per second it takes 2 seconds and is then hidden.
            if (local.z < 0.0f) {
                head->setLocalPosition(
                    local + Vector3(0.0f, 0.0f, headRetreatSpeed * engine::Time::deltaTime()));
            } else {
                show(head, false);
            }
        }
    }
}

void Spike::HitPlayerProjectile() {
    if (ChallengeManager::GetCondition("indestructibleSpikes", false)) return;
    CorvantideControl* control = CorvantideControl::instance();
    // The hit that uses up hp goes on into the inactive part below and so pushes twice: with
    // pushbacks of 1.5 and 3, a length of 20 becomes 18.5 and then 15.5. A hit that leaves some hp
    // applies the first push alone; even at length 0 such a spike stays Active and grows again.
    if (state == State::Active) {
        hp -= 1;
        if (hp <= 0) {
            if (control != nullptr) control->ExplosionOnTransform(activeHead.get(), deathEffects);
            playSound("spikedeath");
            GoInactive();
        } else {
            if (control != nullptr)
                control->ExplosionOnTransform(activeHead.get(), activeHitEffects);
            playSound("spikeactivehit");
        }
        length = std::max(0.0f, length - activePushback);
        UpdatePosition();
    }
    if (state != State::Inactive) return;
    if (control != nullptr) control->ExplosionOnTransform(inactiveHead.get(), pushbackEffects);
    length = std::max(0.0f, length - inactivePushback);
    UpdatePosition();
    // The clamp gives exactly 0 once the push reaches the base, so an exact comparison is enough.
    if (length != 0.0f) {
        playSound("spikepushback");
        return;
    }
    playSound("spikevanish");
    state = State::Vanished;
    show(activeHead.get(), false);
    show(inactiveHead.get(), false);
    setBody(false);
    NotificationServer::instance().postNotification("spikeDestroyed");
    GameStateController::incrementPlayerIntForKey("spikes destroyed", 1);
    if (ChallengeManager::GetCondition("failOnSpikeDeath", false)) {
        if (PlayerUnit* ship = PlayerUnit::instance()) ship->Die();
    }
}

void SpikeCollider::onTriggerEnter(engine::Collider* other) {
    if (other == nullptr || !other->gameObject()->compareTag("PlayerProjectile")) return;
    Projectile* shot = other->gameObject()->getComponentInParent<Projectile>(true);
    // A shot given back earlier in this step (another spike, an enemy) hits nothing more.
    if (shot != nullptr && (!shot->gameObject()->activeInHierarchy() || shot->isWaitingInPool()))
        return;
    if (Spike* s = spike.get()) s->HitPlayerProjectile();
    // Returned only after the hit is counted, so that a second contact of the same shot in this
    // step is turned away by the test above.
    if (shot != nullptr) shot->returnIfActive();
}

}  // namespace Corvantide
