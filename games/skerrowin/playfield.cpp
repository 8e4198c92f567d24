/*
 * Spawns the asteroids, coins and effects of a round and fits the field, camera and ship to the
 * screen. Playfield::start subscribes to the round's events; startGame sets the challenge
 * modifiers and StartLevel derives the spawn interval and the allowed kinds from them. update then
 * calls edgeSpawn when the time is up, and liveAsteroids counts what is out against the cap.
 * lateUpdate moves the drifting effects and returns them to their pools. PlayfieldResizer writes
 * the field's scale, which is also its size for halfSize and RandomEdgePoint.
 */
#include "games/skerrowin/playfield.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/ascii.h"
#include "engine/core/layer_mask.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/shared/game_layers.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/ship.h"
#include "games/skerrowin/skerrowin_control.h"
#include "shell/challenges/challenge_manager.h"

using engine::Vector2;
using engine::Vector3;

namespace Skerrowin {

namespace {

// The most points drawn for one edge spawn before it is given up.
constexpr int kMaxClearPointDraws = 100;

// A share slightly outside 0 to 1 is held at the ends, so rounding cannot push a point past the
// stretch it is drawn from.
float lerpClamped(float a, float c, float t) {
    return a + (c - a) * engine::Mathf::clamp01(t);
}

}  // namespace

// ---- Playfield ----

Vector2 Playfield::halfSize() const {
    const Vector3 scale = transform()->localScale();
    return Vector2(scale.x * 0.5f, scale.y * 0.5f);
}

void Playfield::start() {
    SetMaterialColors();
    // EdgePointIsClear tests against these two layers, so the mask has to be set before the first
    // spawn.
    asteroidMask = engine::LayerMask::getMask(
        {Tovin::GameLayers::kAsteroidName, Tovin::GameLayers::kShieldCheckName});
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "endGame", [this] {
        stopAllRoutines();
        // Empties only the list used for the cap; the asteroid objects themselves are not touched
        // here.
        liveAsteroids.clear();
    });
    bus.addObserver(gameObject(), "startGame", [this] {
        // Leaves two seconds of game time before the first edge spawn, counted from the clock's
        // present value.
        nextSpawnTime = SkerrowinControl::elapsedGameTime + 2.0f;
        densityModifier = ChallengeManager::GetCondition("asteroid density", 1.0f);
        asteroidSpeedModifier = ChallengeManager::GetCondition("asteroid speed", 1.0f);
        // Turns a starting level into an offset: a condition of 5 gives 4, so level 1 is played
        // with the difficulty of level 5. The default of 1 gives 0. It has to be set before
        // StartLevel, which reads it.
        extraLevelDifficulty = ChallengeManager::GetCondition("start with level difficulty", 1) - 1;
        StartLevel(1);
    });
    bus.addObserver(gameObject(), "nextLevel",
                    [this](const engine::Value& level) { StartLevel(level.as<int>()); });
}

void Playfield::StartLevel(int level) {
    stopAllRoutines();
    // The factor is raised to the level itself, so level 1 already applies it once. With a
    // multiplier of 0.9 the interval is 0.9 of its base at level 1 and 0.81 at level 2. It is
    // worked out from spawnInterval each time, so nothing accumulates between rounds.
    const float f =
        std::pow(multiplySpawnRatePerLevel, static_cast<float>(level + extraLevelDifficulty));
    currSpawnInterval = Tovin::FloatRange(spawnInterval.min * f, spawnInterval.max * f);
    ReconstructAsteroidList(level + extraLevelDifficulty);
    SetMaterialColors();
    if (engine::LineRenderer* line = border.get()) {
        line->startColor = SkerrowinControl::currColor();
        line->endColor = SkerrowinControl::currColor();
    }
}

void Playfield::ReconstructAsteroidList(int level) {
    templatesForThisLevel.clear();
    // Condition values reach the challenge list lower-cased; the kinds' names are compared
    // without case for that reason.
    const std::string single = ChallengeManager::GetCondition("singleasteroidtype", std::string());
    // A challenge may restrict the round to one kind, which then ignores appearsOnLevel. A name
    // that matches no template falls through to the choice by level.
    if (!single.empty()) {
        for (const engine::Ref<engine::GameObject>& t : asteroidTemplates) {
            if (t && engine::ascii::equalsIgnoreCase(t->name(), single)) {
                templatesForThisLevel.push_back(t);
                return;
            }
        }
    }
    for (const engine::Ref<engine::GameObject>& t : asteroidTemplates) {
        // The level limit is read from the template's own component; empty entries and objects
        // without an Asteroid are left out.
        const Asteroid* a = t ? t->getComponent<Asteroid>() : nullptr;
        if (a != nullptr && a->appearsOnLevel <= level) templatesForThisLevel.push_back(t);
    }
}

