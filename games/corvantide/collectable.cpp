/*
 * Turns a kill into a possible pick-up and handles it until it goes back to the pool.
 * MaybeDropCollectable rolls for a drop and picks a template by weight, DropCollectable takes an
 * object from the pool and sets its place and direction, and the object then moves itself until
 * the player touches it or the game ends. The roll relies on frequencyTotal, so
 * computeFrequencyTotal must run again if templates or weights change.
 */
#include "games/corvantide/collectable.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics3d/collider.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/log_text.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Vector2;

namespace Corvantide {

// ---- Collectable ----

void Collectable::awake() {
    movement = getComponent<Movement>();
    NotificationServer::instance().addObserver(gameObject(), "endGame", [this] {
        if (!isWaitingInPool() && gameObject()->activeInHierarchy()) returnSelfToPool();
    });
}

void Collectable::update() {
    if (!CorvantideControl::inUnpausedGameplay()) return;
    TunnelController* tunnels = TunnelController::find();
    if (tunnels != nullptr && tunnels->tunnelExists && movement.get() != nullptr) movement->Move();
}

void Collectable::onTriggerEnter(engine::Collider* other) {
    if (other == nullptr || !other->gameObject()->compareTag("Player")) return;
    // A further contact after the pick-up has gone back to the pool must not pay out again.
    if (isWaitingInPool() || !gameObject()->activeInHierarchy()) return;
    CorvantideControl* control = CorvantideControl::instance();
    if (collectionEffect.get() != nullptr && control != nullptr)
        control->ExplosionOnTransform(transform(), {collectionEffect});
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(soundKey));
    if (itemToGrant == "coin") CorvantideControl::setCoins(CorvantideControl::coins() + 2);
    returnSelfToPool();
}

// ---- CollectableManager ----

void CollectableManager::computeFrequencyTotal() {
    frequencyTotal = 0.0f;
    for (const engine::Ref<engine::GameObject>& t : collectableTemplates) {
        // Null templates and those without a Collectable are left out here just as in
        // MaybeDropCollectable; a difference would skew the odds.
        const Collectable* c = t.get() != nullptr ? t->getComponent<Collectable>() : nullptr;
        if (c != nullptr) frequencyTotal += c->dropFrequency;
    }
}

void CollectableManager::MaybeDropCollectable(const Vector2& cylinderPoint, const Vector2& motion,
                                              float multiplyRate) {
    const float rate = dropRate * multiplyRate;
    if (rate <= 0.0f || frequencyTotal <= 0.0f) return;
    // One random number decides both whether and what to drop. With weights 1 and 3 and a rate of
    // 0.5, v lies between 0 and 8, and above 4 nothing drops, about half the time. A v of 2.5
    // passes the first weight, becomes 1.5 and selects the second template.
    float v = engine::Random::value() * frequencyTotal / rate;
    if (v > frequencyTotal) return;
    for (const engine::Ref<engine::GameObject>& t : collectableTemplates) {
        const Collectable* c = t.get() != nullptr ? t->getComponent<Collectable>() : nullptr;
        if (c == nullptr) continue;
        if (v <= c->dropFrequency) {
            DropCollectable(t.get(), cylinderPoint, motion);
            return;
        }
        v -= c->dropFrequency;
    }
}

Collectable* CollectableManager::DropCollectable(engine::GameObject* collectableTemplate,
                                                 const Vector2& cylinderPoint,
                                                 const Vector2& motion) {
    ObjectFactory* factory = ObjectFactory::instance();
    if (collectableTemplate == nullptr || factory == nullptr) return nullptr;
    engine::GameObject* object = factory->pooledObject(collectableTemplate);
    if (object == nullptr) return nullptr;
    object->transform()->setParent(collectableParent.get());
    Collectable* collectable = object->getComponent<Collectable>();
    Movement* m = collectable != nullptr ? collectable->movement.get() : nullptr;
    if (m == nullptr) m = object->getComponent<Movement>();
    if (m != nullptr) {
        // A reused object may still hold the point and frame of its last trip, so both are
        // replaced before UpdatePosition runs.
        m->currCylinderPoint = cylinderPoint;
        m->initFrame = engine::Time::frameCount();
        m->UpdatePosition();
    }
    if (LinearMovement* linear = object->getComponentInChildren<LinearMovement>(true)) {
        // Keeps the sideways part no larger than the part toward the rim: (3, 1) becomes (3, -3),
        // while (1, -4) stays as it is. Motion straight away from the rim, such as (0, 2), comes
        // out as zero and also takes the fallback below.
        Vector2 direction(motion.x, std::min(motion.y, -std::fabs(motion.x)));
        // An enemy that had not moved yet gives no motion: the coin still heads for the rim.
        if (direction.sqrMagnitude() == 0.0f) direction = Vector2(0.0f, -1.0f);
        linear->direction = direction;
        linear->_motion.reset();
    }
    ZDebug::Log(LogText{[&motion] {
        return fmt::format("Spawned collectable; motion: ({:.2f}, {:.2f})", motion.x, motion.y);
    }});
    return collectable;
}

}  // namespace Corvantide
