/*
 * Fires the enemies' guns: single shots, fans of shots and zaps along a lane. In its update a gun
 * asks goodToFire, stamps lastFireTime with the elapsed game time and only then fires, so the rate
 * limit counts from one trigger to the next. Guns work from the cylinder point of the Movement
 * above them, where x runs along the rim and y is the depth from it. Volleys and zaps go on after
 * the update has returned, so they check the state of the gun or the game again.
 */
#include "games/corvantide/enemy_gun.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

namespace {

// Gives null without a template, a factory or a pooled object, so callers must check. The object
// is moved under the projectile parent while there is a controller.
engine::GameObject* fromPool(engine::GameObject* source) {
    ObjectFactory* factory = ObjectFactory::instance();
    if (source == nullptr || factory == nullptr) return nullptr;
    engine::GameObject* object = factory->pooledObject(source);
    if (object == nullptr) return nullptr;
    if (CorvantideControl* control = CorvantideControl::instance())
        object->transform()->setParent(control->projectileParent.get());
    return object;
}

}  // namespace

// ---- EnemyGun ----

Movement* EnemyGun::movement() {
    if (_movement.get() == nullptr) _movement = getComponentInParent<Movement>(true);
    return _movement.get();
}

Enemy* EnemyGun::enemy() {
    if (_enemy.get() == nullptr) _enemy = getComponentInParent<Enemy>(true);
    return _enemy.get();
}

bool EnemyGun::goodToFire() {
    if (!CorvantideControl::inUnpausedGameplay() || !canFire) return false;
    if (firingRate <= 0.0f) return false;
    // The gap is 1 / firingRate seconds: at a rate of 0.5 a gun that fired at 10 is held until 12.
    // The test above keeps a rate of zero out of this division.
    if (lastFireTime > CorvantideControl::elapsedGameTime - 1.0f / firingRate) return false;
    Movement* m = movement();
    const Vector2 p = m != nullptr ? m->currCylinderPoint : Vector2();
    if (!(p.y < maxDistanceFromEdge)) return false;
    const Vector2 d = p - Vector2(PlayerUnit::currentEdgePoint(), 0.0f);
    return d.sqrMagnitude() < maxDistanceFromPlayer * maxDistanceFromPlayer;
}

void EnemyGun::Reset() {
    // Counts as a shot just fired, so the first real one waits a full 1 / firingRate.
    lastFireTime = CorvantideControl::elapsedGameTime;
}

void EnemyGun::OnReturnToPool() {
    canFire = false;
}

Vector2 EnemyGun::baseDirection() {
    if (fireAlongTunnel) return Vector2(0.0f, -1.0f);
    Movement* m = movement();
    return m != nullptr ? m->lastFacingDirection : Vector2(0.0f, -1.0f);
}

engine::GameObject* EnemyGun::fireProjectile(const Vector2& direction) {
    engine::GameObject* shot = fromPool(bulletTemplate.get());
    if (shot == nullptr) return nullptr;
    shot->transform()->setPosition(transform()->position());
    shot->transform()->setRotation(transform()->rotation());
    Movement* own = movement();
    Projectile* projectile = shot->getComponent<Projectile>();
    Movement* shotMovement = projectile != nullptr ? projectile->movement.get() : nullptr;
    if (shotMovement == nullptr) shotMovement = shot->getComponent<Movement>();
    if (shotMovement != nullptr) {
        // The shot starts at the enemy's cylinder point, which has to be set before UpdatePosition
        // runs.
        shotMovement->currCylinderPoint = own != nullptr ? own->currCylinderPoint : Vector2();
        shotMovement->initFrame = engine::Time::frameCount();
        shotMovement->UpdatePosition();
    }
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("enemyfire"));
    if (LinearMovement* linear = shot->getComponentInChildren<LinearMovement>(true)) {
        linear->direction = direction;
        // A pooled shot may still hold the motion of an earlier flight, so it is cleared for the
        // new direction to count.
        linear->_motion.reset();
    }
    return shot;
}

void EnemyGun::update() {
    if (!goodToFire()) return;
    lastFireTime = CorvantideControl::elapsedGameTime;
    fireProjectile(baseDirection());
}

// ---- RadialGun ----