void Playfield::SetMaterialColors() {
    const engine::Color colour = SkerrowinControl::currColor();
    for (const std::shared_ptr<engine::Material>& m : colorMaterials) {
        if (m) m->setColor("_TintColor", colour);
    }
}

bool Playfield::EdgePointIsClear(const Vector2& position, float radius) const {
    // No collider of the masked layers may touch the circle, so a new asteroid does not appear on
    // top of another one.
    return engine::Physics2D::overlapCircle(position, radius, asteroidMask) == nullptr;
}

// One random number picks both the edge and the place on it; the lower edge is never used. The
// point lies one radius outside the field, so the asteroid starts just beyond the border.
// Coordinates are taken around the origin.
Vector2 Playfield::RandomEdgePoint(float radius, Edge& edge) const {
    const Vector3 scale = transform()->localScale();
    const float w = scale.x;
    const float h = scale.y;
    const float m = minSpawnDistFromBottom;
    const float v = engine::Random::value();
    // The share of each side edge. A field 10 wide and 16 high with m at 0.25 gives 16 * 0.75 / 40
    // = 0.3: below 0.3 is left, above 0.7 is right, and the 0.4 between is the upper edge. A width
    // of 0 splits the draw between the sides and avoids the division.
    const float b = w > 0.0f ? h * (1.0f - m) / (4.0f * w) : 0.5f;
    // Twice the lowest y allowed on the sides, as the results are halved below. For height 16 and
    // m at 0.25 it is -8, so the lowest point is -4, a quarter of the height above the bottom at
    // -8.
    const float low = -h * (1.0f - 2.0f * m);
    if (v < b) {
        edge = Edge::Left;
        return Vector2(-w / 2.0f - radius, lerpClamped(low, h, v / b) / 2.0f);
    }
    // The upper edge has a share only while the side edges leave one (1 - 2b above 0).
    if (1.0f - v < b || 1.0f - 2.0f * b <= 0.0f) {
        edge = Edge::Right;
        return Vector2(w / 2.0f + radius, lerpClamped(low, h, (1.0f - v) / b) / 2.0f);
    }
    edge = Edge::Upper;
    // Stretches the middle share over the full width: v at b gives the left corner, 0.5 the centre
    // and 1 - b the right corner.
    const float x = lerpClamped(-w, w, (v - b) / (1.0f - 2.0f * b));
    return Vector2(x / 2.0f, h / 2.0f + radius);
}

// Shared first half of both spawn methods: takes an object from the pool, places it and gives it a
// random heading, speed and spin. It returns null when the factory, the template or the Asteroid
// component is missing, and it does not enter the asteroid in liveAsteroids; the callers do.
Asteroid* Playfield::takeAsteroid(engine::GameObject* asteroidTemplate, const Vector2& position) {
    ObjectFactory* factory = ObjectFactory::find();
    if (factory == nullptr || asteroidTemplate == nullptr) return nullptr;
    engine::GameObject* object = factory->pooledObject(asteroidTemplate);
    Asteroid* asteroid = object != nullptr ? object->getComponent<Asteroid>() : nullptr;
    if (asteroid == nullptr) return nullptr;
    object->setName(asteroidTemplate->name());
    object->transform()->setParent(asteroidParent.get());
    object->transform()->setPosition(Vector3(position.x, position.y, 0.0f));
    // A pooled object may still carry these flags from its previous use.
    asteroid->dead = false;
    asteroid->dying = false;
    engine::Rigidbody2D* body = asteroid->rb.get();
    if (body != nullptr) {
        const float angle = engine::Random::range(0.0f, 360.0f) * engine::Mathf::Deg2Rad;
        const float speed = asteroid->speedRange.random() * asteroidSpeedModifier;
        body->setVelocity(Vector2(std::cos(angle), std::sin(angle)) * speed);
        body->setAngularVelocity(
            engine::Random::range(-asteroid->maxRotation, asteroid->maxRotation));
        asteroid->drawnSpeed = speed;
    }
    return asteroid;
}

