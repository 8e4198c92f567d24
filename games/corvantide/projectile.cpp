/*
 * Runs a pooled shot from launch to return: awake and OnExitPool stamp the game time, update moves
 * it and compares its age with its lifespan, and expiry and the ship's death both end in
 * returnIfActive.
 */
#include "games/corvantide/projectile.h"

#include "engine/core/game_object.h"
#include "framework/core/events/notification_server.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/tunnel_controller.h"

namespace Corvantide {

void Projectile::awake() {
    movement = getComponent<Movement>();
    spawnTime = CorvantideControl::elapsedGameTime;
    NotificationServer::instance().addObserver(gameObject(), "playerDied",
                                               [this] { returnIfActive(); });
}

void Projectile::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    gameObject()->setActive(true);
    // A reused shot needs a fresh stamp. With lifespan 3, one stamped at 10 and taken out again at
    // 20 would otherwise count as 10 seconds old and go back on its first update.
    spawnTime = CorvantideControl::elapsedGameTime;
}

void Projectile::returnIfActive() {
    if (!gameObject()->activeInHierarchy() || isWaitingInPool()) return;
    returnSelfToPool();
}

void Projectile::update() {
    // Leaving here also skips the age test below, which an infinite lifespan never meets.
    if (!CorvantideControl::inUnpausedGameplay()) return;
    TunnelController* tunnels = TunnelController::find();
    if (tunnels != nullptr && tunnels->tunnelExists && movement) movement->Move();
    // The move may have given the shot back at a tube end; then this returns nothing.
    if (lifespan < CorvantideControl::elapsedGameTime - spawnTime) returnIfActive();
}

}  // namespace Corvantide
