/*
 * Spawns zombies at a changing pace and runs each one from the ground to its end. ZombieController
 * places a zombie and activates it; Zombie::onEnable then resets its state, remembers the position
 * and sinks it below. update lifts it back to that position and afterwards walks it to the figure,
 * until Hit or Stop sets isDead. An inactive object is the controller's mark for a zombie it may
 * use again, so a zombie has to be positioned before it is activated and hidden when it is done.
 */
#include "games/mallowcrag/zombie.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"

using engine::Vector3;

namespace Mallowcrag {

// ---- Zombie --------------------------------------------------------------------------------

void Zombie::onEnable() {
    // Each activation draws a new look, reused zombies included. An empty list leaves the pair as
    // it is.
    if (!options.empty())
        pair = options[static_cast<std::size_t>(
            engine::Random::range(0, static_cast<int>(options.size())))];
    if (engine::Rigidbody* b = body.get()) {
        b->setIsKinematic(true);
        // A reused zombie keeps nothing of its last flight.
        b->setVelocity(Vector3());
        b->setAngularVelocity(Vector3());
    }
    // Both Hit and Stop switch the collider off, so a reused zombie needs it back.
    if (engine::Collider* c = collider.get()) c->setEnabled(true);
    if (PlayerController* figure = PlayerController::find()) {
        player = figure->transform();
        // Done before the drop below, while the zombie is still at its spawn height; from two
        // units down the look would tilt upwards. The walk does not turn it again.
        transform()->lookAt(figure->transform()->position());
    }
    // Taken before the zombie is lowered, since this is the point the rise ends at. At a
    // riseUpSpeed of 0.25 the two units take 8 seconds.
    spawnPosition = transform()->position();
    isMoving = false;
    isDead = false;
    transform()->translate(Vector3::down * 2.0f, engine::Space::World);
    startRoutine(AnimationLoop());
    NotificationServer::instance().postNotification("PlaySoundKeyNotification", "Zombie-Noise");
}

void Zombie::update() {
    if (isDead) return;
    if (isMoving) {
        MoveTowardsPlayer();
    } else {
        RiseFromGrave();
    }
}

void Zombie::RiseFromGrave() {
    engine::Transform* t = transform();
    t->setPosition(Vector3::moveTowards(t->position(), spawnPosition,
                                        riseUpSpeed * engine::Time::deltaTime()));
    engine::Transform* mesh = meshTransform.get();
    // Only the child mesh shakes, within 0.125 units, so the climb of the zombie itself stays
    // straight.
    if (mesh != nullptr) mesh->setLocalPosition(engine::Random::onUnitSphere() * 0.125f);
    // The exact comparison relies on moveTowards landing on the target itself and not just near
    // it. The mesh goes back to its local zero, or the last shake would stay as an offset during
    // the walk.
    if (t->position() == spawnPosition) {
        if (mesh != nullptr) mesh->setLocalPosition(Vector3());
        isMoving = true;
    }
}

void Zombie::MoveTowardsPlayer() {
    engine::Transform* target = player.get();
    if (target == nullptr) return;
    engine::Transform* t = transform();
    t->setPosition(Vector3::moveTowards(t->position(), target->position(),
                                        moveSpeed * engine::Time::deltaTime()));
}

// The loop has no end of its own and reads neither isMoving nor isDead, so the two frames already
// alternate during the rise.
engine::Routine Zombie::AnimationLoop() {
    while (true) {
        showMesh(pair.meshB);
        co_await engine::waitSeconds(kFrameTime);
        showMesh(pair.meshA);
        co_await engine::waitSeconds(kFrameTime);
    }
}

void Zombie::showMesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (engine::MeshRenderer* holder = meshHolder.get()) holder->setMesh(mesh);
}

Vector3 Zombie::knockForce(const Vector3& from, const Vector3& at, float extensionAlpha) {
    // A head standing on the zombie's position gives no direction, so no push (the
    // engine's normalised zero vector is zero, never NaN).
    Vector3 force =
        (at - from).normalized() * engine::Mathf::lerp(9.0f, 14.0f, 1.0f - extensionAlpha);
    // The downward part is dropped after scaling and the rest is not stretched to make up for it.
    // A direction of (0.6, -0.8, 0) at an extension of 0 gives (8.4, -11.2, 0) and leaves (8.4, 0,
    // 0).
    if (force.y < 0.0f) force.y = 0.0f;
    return force;
}

void Zombie::Hit(const Vector3& from, float extensionAlpha) {
    // From here update returns early; otherwise its moves would fight the physics of the flight.
    isDead = true;
    engine::Rigidbody* b = body.get();
    // Has to come before the push, because a kinematic body does not respond to forces.
    if (b != nullptr) b->setIsKinematic(false);
    if (engine::Collider* c = collider.get()) c->setEnabled(false);
    isMoving = false;
    // The push acts at the hit's origin and not at the centre of mass, so it can spin the zombie
    // as well as throw it.
    if (b != nullptr)
        b->addForceAtPosition(knockForce(from, transform()->position(), extensionAlpha), from,
                              engine::ForceMode::Impulse);
    AnimationHelper::playAfterDelay(this, kKnockedLifetime,
                                    [this] { gameObject()->setActive(false); });
}