Asteroid* Playfield::SpawnAsteroid(engine::GameObject* asteroidTemplate, const Vector2& position,
                                   Edge edge) {
    Asteroid* asteroid = takeAsteroid(asteroidTemplate, position);
    if (asteroid == nullptr) return nullptr;
    if (engine::Rigidbody2D* body = asteroid->rb.get()) {
        Vector2 v = body->velocity();
        // Turns the random heading into the field by fixing the sign of one component; the speed
        // is unchanged. On the left edge (-2, 1) becomes (2, 1). This comes before BendVelocity,
        // which works from the inward velocity.
        if (edge == Edge::Left) v.x = std::fabs(v.x);
        if (edge == Edge::Right) v.x = -std::fabs(v.x);
        if (edge == Edge::Upper) v.y = -std::fabs(v.y);
        body->setVelocity(v);
        asteroid->BendVelocity(edge != Edge::Upper);
    }
    // The list must hold an asteroid once only: RemoveAsteroid erases a single entry, and a
    // duplicate would keep using up a place under the cap.
    if (!isLive(asteroid)) liveAsteroids.push_back(asteroid);
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("asteroidappear"));
    return asteroid;
}

// Unlike an edge spawn, this keeps the random heading as drawn and does not check the cap, though
// the asteroid counts toward it afterwards.
Asteroid* Playfield::SpawnAsteroidAtPoint(engine::GameObject* asteroidTemplate,
                                          const Vector2& position) {
    Asteroid* asteroid = takeAsteroid(asteroidTemplate, position);
    if (asteroid == nullptr) return nullptr;
    if (!isLive(asteroid)) liveAsteroids.push_back(asteroid);
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("asteroidappear"));
    return asteroid;
}

void Playfield::SpawnCoinAtPoint(const Vector2& position) {
    ObjectFactory* factory = ObjectFactory::find();
    if (factory == nullptr || !coinTemplate) return;
    engine::GameObject* coin = factory->pooledObject(coinTemplate.get());
    if (coin == nullptr) return;
    coin->transform()->setParent(collectableParent.get());
    coin->transform()->setPosition(Vector3(position.x, position.y, 0.0f));
}

void Playfield::ExplosionAtPoint(engine::GameObject* effectTemplate, const Vector3& position,
                                 float radius, const Vector2& velocity,
                                 std::optional<engine::Quaternion> rotation) {
    ObjectFactory* factory = ObjectFactory::find();
    SkerrowinControl* control = SkerrowinControl::find();
    if (factory == nullptr || effectTemplate == nullptr) return;
    engine::GameObject* effect = factory->pooledObject(effectTemplate);
    if (effect == nullptr) return;
    effect->transform()->setPosition(position);
    // The radius is used directly as the scale on all three axes, so a radius of 2 shows the
    // template at twice its unit size.
    effect->transform()->setLocalScale(Vector3(radius, radius, radius));
    if (control != nullptr) effect->transform()->setParent(control->explosionParent.get(), true);
    if (rotation) effect->transform()->setRotation(*rotation);
    // The pooling component may sit on a parent of the effect. If there is none, the effect still
    // drifts but is not returned to a pool.
    BehaviourThatPools* pooled = effect->getComponentInParent<BehaviourThatPools>(true);
    // One curve serves all drifts. Without a helper the curve from an earlier call stays in use.
    if (const AnimationHelper* helper = AnimationHelper::find())
        driftCurve_ = helper->easeInEaseOut;
    const Vector3 drift(velocity.x, velocity.y, 0.0f);
    // The reuse count identifies this particular hand-out, which lets advanceDrifts notice when
    // the object has since been given back and taken again.
    drifts_.push_back(Drift{effect->transform(), pooled,
                            pooled != nullptr ? pooled->reuseCount() : 0, position, drift,
                            engine::Time::timeAsDouble(), 0.0f});
    effect->transform()->setPosition(position + drift * driftCurve_.evaluate(0.0f));
}

void Playfield::lateUpdate() {
    advanceDrifts();
}