std::vector<Vector2> RadialGun::volleyDirections(const Vector2& base) {
    // A full circle would put the last shot on top of the first. With 8 bullets 360 becomes 315,
    // so the shots run from -157.5 to 157.5 in steps of 45. The lowered value stays in the field,
    // so later volleys do not lower it again.
    if (numBullets > 0 && std::fabs(sprayAngle - 360.0f) < 0.01f)
        sprayAngle -= 360.0f / static_cast<float>(numBullets);
    float angle = -sprayAngle / 2.0f;
    const float step = numBullets > 1 ? sprayAngle / static_cast<float>(numBullets - 1) : 0.0f;
    std::vector<Vector2> out;
    for (int i = 0; i < numBullets; ++i) {
        out.push_back(CorvantideControl::RotateVector2(base, angle));
        angle += step;
    }
    return out;
}

void RadialGun::update() {
    if (!goodToFire()) return;
    // The wait for the next volley runs from the start of this one, so numBullets * timeInterval
    // above 1 / firingRate makes volleys overlap.
    lastFireTime = CorvantideControl::elapsedGameTime;
    startRoutine(volley());
}

engine::Routine RadialGun::volley() {
    // The directions are fixed before the first shot, so an enemy that turns meanwhile does not
    // bend the fan; each shot still leaves from where the enemy is by then.
    const std::vector<Vector2> directions = volleyDirections(baseDirection());
    for (const Vector2& direction : directions) {
        fireProjectile(direction);
        if (timeInterval > 0.0f) co_await engine::waitSeconds(timeInterval);
        // The enemy may have gone during the wait; then the rest of the volley and the explosion
        // are dropped.
        if (!gameObject()->activeInHierarchy()) co_return;
    }
    if (explodeEnemyOnFire) {
        if (Enemy* e = enemy()) e->Die(false);
    }
}

// ---- ZapGun ----

void ZapGun::OnReturnToPool() {
    if (engine::GameObject* warning = zapWarning.get()) warning->setActive(false);
}

void ZapGun::place(engine::Transform* t) {
    Movement* m = movement();
    const float edge = m != nullptr ? m->currCylinderPoint.x : 0.0f;
    t->setPosition(TunnelController::EdgePointToPosition(edge, 0.0f));
    t->setRotation(engine::Quaternion::identity);
    TunnelController* tunnels = TunnelController::find();
    const float length = tunnels != nullptr && tunnels->currTunnel.get() != nullptr
                             ? tunnels->currTunnel->length
                             : 1.0f;
    // The z scale is the beam's length, measured from the rim at depth 0; without a tunnel it
    // stays at one unit.
    t->setLocalScale(Vector3(1.0f, 1.0f, length));
}

void ZapGun::update() {
    engine::GameObject* warning = zapWarning.get();
    if (warning != nullptr && warning->activeSelf() && CorvantideControl::inUnpausedGameplay())
        place(warning->transform());
    if (!goodToFire()) return;
    lastFireTime = CorvantideControl::elapsedGameTime;
    if (warning != nullptr) {
        warning->setActive(true);
        place(warning->transform());
    }
    AnimationHelper::playAfterDelay(this, warningDuration, [this] { FireZap(); });
}

void ZapGun::FireZap() {
    if (!CorvantideControl::inGameplay) return;
    if (engine::GameObject* warning = zapWarning.get()) warning->setActive(false);
    Movement* m = movement();
    // Read now and not when the warning began: the zap strikes the lane the enemy is over at this
    // moment.
    const float edge = m != nullptr ? m->currCylinderPoint.x : 0.0f;
    engine::GameObject* zap = fromPool(bulletTemplate.get());
    if (zap != nullptr) place(zap->transform());
    engine::Ref<TunnelSegment> segment = TunnelController::EdgePointToSegment(edge);
    if (TunnelSegment* s = segment.get()) s->AddState(SegmentState::Zap);
    engine::Ref<BehaviourThatPools> shown =
        zap != nullptr ? zap->getComponent<BehaviourThatPools>() : nullptr;
    CorvantideControl* control = CorvantideControl::instance();
    if (control == nullptr) return;
    // On the controller, so that the zap ends even when its enemy dies first. The zap
    // object goes back with it; a segment of a tube that is gone is not touched.
    AnimationHelper::playAfterDelay(control, zapDuration, [segment, shown] {
        if (TunnelSegment* s = segment.get()) s->RemoveState(SegmentState::Zap);
        if (BehaviourThatPools* p = shown.get()) {
            if (!p->isWaitingInPool()) p->returnSelfToPool();
        }
    });
}

}  // namespace Corvantide