// The object stays active and visible, and so is not reused until something hides it. The body is
// left alone: a zombie already knocked away flies on.
void Zombie::Stop() {
    if (engine::Collider* c = collider.get()) c->setEnabled(false);
    isMoving = false;
    isDead = true;
}

// ---- ZombieController ----------------------------------------------------------------------

void ZombieController::onEnable() {
    if (Zombie* t = zombieTemplate.get()) t->gameObject()->setActive(false);
}

void ZombieController::onDisable() {
    stopAllRoutines();
}

void ZombieController::LoadLevel() {
    // A load while a loop runs would spawn at twice the rate: the old loop ends first.
    stopRoutine(spawnLoop_);
    spawnCount = 0;
    NotificationServer::instance().addObserver(gameObject(), "PlayerDied",
                                               [this] { PlayerDied(); });
    spawnLoop_ = startRoutine(SpawnLoop());
}

// The wait is worked out after the spawn, so the count already includes the zombie just made. A
// spawn that fails leaves the count, and with it the ramp, where it was.
engine::Routine ZombieController::SpawnLoop() {
    while (true) {
        SpawnZombie();
        co_await engine::waitSeconds(CurrentCooldown());
    }
}

// With the bounds 5 and 30, cooldowns from 4 down to 1 and a linear curve, 5 zombies or fewer give
// 4 seconds and 15 give t = 0.4 and 2.8 seconds. From 30 on the wait is random between
// spawnCooldownMin and spawnCooldownPostRampMax. Without a span the ramp becomes a step at
// spawnRampCountMax.
float ZombieController::CurrentCooldown() const {
    const float span = static_cast<float>(spawnRampCountMax - spawnRampCountMin);
    const float t =
        span > 0.0f
            ? engine::Mathf::clamp01(static_cast<float>(spawnCount - spawnRampCountMin) / span)
            : (spawnCount >= spawnRampCountMax ? 1.0f : 0.0f);
    if (t < 1.0f)
        return engine::Mathf::lerp(spawnCooldownMax, spawnCooldownMin,
                                   spawnCooldownCurve.evaluate(t));
    return engine::Random::range(spawnCooldownMin, spawnCooldownPostRampMax);
}

Vector3 ZombieController::spawnPoint() const {
    // A uniform angle: the same circle as a flattened random direction, without the
    // direction that has nothing left once flattened.
    const float angle = engine::Random::range(0.0f, 2.0f * std::numbers::pi_v<float>);
    return Vector3(std::cos(angle), 0.0f, std::sin(angle)) * spawnDistance;
}

// Takes the first inactive zombie of the list and makes a new one only when there is none, so the
// list grows no longer than the most zombies active at once.
void ZombieController::SpawnZombie() {
    const Vector3 p = spawnPoint();
    Zombie* zombie = nullptr;
    for (const engine::Ref<Zombie>& z : spawnedZombies) {
        if (Zombie* candidate = z.get();
            candidate != nullptr && !candidate->gameObject()->activeSelf()) {
            zombie = candidate;
            break;
        }
    }
    if (zombie == nullptr) {
        Zombie* source = zombieTemplate.get();
        if (source == nullptr) return;
        zombie = engine::instantiate(source, zombieParent.get());
        if (zombie == nullptr) return;
        // Makes the activation below a real change even if the copy came out active, so that
        // onEnable runs with the final position.
        zombie->gameObject()->setActive(false);
        spawnedZombies.emplace_back(zombie);
    }
    zombie->transform()->setPosition(p);
    zombie->transform()->setRotation(engine::Quaternion::identity);
    zombie->gameObject()->setActive(true);
    ++spawnCount;
}

// The zombies stay in view where they are; UnloadLevel hides them.
void ZombieController::PlayerDied() {
    stopRoutine(spawnLoop_);
    for (const engine::Ref<Zombie>& z : spawnedZombies) {
        if (Zombie* zombie = z.get()) zombie->Stop();
    }
}

// The list is kept, so the next round starts with these zombies ready for reuse. Their flags need
// no reset here, as onEnable does that.
void ZombieController::UnloadLevel() {
    NotificationServer::instance().removeObserver(gameObject(), "PlayerDied");
    stopRoutine(spawnLoop_);
    for (const engine::Ref<Zombie>& z : spawnedZombies) {
        if (Zombie* zombie = z.get()) zombie->gameObject()->setActive(false);
    }
}

}  // namespace Mallowcrag