// Each frame after the routines: an effect whose last applied share passed the whole
// second goes back to its pool; the others move to the curve's value at their share.
// In a pause the game clock stands, and so do they.
void Playfield::advanceDrifts() {
    if (drifts_.empty()) return;
    const double now = engine::Time::timeAsDouble();
    // Surviving entries are moved down over the dropped ones in the same pass, which keeps their
    // order and needs one erase at the end.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drifts_.size(); ++i) {
        Drift& d = drifts_[i];
        // Given back by someone else since (and perhaps handed out again, to a newer
        // drift): this one neither moves it nor ends it.
        if (const BehaviourThatPools* pool = d.give.get()) {
            if (pool->isWaitingInPool() || pool->reuseCount() != d.reuse) continue;
        }
        if (d.fraction > 1.0f) {
            finished_.push_back(d.give);
            continue;
        }
        // A drift lasts one second, so the elapsed seconds are the share: 0.25 seconds after the
        // start the curve is read at 0.25. Subtracting as doubles keeps the difference exact when
        // the clock is large.
        d.fraction = static_cast<float>(now - d.start);
        if (engine::Transform* tr = d.moved.get())
            tr->setPosition(d.from + d.velocity * driftCurve_.evaluate(d.fraction));
        if (kept != i) drifts_[kept] = d;
        ++kept;
    }
    // The list is complete again before any callback below runs, so an effect added from there
    // through ExplosionAtPoint is kept.
    drifts_.erase(drifts_.begin() + static_cast<std::ptrdiff_t>(kept), drifts_.end());
    // Given back after the pass: a pool's callbacks may place new effects.
    for (const engine::Ref<BehaviourThatPools>& give : finished_) {
        if (BehaviourThatPools* p = give.get()) {
            // Checked again because returning an earlier effect may already have sent this one
            // back.
            if (!p->isWaitingInPool()) p->returnSelfToPool();
        }
    }
    finished_.clear();
}

bool Playfield::isLive(const Asteroid* asteroid) const {
    return std::find(liveAsteroids.begin(), liveAsteroids.end(), asteroid) != liveAsteroids.end();
}

void Playfield::RemoveAsteroid(Asteroid* asteroid) {
    const auto it = std::find(liveAsteroids.begin(), liveAsteroids.end(), asteroid);
    if (it != liveAsteroids.end()) liveAsteroids.erase(it);
}

void Playfield::update() {
    if (disable || !SkerrowinControl::inUnpausedGameplay()) return;
    if (!(SkerrowinControl::elapsedGameTime > nextSpawnTime)) return;
    // Set before the attempt, so a spawn that fails or meets the cap waits a full interval and is
    // not retried every frame. densityModifier multiplies the wait: 2 doubles the time between
    // spawns.
    nextSpawnTime =
        SkerrowinControl::elapsedGameTime + currSpawnInterval.random() * densityModifier;
    edgeSpawn();
}

void Playfield::edgeSpawn() {
    // A test asteroid replaces the random choice and is limited to one at a time.
    const int cap = testAsteroid ? 1 : maxAsteroids;
    if (static_cast<int>(liveAsteroids.size()) >= cap) return;
    engine::GameObject* kind = testAsteroid.get();
    if (kind == nullptr) {
        if (templatesForThisLevel.empty()) {
            ZDebug::LogWarning("[Playfield] no asteroid kind for this level; no spawn");
            return;
        }
        // The upper bound is exclusive, so the size itself is never drawn as an index; the empty
        // list has been ruled out above.
        kind = templatesForThisLevel[static_cast<std::size_t>(engine::Random::range(
                                         0, static_cast<int>(templatesForThisLevel.size())))]
                   .get();
    }
    const Asteroid* a = kind != nullptr ? kind->getComponent<Asteroid>() : nullptr;
    if (a == nullptr) return;
    // Measured on the template, so a suitable point is found before anything is taken from the
    // pool and a skipped spawn has nothing to give back.
    const float r = Asteroid::colliderRadius(*kind);
    // The limit keeps a crowded field from holding up the frame in an endless search.
    for (int draw = 0; draw < kMaxClearPointDraws; ++draw) {
        Edge edge = Edge::Upper;
        const Vector2 point = RandomEdgePoint(r, edge);
        if (EdgePointIsClear(point, r)) {
            SpawnAsteroid(kind, point, edge);
            return;
        }
    }
    ZDebug::LogWarning("[Playfield] no clear point on the edges; the spawn is skipped");
}

// ---- PlayfieldResizer ----

void PlayfieldResizer::update() {
    const engine::RectTransform* content = contentRtf.get();
    if (content == nullptr) return;
    const engine::Rect r = content->rect();
    // canvasSize is the size last laid out. Reposition stores it only on success, so a layout that
    // gave up for lack of a usable size is tried again next frame.
    if (r.width != canvasSize.x || r.height != canvasSize.y) Reposition();
}

