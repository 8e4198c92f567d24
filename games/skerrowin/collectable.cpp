#include "games/skerrowin/collectable.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/collider2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/skerrowin_control.h"

using engine::Vector2;
using engine::Vector3;

namespace Skerrowin {

void Collectable::awake() {
    radius = Asteroid::colliderRadius(*gameObject());
    NotificationServer::instance().addObserver(gameObject(), "endGame", [this] {
        if (!isWaitingInPool() && gameObject()->activeInHierarchy()) returnSelfToPool();
    });
}

void Collectable::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    const float angle = engine::Random::range(0.0f, 360.0f) * engine::Mathf::Deg2Rad;
    velocity = Vector2(std::cos(angle), std::sin(angle)) *
               engine::Random::range(speedRange.min, speedRange.max);
    rotation = engine::Random::value() < 0.5f ? -rotateSpeed : rotateSpeed;
    // The playfield places the coin only after the pool has handed it out: the turn waits
    // a frame, on the playfield (which cancels it at a level start or round end).
    if (Playfield* field = Playfield::find()) {
        engine::Ref<Collectable> self = this;
        AnimationHelper::playOnNextFrame(field, [self] {
            if (Collectable* coin = self.get()) coin->TurnInward();
        });
    }
}

void Collectable::TurnInward() {
    const Vector3 p = transform()->position();
    // A coordinate of 0 counts as positive.
    const auto sameSign = [](float a, float b) { return (a >= 0.0f) == (b >= 0.0f); };
    if (sameSign(p.x, velocity.x)) velocity.x = -velocity.x;
    if (sameSign(p.y, velocity.y)) velocity.y = -velocity.y;
}

void Collectable::update() {
    if (!SkerrowinControl::inUnpausedGameplay()) return;
    const Playfield* field = Playfield::find();
    const Vector3 p = transform()->position();
    if (field != nullptr) {
        // The field stands unturned: its corners are its position plus or minus half its size.
        const Vector3 centre = field->transform()->position();
        const Vector2 half = field->halfSize();
        if (std::fabs(p.x - centre.x) > half.x + radius ||
            std::fabs(p.y - centre.y) > half.y + radius) {
            returnSelfToPool();
            return;
        }
    }
    const float dt = engine::Time::deltaTime();
    transform()->setPosition(Vector3(p.x + velocity.x * dt, p.y + velocity.y * dt, p.z));
    transform()->rotate(Vector3(0.0f, 0.0f, rotation * dt), engine::Space::World);
}

void Collectable::onTriggerEnter2D(engine::Collider2D* other) {
    if (other == nullptr) return;
    const bool bullet = other->gameObject()->compareTag("PlayerProjectile");
    if (!bullet && !other->gameObject()->compareTag("Player")) return;
    // A coin collected earlier in this step (a bullet and the ship at once) counts once.
    if (isWaitingInPool() || !gameObject()->activeInHierarchy()) return;
    SkerrowinControl* control = SkerrowinControl::find();
    if (collectionEffect && bullet && control != nullptr)
        control->ExplosionOnTransform(transform(), {collectionEffect});
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(soundKey));
    if (itemToGrant == "coin") SkerrowinControl::setCoins(SkerrowinControl::coins() + 2);
    returnSelfToPool();
}

}  // namespace Skerrowin
