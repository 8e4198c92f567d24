#include "games/scurreth/scurreth_boulder.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"

namespace Scurreth {

void ScurrethBoulder::returnToPool() {
    const float s = engine::Random::range(minSize, maxSize);
    transform()->setLocalScale(engine::Vector3(s, s, s));
    transform()->setLocalPosition(engine::Vector3());
    if (!spriteRenderer) spriteRenderer = gameObject()->getComponent<engine::Renderer>();
    if (!rigidBody) rigidBody = gameObject()->getComponent<engine::Rigidbody2D>();
    // The body keeps its velocity while its object is inactive: a boulder reused later
    // starts at rest, so its spawn impulse alone sets it moving.
    if (engine::Rigidbody2D* body = rigidBody.get()) {
        body->setVelocity(engine::Vector2());
        body->setAngularVelocity(0.0f);
    }
    gameObject()->setActive(false);
}

void ScurrethBoulder::spawnBoulder(const engine::Vector3& pos,
                                   const engine::Vector2& boulderSpawnVelocity) {
    transform()->setPosition(pos);
    gameObject()->setActive(true);
    if (engine::Rigidbody2D* body = rigidBody.get())
        body->addForce(boulderSpawnVelocity, engine::ForceMode2D::Impulse);
}

}  // namespace Scurreth