// Gives the field the shape of the screen area left inside the margins while keeping its area at
// canonicalSize.x * canonicalSize.y, then fits the camera, ship, shield and border to it. The
// scale has to be written first, as the later steps read it through the transform.
void PlayfieldResizer::Reposition() {
    engine::RectTransform* content = contentRtf.get();
    if (content == nullptr) return;
    const engine::Rect r = content->rect();
    const float w = r.width;
    const float h = r.height;
    const float aw = w - static_cast<float>(screenBounds.left + screenBounds.right);
    const float ah = h - static_cast<float>(screenBounds.top + screenBounds.bottom);
    const float a = ah / aw;
    // Catches a zero width or height. A negative ratio passes here but makes the square root below
    // not a number, which the next check stops.
    if (!std::isfinite(a) || a == 0.0f) return;
    // With a canonical size of 10 by 16 and a free area of 800 by 1600, a is 2 and k is about
    // 0.894. The field becomes about 8.94 by 17.89, which is again an area of 160.
    const float k = std::sqrt(canonicalSize.y / (canonicalSize.x * a));
    if (!std::isfinite(k) || k == 0.0f) return;
    Vector3 scale = transform()->localScale();
    scale.x = k * canonicalSize.x;
    scale.y = k * a * canonicalSize.x;
    transform()->setLocalScale(scale);
    // World units per canvas unit; it converts the margins for the camera.
    const float p = scale.x / aw;
    const float canvasHeight = uiCanvas ? uiCanvas->rect().height : h;
    CamController* rig = CamController::find();
    if (rig != nullptr) {
        // The field's height plus the margins in world units is the height the camera must show,
        // and the orthographic size is half of that.
        rig->SetSize((scale.y + p * (canvasHeight - ah)) * 0.5f);
        // With p at 0.01, a top margin of 200, a bottom margin of 100 and no offsets, the camera
        // moves up by 0.5, which puts the field lower on screen, clear of the larger margin.
        Vector3 at = rig->transform()->localPosition();
        at.x = 0.0f;
        // The free area's centre lies half the difference of the margins (and of the
        // content's offsets) from the canvas centre.
        at.y = 0.5f * p *
               ((static_cast<float>(screenBounds.top) - content->offsetMax().y) -
                (static_cast<float>(screenBounds.bottom) + content->offsetMin().y));
        rig->transform()->setLocalPosition(at);
    }
    if (Ship* ship = Ship::find()) {
        // verticalPosition is a share of the field's height: 0 is the bottom edge and 1 the top,
        // since the field's local y runs from -0.5 to 0.5.
        const Vector3 point =
            transform()->transformPoint(Vector3(0.0f, ship->verticalPosition - 0.5f, 0.0f));
        Vector3 at = ship->transform()->position();
        ship->transform()->setPosition(Vector3(0.0f, point.y, at.z));
        if (Shield* shield = Shield::find()) {
            // The bubble is placed separately at the ship's new height; each object keeps its own
            // z.
            if (engine::GameObject* bubble = shield->shieldObject.get()) {
                const Vector3 s = bubble->transform()->position();
                bubble->transform()->setPosition(Vector3(0.0f, point.y, s.z));
            }
        }
    }
    if (Playfield* field = getComponent<Playfield>()) {
        if (engine::LineRenderer* line = field->border.get()) {
            const Vector2 half = field->halfSize();
            // Four corners are enough, because the loop draws the closing side.
            line->loop = true;
            line->setPositions({Vector3(-half.x, -half.y, 0.0f), Vector3(half.x, -half.y, 0.0f),
                                Vector3(half.x, half.y, 0.0f), Vector3(-half.x, half.y, 0.0f)});
        }
    }
    canvasSize = Vector2(w, h);
}

// ---- CamController ----

void CamController::SetSize(float size) {
    for (const engine::Ref<engine::Camera>& camera : sizeCams) {
        if (camera) camera->setOrthographicSize(size);
    }
}

// ---- FadingEffect ----

void FadingEffect::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    // A reused effect starts from full colour again; without resetting faded_ it would stay
    // invisible.
    age = 0.0f;
    faded_ = false;
    if (engine::VectorRenderer* v = picture.get()) v->color = colour;
}

void FadingEffect::update() {
    age += engine::Time::deltaTime();
    // Once transparent it stays so until its next hand-out (sparks linger unseen).
    if (faded_) return;
    if (engine::VectorRenderer* v = picture.get()) {
        engine::Color c = colour;
        // The share of the alpha left: at age 0.5 of a duration of 2 it is 0.75. The lower limit
        // on the duration avoids dividing by zero, and the outer one stops the alpha from going
        // negative.
        const float left = std::max(0.0f, 1.0f - age / std::max(duration, 0.001f));
        c.a = colour.a * left;
        v->color = c;
        faded_ = left == 0.0f;
    }
}

}  // namespace Skerrowin
