/*
 * Moves objects through the tunnel in cylinder points, where x runs round the tube and y is the
 * other coordinate. Movement::Move adds up the displacements of its motion elements, wraps x and
 * lets UpdatePosition place the transform, deal with the tube's ends and ask the rotation element
 * for a facing. The elements return the distance for the present frame and not a speed, so each
 * applies time itself. Several look up their Movement or target on first use and keep it.
 */
#include "games/corvantide/movement.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "games/corvantide/active_singleton.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/tunnel_controller.h"
#include "games/corvantide/tunnel_entity.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

namespace {

std::string text(const Vector2& v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

// Null when there is no controller or its tunnel doesn't exist at the moment. Move then skips the
// wrap and UpdatePosition leaves the object where it is.
Tunnel* currentTube() {
    TunnelController* c = TunnelController::find();
    return c != nullptr && c->tunnelExists ? c->currTunnel.get() : nullptr;
}

}  // namespace

// ---- Movement ----

void Movement::awake() {
    poolable = getComponent<BehaviourThatPools>();
    // Collected once, so an element added to a child later takes no part in Move.
    elements = getComponentsInChildren<IMovementElement>();
    rotator = getComponent<IRotationElement>();
    enemy = getComponent<Enemy>();
}

void Movement::start() {
    transform()->setPosition(
        TunnelController::EdgePointToPosition(currCylinderPoint.x, currCylinderPoint.y));
}

void Movement::Init(const Vector2& cylinderPoint) {
    currCylinderPoint = cylinderPoint;
    // Must be set before UpdatePosition, which compares it with the frame count to tell a
    // placement from a movement.
    initFrame = engine::Time::frameCount();
    UpdatePosition();
}

void Movement::Move() {
    if (debug) ZDebug::Log("Starting movement; curr cylinder pos: " + text(currCylinderPoint));
    Vector2 m;
    for (IMovementElement* element : elements) {
        const Vector2 motion = element->currentMotion();
        if (debug) {
            const auto* component = dynamic_cast<const engine::Component*>(element);
            ZDebug::Log(
                fmt::format("adding motion from '{}': {}",
                            component != nullptr ? component->typeName() : std::string_view("?"),
                            text(motion)));
        }
        m = m + motion;
    }
    currCylinderPoint = currCylinderPoint + m;
    // Keeps x within one turn: with a circumference of 10, 10.5 becomes 0.5 and -0.5 becomes 9.5.
    if (Tunnel* tube = currentTube())
        currCylinderPoint.x = Mathf::repeat(currCylinderPoint.x, tube->circumference());
    UpdatePosition();
    if (debug)
        ZDebug::Log("Ending movement; motion: " + text(m) +
                    "; new cylinder pos: " + text(currCylinderPoint));
}

// Takes the object out of play by the first way that fits: an enemy dies, a pooled object goes
// back to its pool, and anything else is deactivated with a warning. Only an enemy at the near end
// is also announced as having hit the tunnel end.
void Movement::leave(bool nearEnd) {
    if (Enemy* e = enemy.get()) {
        e->Die(false);
        if (nearEnd) {
            engine::Ref<Enemy> ref = e;
            if (CorvantideControl* control = CorvantideControl::instance()) {
                // The call is scheduled on the round controller and not on the enemy, which has
                // just been told to die. The reference is resolved only when the call runs.
                AnimationHelper::playOnNextFrame(control, [ref] {
                    NotificationServer::instance().postNotification("enemyHitTunnelEnd",
                                                                    engine::Value(ref.get()));
                });
            }
        }
        return;
    }
    if (BehaviourThatPools* pool = poolable.get()) {
        pool->returnSelfToPool();
        return;
    }
    ZDebug::LogWarning(fmt::format("Movement: '{}' left the tube but has no pool; deactivated",
                                   gameObject()->name()));
    gameObject()->setActive(false);
}

void Movement::UpdatePosition() {
    Tunnel* tube = currentTube();
    if (tube == nullptr) return;
    engine::Transform* t = transform();
    const Vector3 p =
        TunnelController::EdgePointToPosition(currCylinderPoint.x, currCylinderPoint.y);
    // Measured against the old position, so it has to be taken before the transform is moved.
    const Vector3 d = p - t->position();
    t->setPosition(p);
    // In the frame of Init the step from the old place to the new one is no real motion. It must
    // not trigger an end of the tube or turn the object.
    const bool placedThisFrame = engine::Time::frameCount() == initFrame;
    // The near end counts only while the object moves towards it, so one that lies beyond it and
    // is coming in is left alone.
    if (p.z < 0.0f && d.z < 0.0f && !placedThisFrame) {
        if (playerEndBehaviour == FieldLimitBehaviour::Die) {
            leave(true);
        } else {
            // Only the transform is held at the end; currCylinderPoint keeps its value. The return
            // also skips the rotation and leaves lastCylinderPoint as it was.
            t->setPosition(Vector3(p.x, p.y, 0.0f));
        }
        return;
    }
    if (p.z > tube->length && !placedThisFrame) {
        if (farEndBehaviour == FieldLimitBehaviour::Die) {
            leave(false);
        } else {
            t->setPosition(Vector3(p.x, p.y, tube->length));
        }
        return;
    }
    // x may just have been wrapped, so a plain subtraction won't do: with a circumference of 10,
    // going from 9.5 to 0.5 would come out as -9.
    lastMotion = placedThisFrame
                     ? Vector2()
                     : TunnelController::DeltaCylinderPoint(lastCylinderPoint, currCylinderPoint);
    if (rotator != nullptr) {
        // No value means that the element has no opinion this frame, and the present rotation
        // stays.
        if (std::optional<Quaternion> r =
                rotator->CurrentRotation(placedThisFrame ? Vector3() : d, lastMotion)) {
            t->setRotation(*r);
        }
    }
    // Read after the rotation is set, so that it reflects the new forward direction.
    lastFacingDirection =
        TunnelController::Direction3DToCylinderDirection(currCylinderPoint, t->forward());
    lastCylinderPoint = currCylinderPoint;
}

// ---- Motion elements ----

Vector2 LinearMovement::currentMotion() {
    // The velocity is drawn on the first call and then kept, so the object flies straight and
    // doesn't jitter.
    if (!_motion) {
        Vector2 v(xMotion.random(), yMotion.random());
        if (direction) {
            direction = direction->normalized();
            const Vector2 n = *direction;
            // Turns the drawn velocity so that its y runs along the direction and its x at right
            // angles to it. With direction (0, 1) it is unchanged; with (1, 0), a draw of (2, 5)
            // becomes (5, -2).
            v = n * v.y + Vector2(n.y, -n.x) * v.x;
        }
        _motion = v;
    }
    return *_motion * engine::Time::deltaTime();
}

Vector2 ForwardDirectionMovement::currentMotion() {
    if (!_speed) _speed = speed.random();
    if (_movement.get() == nullptr) _movement = getComponentInParent<Movement>();
    Movement* m = _movement.get();
    if (m == nullptr) return Vector2();
    // Uses this component's own forward, which may be that of a child, but converts it at the
    // point where the Movement stands.
    return TunnelController::Direction3DToCylinderDirection(m->currCylinderPoint,
                                                            transform()->forward()) *
           *_speed * engine::Time::deltaTime();
}

Vector2 RandomMovement::currentMotion() {
    if (!seed) {
        seed = Vector2(static_cast<float>(engine::Random::range(0, 1000)),
                       static_cast<float>(engine::Random::range(0, 1000)));
    }
    // Noise from 0 to 1 is stretched to run from -1 to 1 and scaled by range, which gives an
    // offset and not a step. Noise of 0.75 with a range of 4 gives 2.
    const Vector2 v(
        range.x * (2.0f * Mathf::perlinNoise(seed->x + elapsed * speed.x, 0.0f) - 1.0f),
        range.y * (2.0f * Mathf::perlinNoise(0.0f, seed->y + elapsed * speed.y) - 1.0f));
    // Move adds up what it gets, so only the change since the last call is returned. The wandering
    // thus stays within range and doesn't drift away.
    const Vector2 motion = v - lastValue;
    lastValue = v;
    elapsed += engine::Time::deltaTime();
    return motion;
}

void SegmentHopMovement::onEnable() {
    const float T = CorvantideControl::elapsedGameTime;
    const int count = static_cast<int>(pattern.size());
    currIndex = randomStartIndex && count > 0 ? engine::Random::range(0, count) : 0;
    lastResult = 0.0f;
    // With a random start the first hop may come at once or as late as the longest interval;
    // otherwise the wait is an ordinary interval.
    hopStartTime =
        T + (randomStartTime ? engine::Random::value() * hopInterval.max : hopInterval.random());
    if (randomReverseOnEnable && engine::Random::value() < 0.5f) {
        // The pattern itself is changed, so the reversal carries over to later enables until
        // another draw turns it back.
        for (float& entry : pattern) entry = -entry;
    }
}

Vector2 SegmentHopMovement::currentMotion() {
    if (pattern.empty()) {
        ZDebug::LogError(fmt::format("SegmentHopMovement on '{}': an empty pattern; no hops",
                                     gameObject()->name()));
        return Vector2();
    }
    const float T = CorvantideControl::elapsedGameTime;
    if (T < hopStartTime) return Vector2();
    if (movement.get() == nullptr) movement = getComponentInParent<Movement>();
    Tunnel* tube = currentTube();
    const float w = tube != nullptr ? tube->segmentWidth : 0.0f;
    // Brings a negative or too large index into range: with 4 entries, -1 becomes 3 and 5 becomes
    // 1.
    currIndex =
        ((currIndex % static_cast<int>(pattern.size())) + static_cast<int>(pattern.size())) %
        static_cast<int>(pattern.size());
    float& entry = pattern[static_cast<std::size_t>(currIndex)];
    // The direction is settled once per hop, on its first call; deciding again in mid-hop could
    // make the object jump to the other side.
    if (!haveDecidedReverse) {
        bool decided = false;
        if (alwaysTowardsPlayer && entry != 0.0f) {
            if (Enemy* e = getComponentInParent<Enemy>()) {
                const float toShip = TunnelController::DeltaEdgePoint(
                    e->cylinderPosition().x, PlayerUnit::currentEdgePoint());
                // Turning towards the player affects this hop alone, through the flag, while the
                // random choice below flips the stored entry for later hops too.
                if (Mathf::sign(entry) != Mathf::sign(toShip)) reverseCurrentStep = true;
                decided = true;
            }
        }
        if (randomDir && !decided && engine::Random::value() < 0.5f) entry = -entry;
        haveDecidedReverse = true;
    }
    // A duration of zero gives a value just above 1, so the hop is completed in this one call and
    // nothing is divided by zero.
    const float p = hopDuration > 0.0f ? (T - hopStartTime) / hopDuration : 1.0f + 1e-6f;
    const float curve = hopCurve.evaluate(p);
    float a = curve * entry * w;
    if (reverseCurrentStep) a = -a;
    // a is the offset since the hop began, so the step is its difference from the last one. With
    // an entry of 1 and a segment width of 2, curve values of 0.25 and then 0.75 give offsets of
    // 0.5 and 1.5, a step of 1. The total doesn't depend on the frame rate.
    const Vector2 motion(a - lastResult, 0.0f);
    lastResult = a;
    if (Movement* m = movement.get())
        m->rotateSprite = Mathf::sign(a) * std::fabs(entry) * curve * 90.0f;
    if (p > 1.0f) {
        // The next hop is timed from this one's start and not its end: with a start at 10, a
        // duration of 0.5 and an interval of 2 it begins at 12.
        hopStartTime += hopInterval.random();
        currIndex = (currIndex + 1) % static_cast<int>(pattern.size());
        lastResult = 0.0f;
        reverseCurrentStep = false;
        haveDecidedReverse = false;
        if (Movement* m = movement.get()) m->rotateSprite = 0.0f;
    }
    return motion;
}

Vector2 ObjectRelativeMovement::currentMotion() {
    if (entity == nullptr) entity = getComponentInParent<ITunnelEntity>();
    if (target == nullptr) target = activeSingleton<PlayerUnit>();
    if (entity == nullptr || target == nullptr) return Vector2();
    const Vector2 from = entity->cylinderPosition();
    const Vector2 to = target->cylinderPosition();
    Vector2 u = Vector2(TunnelController::DeltaEdgePoint(from.x, to.x), to.y - from.y).normalized();
    const Vector2 k = maxAngleDir.normalized();
    // Limits how far the heading may lean sideways while keeping its signs. With maxAngleDir
    // normalized to (0.6, 0.8), a heading of (0.8, -0.6) becomes (0.6, -0.8), still of length 1.
    if (std::fabs(u.x) > std::fabs(k.x))
        u = Vector2(std::fabs(k.x) * Mathf::sign(u.x), std::fabs(k.y) * Mathf::sign(u.y));
    // At right angles to the heading, so relativeMotion.x circles the target and relativeMotion.y
    // approaches it: for u of (0, 1) this is (1, 0).
    const Vector2 q(u.y, -u.x);
    return (q * relativeMotion.x + u * relativeMotion.y) * engine::Time::deltaTime();
}

// ---- Rotation elements ----

std::optional<Quaternion> FaceForwardRotation::CurrentRotation(const Vector3& current3DMotion,
                                                               const Vector2&) {
    if (movement.get() == nullptr) movement = getComponent<Movement>();
    // A zero vector has no direction to look along. This is also the case in the frame of Init,
    // for which UpdatePosition passes zero motion.
    if (current3DMotion == Vector3::zero) return std::nullopt;
    const float edge = movement.get() != nullptr ? movement->currCylinderPoint.x : 0.0f;
    return Quaternion::lookRotation(current3DMotion,
                                    TunnelController::UpDirectionForEdgePoint(edge));
}

std::optional<Quaternion> FacePlayerRotation::CurrentRotation(const Vector3&, const Vector2&) {
    if (movement.get() == nullptr) movement = getComponent<Movement>();
    const Vector2 from = movement.get() != nullptr ? movement->currCylinderPoint : Vector2();
    // Aims at the player's edge point at y 0. The motion isn't used, so the object faces the
    // player even when it stands still or has just been placed.
    toPlayerCylinderPos =
        TunnelController::DeltaCylinderPoint(from, Vector2(PlayerUnit::currentEdgePoint(), 0.0f))
            .normalized();
    direction3D =
        TunnelController::CylinderDirectionTo3DDirection(from, toPlayerCylinderPos).normalized();
    return Quaternion::lookRotation(direction3D, TunnelController::UpDirectionForEdgePoint(from.x));
}

}  // namespace Corvantide
