/*
 * Fires pooled shots from the ship while a tunnel exists and play is unpaused. The "startGame"
 * notification picks the round's shot template and challenge flags, update decides when a shot is
 * due, and Fire takes one from the pool, places it on the cylinder and sets its sideways motion.
 * Because shots are reused, Fire sets again whatever an earlier round may have changed.
 */
#include "games/corvantide/player_gun.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/tunnel_controller.h"

namespace Corvantide {

void PlayerGun::awake() {
    player = getComponentInParent<PlayerUnit>();
    bulletToUse = bulletTemplate;
    NotificationServer::instance().addObserver(gameObject(), "startGame", [this] {
        const std::string p = ChallengeManager::GetCondition("playerBullet", "normal");
        // A condition other than these two leaves the template of the round before in place.
        if (p == "normal") bulletToUse = bulletTemplate;
        if (p == "diagonal") bulletToUse = diagonalBulletTemplate;
        disabledByChallenge = ChallengeManager::GetCondition("noPlayerGun", false);
        inaccurate = ChallengeManager::GetCondition("inaccurateGun", false);
    });
}

// A failed search is not remembered, so the next call looks again; the result can be null.
Movement* PlayerGun::movement() {
    if (_movement.get() == nullptr) _movement = getComponentInParent<Movement>();
    return _movement.get();
}

void PlayerGun::update() {
    TunnelController* tunnels = TunnelController::find();
    if (tunnels == nullptr || !tunnels->tunnelExists) return;
    if (!CorvantideControl::inUnpausedGameplay() || !canFire) return;
    // At 8 shots per second the gap is 0.125 s. The rate is tested first to avoid dividing by
    // zero, and lastFireTime starts at minus infinity so the first shot need not wait.
    if (firingRate <= 0.0f || lastFireTime > engine::Time::time() - 1.0f / firingRate) return;
    if (disabledByChallenge) return;
    Fire();
}

engine::GameObject* PlayerGun::Fire() {
    // Set before the checks, so a failed attempt also waits a full gap and the warning does not
    // repeat each frame.
    lastFireTime = engine::Time::time();
    engine::GameObject* source = bulletToUse.get();
    ObjectFactory* factory = ObjectFactory::instance();
    if (source == nullptr || factory == nullptr) {
        ZDebug::LogWarning(fmt::format("[PlayerGun] cannot fire: {}",
                                       source == nullptr ? "no shot template" : "no object pool"));
        return nullptr;
    }
    engine::GameObject* shot = factory->pooledObject(source);
    if (shot == nullptr) return nullptr;
    if (CorvantideControl* control = CorvantideControl::instance())
        shot->transform()->setParent(control->projectileParent.get());
    PlayerUnit* ship = player.get();
    float e = ship != nullptr ? ship->currEdgePoint : PlayerUnit::currentEdgePoint();
    if (snapToSegmentCentre) e = TunnelController::EdgePointSnappedToNearestSegment(e);
    if (Movement* m = shot->getComponent<Movement>()) {
        m->currCylinderPoint = engine::Vector2(e, 0.0f);
        m->initFrame = engine::Time::frameCount();
        // Places the shot at once, so it does not stay where its last use left it until its own
        // next update.
        m->UpdatePosition();
    }
    if (LinearMovement* linear = shot->getComponentInChildren<LinearMovement>(true)) {
        // A pooled shot keeps what it was given: an inaccurate round's sideways range is
        // put back to the template's for the shots of other rounds.
        if (inaccurate) {
            linear->xMotion = Tovin::FloatRange(-8.0f, 8.0f);
        } else if (LinearMovement* original =
                       source->getComponentInChildren<LinearMovement>(true)) {
            linear->xMotion = original->xMotion;
        }
    }
    // Reached only when a shot was made, so failed attempts are silent.
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("playerfire"));
    return shot;
}

}  // namespace Corvantide
