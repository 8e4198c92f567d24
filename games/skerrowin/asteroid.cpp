/*
 * Moves, splits, scores and recycles the rocks, and switches the field's bullet time. A rock
 * leaves the pool with fresh hp and colour, is wrapped and held to its drawn speed in the physics
 * step, and ends in Die, which asks the playfield for pieces and coins, takes the rock off the
 * field and returns it to the pool. Body, picture and radius are found in awake, which must run
 * before the rest. The bullet-time trigger writes useBulletTime on the playfield, and the rocks'
 * physics step reads it.
 */
#include "games/skerrowin/asteroid.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/ascii.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics2d/collider2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/skerrowin_control.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/ui/floaty_score.h"

using engine::Vector2;
using engine::Vector3;

namespace Skerrowin {

namespace {

// Rounds to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(float value) {
    // Rounding down first keeps the fraction between 0 and 1 for negative values too: -2.5 gives
    // lower -3 and fraction 0.5, and as -3 is odd the result is -2.
    const float lower = std::floor(value);
    const float fraction = value - lower;
    if (fraction > 0.5f) return static_cast<int>(lower) + 1;
    if (fraction < 0.5f) return static_cast<int>(lower);
    const int even = static_cast<int>(lower);
    return even % 2 == 0 ? even : even + 1;
}

// The component's sign rule of the bend: + for a positive component, - otherwise.
float signOf(float component) {
    return component > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

// Inactive children are searched as well. Without a circle the answer is 0, and the wrap and
// clearance tests then treat the object as a point.
float Asteroid::colliderRadius(const engine::GameObject& object) {
    const engine::CircleCollider2D* circle =
        object.getComponentInChildren<engine::CircleCollider2D>(true);
    if (circle == nullptr) return 0.0f;
    return circle->radius() * circle->transform()->localScale().x;
}

void Asteroid::awake() {
    svg = getComponentInChildren<engine::VectorRenderer>(true);
    rb = getComponent<engine::Rigidbody2D>();
    // Measured once here; a later change of the collider's size or scale does not reach the wrap
    // or spawn distances.
    radius = colliderRadius(*gameObject());
    NotificationServer& bus = NotificationServer::instance();
    // These deaths count as not caused by the player, so they give no score, pieces or coins. Die
    // ignores the call for a rock that is already dead or dying.
    for (const char* name : {"playerDied", "quitGame", "challengeCompleted"})
        bus.addObserver(gameObject(), name, [this] { Die(false); });
    bus.addObserver(gameObject(), "nextLevel", [this] { ResetFlashRenderers(); });
}

void Asteroid::onEnable() {
    startRoutine(poolCheck());
}

// A watchdog that only logs: an object marked as waiting in the pool should not be active in the
// scene.
engine::Routine Asteroid::poolCheck() {
    co_await engine::waitSeconds(0.1);
    for (;;) {
        if (isWaitingInPool() && gameObject()->activeInHierarchy())
            ZDebug::LogError("I'm active but still in the pool!", this);
        co_await engine::waitSeconds(0.5);
    }
}

void Asteroid::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    // The challenge condition scales only the hit points. The score and the number shown on a kill
    // use startingHP, so a challenge does not change them.
    hp = startingHP * ChallengeManager::GetCondition("asteroid hp", 1.0f);
    ResetFlashRenderers();
}

void Asteroid::ResetFlashRenderers() {
    if (engine::VectorRenderer* picture = svg.get()) picture->color = SkerrowinControl::currColor();
}

// Limits how flat a rock may run along the edge it crossed. `vertical` means a left or right edge,
// so the angle is measured from the horizontal axis; otherwise from the vertical one. The speed
// stays the same and only the direction turns.
void Asteroid::BendVelocity(bool vertical) {
    engine::Rigidbody2D* body = rb.get();
    const Playfield* field = Playfield::find();
    if (body == nullptr) return;
    const float alpha = field != nullptr ? field->maxIncidenceAngle : 75.0f;
    const Vector2 v = body->velocity();
    const float s = v.magnitude();
    // A resting rock has no direction to bend.
    if (s == 0.0f) return;
    const Vector2 axis = vertical ? Vector2(v.x > 0.0f ? 1.0f : -1.0f, 0.0f)
                                  : Vector2(0.0f, v.y > 0.0f ? 1.0f : -1.0f);
    if (Vector2::angle(v, axis) <= alpha) return;
    // The part across the edge gets the cosine, the part along it the sine. With 75 degrees, a
    // velocity of (0, 2) at a vertical edge becomes about (-0.52, 1.93), since a zero component
    // counts as negative.
    const float c = s * std::cos(alpha * engine::Mathf::Deg2Rad);
    const float n = s * std::sin(alpha * engine::Mathf::Deg2Rad);
    body->setVelocity(vertical ? Vector2(signOf(v.x) * c, signOf(v.y) * n)
                               : Vector2(signOf(v.x) * n, signOf(v.y) * c));
}

// Searches along the crossed edge for a spot where a rock of this radius fits, nearest first.
// Without a playfield nothing can block, so the position is returned unchanged.
std::optional<Vector2> Asteroid::FindClearLoopPoint(const Vector2& position, bool vertical) const {
    const Playfield* field = Playfield::find();
    if (field == nullptr) return position;
    const Vector2 d = vertical ? Vector2(0.0f, 1.0f) : Vector2(1.0f, 0.0f);
    for (int k = 0; k < 100; ++k) {
        // Odd steps go one way and even steps the other, ever further out: 0, 0.025, -0.05, 0.075
        // and so on up to 2.475.
        const float offset = static_cast<float>(k) * 0.025f * (k % 2 == 1 ? 1.0f : -1.0f);
        const Vector2 candidate = position + d * offset;
        if (field->EdgePointIsClear(candidate, radius)) return candidate;
    }
    // The caller must handle this case; fixedUpdate removes the rock.
    return std::nullopt;
}

// A single piece takes the rock's own place; several are spread evenly on a circle of three
// quarters of its radius, starting at a random angle.
std::vector<Vector2> Asteroid::SpawnedAsteroidPositions(int n) const {
    const Vector3 p = transform()->position();
    const Vector2 own(p.x, p.y);
    if (n == 1) return {own};
    if (n <= 0) return {};
    std::vector<Vector2> points;
    const float u = engine::Random::value();
    for (int i = 0; i < n; ++i) {
        // Turns are fractions of a full circle, and subtracting the floor brings them back below
        // 1: two pieces with u = 0.7 get 0.7 and 0.2, which are opposite each other.
        const float turn = u + static_cast<float>(i) / static_cast<float>(n);
        const float theta = 2.0f * engine::Mathf::PI * (turn - std::floor(turn));
        points.push_back(own + Vector2(std::cos(theta), std::sin(theta)) * (radius * 0.75f));
    }
    return points;
}

void Asteroid::fixedUpdate() {
    if (!SkerrowinControl::inUnpausedGameplay() || dead || dying) return;
    engine::Rigidbody2D* body = rb.get();
    const Playfield* field = Playfield::find();
    if (body == nullptr || field == nullptr) return;
    const Vector2 p = body->position();
    const float r = radius;
    // The field stands unturned: its corners are its position plus or minus half its size.
    const Vector3 centre = field->transform()->position();
    const Vector2 half = field->halfSize();
    const Vector2 lower(centre.x - half.x - r, centre.y - half.y - r);
    const Vector2 upper(centre.x + half.x + r, centre.y + half.y + r);
    // The field is widened by the radius on each side, so a rock wraps only once it is wholly
    // outside. With half width 5, radius 0.5 and the centre at 0, a rock at x = 5.6 moves by 11 to
    // -5.4, which is within the limits again and does not wrap straight back.
    const Vector2 e = half + Vector2(r, r);
    Vector2 wrapped = p;
    if (p.x > upper.x) wrapped.x = p.x - 2.0f * e.x;
    if (wrapped.x < lower.x) wrapped.x += 2.0f * e.x;
    if (p.y > upper.y) wrapped.y = p.y - 2.0f * e.y;
    if (wrapped.y < lower.y) wrapped.y += 2.0f * e.y;
    if (wrapped.x != p.x || wrapped.y != p.y) {
        // A rock still within the height limits must have left by the left or right side. One that
        // left over a corner counts as crossing the top or bottom.
        const bool vertical = lower.y <= p.y && p.y <= upper.y;
        BendVelocity(vertical);
        const std::optional<Vector2> q = FindClearLoopPoint(wrapped, vertical);
        if (!q) {
            // No free spot on the far side: the rock goes without score or pieces instead of
            // appearing inside another object.
            Die(false);
            return;
        }
        const float z = transform()->position().z;
        transform()->setPosition(Vector3(q->x, q->y, z));
    }
    // Read again here, because BendVelocity may have changed the body's velocity above.
    Vector2 v = body->velocity();
    if (v.magnitude() > speedRange.max) v = v.normalized() * speedRange.max;
    const float spin = body->angularVelocity();
    if (std::fabs(spin) > maxRotation)
        body->setAngularVelocity(engine::Mathf::clamp(spin, -maxRotation, maxRotation));
    // The speed rule: the drawn speed (at most the top speed), halved in bullet time.
    const float speed = std::min(drawnSpeed, speedRange.max) *
                        (field->useBulletTime ? Playfield::bulletTimeMultiplier : 1.0f);
    // Collisions change a body's speed; this sets it back at each step and keeps the direction. A
    // velocity of zero has no direction and stays zero.
    if (v.sqrMagnitude() > 0.0f) v = v.normalized() * speed;
    body->setVelocity(v);
}

// Both kinds of death show the explosion, play the sound and return the rock to the pool. Only a
// kill by the player scores, counts towards the statistics and may leave pieces, a coin and a
// floating number.
void Asteroid::Die(bool killedByPlayer) {
    if (dead || dying) return;
    dying = true;
    Playfield* field = Playfield::find();
    const Vector3 at = transform()->position();
    const Vector2 velocity = rb ? rb->velocity() : Vector2();
    if (field != nullptr) {
        transform()->setParent(field->asteroidParent.get());
        field->ExplosionAtPoint(field->explosionTemplate.get(), at, radius, velocity * 0.5f);
    }
    NotificationServer& bus = NotificationServer::instance();
    bus.postNotification("PlaySoundKeyNotification", engine::Value("asteroidexplode"));
    if (killedByPlayer) {
        // The score is raised before the notification, so its observers read the new total.
        SkerrowinControl::setPlayerScore(SkerrowinControl::playerScore() +
                                         roundHalfEven(startingHP));
        bus.postNotification("asteroidWasKilled", engine::Value(this));
        GameStateController::incrementPlayerIntForKey("asteroids killed", 1);
        // The key is built from the lower-case name: "Big" counts under "asteroid type big
        // killed".
        GameStateController::incrementPlayerIntForKey(
            "asteroid type " + engine::ascii::toLower(name()) + " killed", 1);
        // A kill that ended the round (a completed challenge) leaves nothing behind.
        if (SkerrowinControl::inGameplay && field != nullptr) {
            const int n = numSpawnedAsteroidsOnDeath.random();
            if (n >= 1 && !spawnAsteroidOnDeathTemplates.empty()) {
                for (const Vector2& point : SpawnedAsteroidPositions(n)) {
                    // The upper bound is excluded, so the pick is always a valid index; the check
                    // for an empty list above keeps the range from being empty.
                    const int pick = engine::Random::range(
                        0, static_cast<int>(spawnAsteroidOnDeathTemplates.size()));
                    field->SpawnAsteroidAtPoint(
                        spawnAsteroidOnDeathTemplates[static_cast<std::size_t>(pick)].get(), point);
                }
            }
            if (engine::Random::value() < field->coinSpawnChance)
                field->SpawnCoinAtPoint(Vector2(at.x, at.y));
            if (FloatyScoreController* floaties = FloatyScoreController::find())
                floaties->ShowFloaty(at, fmt::format("{}", startingHP), engine::Color::white, 1.0f,
                                     2.0f, 1.0f);
        }
        bus.postNotification("TargetWasHit");
    }
    // The rock leaves the field's list only after its pieces were spawned.
    if (field != nullptr) field->RemoveAsteroid(this);
    // Setting dead before clearing dying leaves no moment in which a second Die could pass the
    // check at the top.
    dead = true;
    dying = false;
    // An observer may already have sent the rock back, and it must not be returned twice.
    if (!isWaitingInPool()) returnSelfToPool();
}

void Asteroid::onCollisionEnter2D(const engine::Collision2D& collision) {
    engine::Collider2D* other = collision.collider;
    if (other == nullptr) return;
    if (other->gameObject()->compareTag("Shield")) {
        // The shield is charged the starting hp, not what is left after hits.
        if (Shield* shield = Shield::find()) shield->HitAsteroid(startingHP);
        return;
    }
    if (!other->gameObject()->compareTag("Asteroid") || collision.contactCount() == 0) return;
    const Asteroid* otherAsteroid = other->getComponentInParent<Asteroid>(true);
    Playfield* field = Playfield::find();
    if (otherAsteroid == nullptr || field == nullptr) return;
    const Vector2 point = collision.getContact(0).point;
    const Vector2 own = rb ? rb->velocity() : Vector2();
    const Vector2 theirs = otherAsteroid->rb ? otherAsteroid->rb->velocity() : Vector2();
    const Vector3 from = transform()->position();
    const Vector3 to = other->transform()->position();
    // The effect's upward axis is turned towards the other rock: one straight above gives 90 - 90
    // = 0 degrees, one to the right gives -90.
    const float angle = std::atan2(to.y - from.y, to.x - from.x) * engine::Mathf::Rad2Deg - 90.0f;
    // This rock's velocity weighs twice the other's: (3, 0) and (0, 3) give a drift of about (2,
    // 1).
    field->ExplosionAtPoint(field->collisionTemplate.get(), Vector3(point.x, point.y, 0.0f),
                            radius * 0.5f, own * 0.667f + theirs * 0.333f,
                            engine::Quaternion::euler(0.0f, 0.0f, angle));
}

std::string Asteroid::hierarchyPath() const {
    std::string path;
    for (const engine::Transform* t = transform(); t != nullptr; t = t->parent())
        path = "/" + t->gameObject()->name() + path;
    return path;
}

void Asteroid::onDestroy() {
    // A rock destroyed without passing through Die must still be taken off the field, which would
    // otherwise keep a pointer to it.
    if (Playfield* field = Playfield::find()) field->RemoveAsteroid(this);
    // Rocks are only ever pooled while the game runs; the application quitting or the
    // game scene unloading destroys them as it should.
    const engine::Scene* scene = gameObject()->scene();
    const bool sceneGoing =
        engine::Application::quitRequested() || scene == nullptr || !scene->isLoaded();
    if (!sceneGoing)
        ZDebug::LogError("Asteroid was destroyed. Hierarchy: " + hierarchyPath(), this);
}

// ---- BulletTime ----

void BulletTime::report(engine::Collider2D* other) {
    // Enter and stay events both come here. Each report sets the two flags afresh, so an upward
    // movement seen earlier does not carry over to a later rock.
    if (!SkerrowinControl::inGameplay || other == nullptr) return;
    asteroidInTriggerArea = false;
    asteroidIsMovingUpwards = false;
    if (other->gameObject()->compareTag("Asteroid")) asteroidInTriggerArea = true;
    if (const engine::Rigidbody2D* body = other->attachedRigidbody()) {
        if (body->velocity().y > 0.0f) asteroidIsMovingUpwards = true;
    }
}

void BulletTime::update() {
    if (!SkerrowinControl::inGameplay) return;
    if (Playfield* field = Playfield::find())
        field->useBulletTime = asteroidInTriggerArea && asteroidIsMovingUpwards;
    // Cleared after use, so bullet time lasts only while the trigger keeps reporting. The
    // direction flag can stay, as it has no effect without this one.
    asteroidInTriggerArea = false;
}

}  // namespace Skerrowin
