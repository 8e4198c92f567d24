/*
 * Runs the enemies of the tunnel shooter through their pooled lives and decides when new ones
 * come. EnemyManager's update picks a template and a lane, and take draws the object from the
 * factory, revives it, places it and lists it as live. From then on Enemy's update moves and turns
 * it, onTriggerEnter takes damage from shots, and Die pays out score, drops and children before
 * giving the object back. Objects are reused, so state is reset in two places: onEnable restores
 * health, guns and colour, while Revive clears the death flags. The live list is shared between
 * both classes and sets the spawn limit.
 */
#include "games/corvantide/enemy.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics3d/collider.h"
#include "engine/render/camera.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/util/list_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/behaviour_object_pool.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/collectable.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy_gun.h"
#include "games/corvantide/log_text.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/screen_shake.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

namespace {

// Sounds are requested by key through the notification server, so this code needs no reference to
// a sound player.
void playSound(const char* key) {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification", engine::Value(key));
}

std::string text(const Vector2& v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

}  // namespace

// ---- Enemy ----

void Enemy::awake() {
    // Parts are looked up once and kept for every later life of the pooled object; the guns and
    // the renderer are searched for on inactive children too.
    movement = getComponent<Movement>();
    guns.clear();
    for (EnemyGun* gun : getComponentsInChildren<EnemyGun>(true)) guns.emplace_back(gun);
    svg = getComponentInChildren<engine::VectorRenderer>(true);
    // The colour is noted here, before any hit can have turned the renderer red, since
    // ResetFlashRenderers relies on it as the colour to go back to.
    if (engine::VectorRenderer* renderer = svg.get()) normalColor = renderer->color;
    NotificationServer& bus = NotificationServer::instance();
    // These messages end the enemy without score, drops or children. The observers stay registered
    // while it lies in the pool, where the dead flag makes Die return at once.
    for (const char* name : {"playerDied", "quitGame", "challengeCompleted"})
        bus.addObserver(gameObject(), name, [this] { Die(false); });
}

// Runs each time the object becomes active, so every life starts with full health, whatever the
// last one left behind.
void Enemy::onEnable() {
    hp = startingHP;
    if (autoEnableGuns) {
        for (const engine::Ref<EnemyGun>& ref : guns) {
            if (EnemyGun* gun = ref.get()) {
                gun->canFire = true;
                // The last shot is dated to now, so that a time left over from an earlier life
                // does not count towards the next shot.
                gun->lastFireTime = CorvantideControl::elapsedGameTime;
            }
        }
    }
    // A death during the red flash would otherwise carry the red over into the next life.
    ResetFlashRenderers();
    engine::Camera* cam = engine::Camera::main();
    mainCam = cam != nullptr ? cam->transform() : nullptr;
    // Routines end with the object's activity, so the self-check starts anew each life.
    startRoutine(selfCheck());
}

engine::Routine Enemy::selfCheck() {
    // The short wait lets a hand-out in progress finish before the first check; after that the
    // check repeats every half second.
    co_await engine::waitSeconds(0.1);
    for (;;) {
        if (isWaitingInPool()) ZDebug::LogError("I'm active but still in the pool!", this);
        co_await engine::waitSeconds(0.5);
    }
}

// Both flags stay set from a death until this call, so a pooled enemy neither moves, takes hits
// nor dies again. take calls it right after the object leaves the pool.
void Enemy::Revive() {
    dead = false;
    dying_ = false;
}

void Enemy::update() {
    if (dead || !CorvantideControl::inUnpausedGameplay()) return;
    TunnelController* tunnels = TunnelController::find();
    Movement* m = movement.get();
    // Movement needs a tube to move along, so between tubes the enemy stands still but is still
    // turned towards the camera below.
    if (tunnels != nullptr && tunnels->tunnelExists && m != nullptr) m->Move();
    // The move may have ended the enemy at a tube end.
    if (dead || dying_ || m == nullptr) return;
    engine::Transform* s = sprite.get();
    if (s == nullptr) return;
    // Without a main camera the world's forward axis stands in, so the sprite still gets a valid
    // direction.
    const Vector3 forward = mainCam.get() != nullptr ? mainCam->forward() : Vector3::forward;
    const engine::Quaternion facing = engine::Quaternion::lookRotation(
        forward, TunnelController::UpDirectionForEdgePoint(m->currCylinderPoint.x));
    // The roll is multiplied on the right, so it turns the sprite about its own viewing axis after
    // it has been faced to the camera. The other order would turn it about the world's axis.
    s->setRotation(facing * engine::Quaternion::angleAxis(m->rotateSprite, Vector3::forward));
}

void Enemy::onTriggerEnter(engine::Collider* other) {
    if (other == nullptr || dead || dying_) return;
    engine::GameObject* object = other->gameObject();
    if (!object->compareTag("PlayerProjectile")) return;
    // The collider may sit on a child of the shot, so the component is searched for upwards,
    // inactive objects included.
    Projectile* shot = object->getComponentInParent<Projectile>(true);
    // A shot already given back this step (it hit another enemy first) counts no more.
    if (shot == nullptr || !shot->gameObject()->activeInHierarchy() || shot->isWaitingInPool())
        return;
    // The damage is read before the shot goes back to its pool. With 3 health and shots of 1, the
    // first two hits flash and the third brings it to exactly 0, which kills.
    hp -= shot->damage;
    shot->returnIfActive();
    if (hp <= 0.0f) {
        Die(true);
        return;
    }
    if (CorvantideControl* control = CorvantideControl::instance())
        control->ExplosionOnTransform(transform(), hitEffectTemplates);
    playSound("enemyhit");
    if (engine::VectorRenderer* renderer = svg.get()) renderer->color = engine::Color(1, 0, 0, 1);
    // The timer is hosted by the manager because the enemy's own routines end when it is switched
    // off. The weak reference covers an enemy that is destroyed before the delay is over.
    if (EnemyManager* manager = EnemyManager::find()) {
        engine::Ref<Enemy> self = this;
        AnimationHelper::playAfterDelay(manager, manager->hitFlashDuration, [self] {
            if (Enemy* enemy = self.get()) enemy->ResetFlashRenderers();
        });
    }
}

// The single way an enemy's life ends, whether shot, ended by its movement or cleared by a
// message. Effects, sound and the return to the pool happen in each case; the rewards need
// killedByPlayer.
void Enemy::Die(bool killedByPlayer) {
    if (dead || dying_) return;
    // Set before anything else because the steps below can lead back here: a kill may complete a
    // challenge, whose message calls Die(false) on every enemy, this one included.
    dying_ = true;
    EnemyManager* manager = EnemyManager::find();
    // Moves the enemy back under the common parent in case it was attached elsewhere when it died.
    if (manager != nullptr) transform()->setParent(manager->enemyParent.get());
    if (CorvantideControl* control = CorvantideControl::instance())
        control->ExplosionOnTransform(transform(), deathExplosionTemplates);
    playSound("enemyexplode");
    if (ScreenShake* shake = ScreenShake::find())
        shake->Shake(deathShakeAmplitude, transform()->position());
    for (const engine::Ref<EnemyGun>& ref : guns) {
        if (EnemyGun* gun = ref.get()) gun->OnReturnToPool();
    }
    if (killedByPlayer) {
        // The score is the starting health rounded to the nearest whole number, with halves going
        // up: 2.5 gives 3 points.
        CorvantideControl::setPlayerScore(CorvantideControl::playerScore() +
                                          static_cast<int>(std::lround(startingHP)));
        Movement* m = movement.get();
        // An enemy without a movement component drops its collectable at the tube's origin point
        // with no motion.
        const Vector2 point = m != nullptr ? m->currCylinderPoint : Vector2();
        if (CollectableManager* drops = CollectableManager::find()) {
            drops->MaybeDropCollectable(point, m != nullptr ? m->lastMotion : Vector2(),
                                        multiplyCollectableDropRate);
        }
        NotificationServer::instance().postNotification("enemyWasKilled", engine::Value(this));
        GameStateController::incrementPlayerIntForKey("enemies killed", 1);
        GameStateController::incrementPlayerIntForKey(killedStatKey(), 1);
        // Read after the notification: a kill that completes the level (a transition) or
        // the round (a challenge) releases no children.
        TunnelController* tunnels = TunnelController::find();
        const bool transition = tunnels != nullptr && tunnels->inLevelTransition;
        if (!transition && CorvantideControl::inGameplay && manager != nullptr) {
            // Children are due only after a player's kill in running play. They are spawned
            // directly at a point, so the manager's limit on live enemies does not hold them back.
            const int n = numSpawnedEnemiesOnDeath.random();
            if (n > 0) {
                if (spawnEnemyOnDeathTemplates.empty()) {
                    ZDebug::LogWarning(fmt::format(
                        "Enemy '{}': {} children due but no child templates; none spawned",
                        gameObject()->name(), n));
                } else {
                    for (const Vector2& p : SpawnedEnemyPositions(2.0f, n)) {
                        manager->SpawnEnemyAtPoint(
                            ListExtensions::PickRandom(spawnEnemyOnDeathTemplates).get(), p);
                    }
                }
            }
        }
    }
    // Off the live list before the return to the pool, so a pooled object does not take up a place
    // under the spawn limit.
    if (manager != nullptr) manager->RemoveEnemy(this);
    // The dead flag must be set before the object goes back; dying_ is left set as well, and
    // Revive clears both.
    dead = true;
    returnSelfToPool();
}

// The key is cached with the name it was made from and rebuilt when that name changes. An enemy
// called "Spinner" counts under "enemy type spinner killed".
const std::string& Enemy::killedStatKey() {
    const std::string& name = gameObject()->name();
    if (killedStatKey_.empty() || killedStatName_ != name) {
        killedStatName_ = name;
        killedStatKey_ = "enemy type " + engine::ascii::toLower(name) + " killed";
    }
    return killedStatKey_;
}

// Spreads the children evenly along the edge, centred on the dying enemy and all at its depth. A
// count of zero or less gives an empty list.
std::vector<Vector2> Enemy::SpawnedEnemyPositions(float radius, int count) const {
    std::vector<Vector2> out;
    const Vector2 origin = cylinderPosition();
    if (count == 1) {
        out.push_back(origin);
    } else if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            // The first point lies one radius below the origin and the last one radius above it.
            // For x = 10, radius 2 and three children, the points are 8, 10 and 12. The single
            // child is handled above because count - 1 would be zero here.
            out.emplace_back(
                origin.x - radius +
                    (radius / static_cast<float>(count - 1)) * 2.0f * static_cast<float>(i),
                origin.y);
        }
    }
    if (count >= 2) {
        for (const Vector2& p : out) {
            ZDebug::Log(LogText{[&origin, &p] {
                return "adding death spawn position; origin: " + text(origin) +
                       "; point: " + text(p);
            }});
        }
    }
    return out;
}

void Enemy::ResetFlashRenderers() {
    if (engine::VectorRenderer* renderer = svg.get()) renderer->color = normalColor;
}

Vector2 Enemy::cylinderPosition() const {
    const Movement* m = movement.get();
    // Before awake has run the stored reference is still empty, so the component is looked up
    // directly.
    if (m == nullptr) m = getComponent<Movement>();
    return m != nullptr ? m->currCylinderPoint : Vector2();
}

std::string Enemy::hierarchyPath() const {
    std::string path;
    // Climbs from the object to its root and puts each name in front, which gives a path such as
    // "/Root/Child".
    for (const engine::Transform* t = transform(); t != nullptr; t = t->parent())
        path = "/" + t->gameObject()->name() + path;
    return path;
}

void Enemy::onDestroy() {
    BehaviourThatPools::onDestroy();
    // Destruction can come without Die, so the enemy is taken off the live list here too; after a
    // normal death the call finds nothing and does no harm.
    if (EnemyManager* manager = EnemyManager::find()) manager->RemoveEnemy(this);
    // Enemies are only ever pooled while the game runs; the scene going away (the
    // application quitting or the game scene unloading) destroys them as it should.
    const engine::Scene* scene = gameObject()->scene();
    // Any one of three signs counts as the scene going away: the application is quitting, the
    // object has no scene, or its scene is no longer loaded. Otherwise a destruction during play
    // is logged as an error.
    const bool sceneGoing =
        engine::Application::quitRequested() || scene == nullptr || !scene->isLoaded();
    if (CorvantideControl::inGameplay && !sceneGoing)
        ZDebug::LogError("Enemy was destroyed. Hierarchy: " + hierarchyPath(), this);
}

// ---- EnemyManager ----

void EnemyManager::start() {
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "startGame", [this] { startGame(); });
    bus.addObserver(gameObject(), "nextLevel",
                    [this](const engine::Value& level) { StartLevel(level.as<int>()); });
    // Stops the manager's routines, so nothing they had pending carries on after the round, and
    // empties the list so the next round starts with its full allowance.
    bus.addObserver(gameObject(), "endGame", [this] {
        stopAllRoutines();
        liveEnemies.clear();
    });
}

void EnemyManager::startGame() {
    currSpawnInterval = spawnInterval;
    // The first enemy of a round comes no sooner than two seconds of game time after the start.
    nextSpawnTime = CorvantideControl::elapsedGameTime + 2.0f;
    // This value multiplies the wait between spawns, so 2 doubles the time and 0.5 halves it;
    // without a challenge it is 1 and changes nothing.
    densityModifier = ChallengeManager::GetCondition("enemyDensity", 1.0f);
    // The condition counts levels from 1, so 1 adds nothing, while 3 adds two and makes level 1
    // play like level 3.
    extraLevelDifficulty = ChallengeManager::GetCondition("startWithLevelDifficulty", 1) - 1;
    StartLevel(1);
}

void EnemyManager::StartLevel(int level) {
    // Routines left from the previous level are stopped before the new interval and templates take
    // over.
    stopAllRoutines();
    const int e = level + extraLevelDifficulty;
    // Worked out afresh from the base interval each time, so repeated calls do not add up. With a
    // multiplier of 0.9 at level 2 the factor is 0.81, and a base of 2 to 4 s becomes 1.62 to 3.24
    // s.
    const float factor = std::pow(multiplySpawnRatePerLevel, static_cast<float>(e));
    currSpawnInterval = Tovin::FloatRange(spawnInterval.min * factor, spawnInterval.max * factor);
    ReconstructEnemyList(e);
}

void EnemyManager::ReconstructEnemyList(int level) {
    templatesForThisLevel.clear();
    // A challenge can ask for one enemy type by its exact name, and that type is used whatever its
    // first level is. If no template has the name, the normal choice by level below applies.
    const std::string single = ChallengeManager::GetCondition("singleEnemyType", "");
    if (!single.empty()) {
        for (const engine::Ref<engine::GameObject>& t : enemyTemplates) {
            if (t.get() != nullptr && t->name() == single) {
                templatesForThisLevel.push_back(t);
                return;
            }
        }
    }
    for (const engine::Ref<engine::GameObject>& t : enemyTemplates) {
        engine::GameObject* source = t.get();
        if (source == nullptr) continue;
        const Enemy* enemy = source->getComponent<Enemy>();
        if (enemy != nullptr && enemy->appearsOnLevel <= level) templatesForThisLevel.push_back(t);
    }
}

void EnemyManager::update() {
    if (disable) return;
    TunnelController* tunnels = TunnelController::find();
    if (tunnels == nullptr || !tunnels->tunnelExists || !CorvantideControl::inUnpausedGameplay())
        return;
    const float t = CorvantideControl::elapsedGameTime;
    if (!(nextSpawnTime < t)) return;
    // The next time is set before the limit is checked, so a full tube costs a whole interval
    // instead of a new attempt each frame.
    nextSpawnTime = t + currSpawnInterval.random() * densityModifier;
    // With a test enemy set, that template is used every time and only one may be alive at once.
    const int cap = TestEnemy.get() != nullptr ? 1 : maxEnemies;
    if (static_cast<int>(liveEnemies.size()) >= cap) return;
    engine::GameObject* chosen = TestEnemy.get();
    if (chosen == nullptr) {
        if (templatesForThisLevel.empty()) {
            ZDebug::LogWarning("EnemyManager: no enemy template for this level; spawn skipped");
            return;
        }
        chosen = templatesForThisLevel[static_cast<std::size_t>(engine::Random::range(
                                           0, static_cast<int>(templatesForThisLevel.size())))]
                     .get();
    }
    Tunnel* tube = tunnels->currTunnel.get();
    if (tube == nullptr || chosen == nullptr) return;
    // The upper bound is exclusive, so a tube of 16 divisions gives lanes 0 to 15. Lane 3 with a
    // segment width of 1.5 lies at edge position 4.5.
    const int lane = engine::Random::range(0, tube->divisions);
    const bool reversed = engine::Random::value() < 0.5f;
    SpawnEnemy(chosen, static_cast<float>(lane) * tube->segmentWidth, reversed, 0);
}

// The common path of all spawns. It returns null when the template or factory is missing, or when
// the pooled object carries no enemy component.
Enemy* EnemyManager::take(engine::GameObject* enemyTemplate, const Vector2& cylinderPoint) {
    ObjectFactory* factory = ObjectFactory::instance();
    if (enemyTemplate == nullptr || factory == nullptr) return nullptr;
    engine::GameObject* object = factory->pooledObject(enemyTemplate);
    Enemy* enemy = object != nullptr ? object->getComponent<Enemy>() : nullptr;
    if (enemy == nullptr) {
        ZDebug::LogError(
            fmt::format("EnemyManager: template '{}' gave no enemy", enemyTemplate->name()));
        return nullptr;
    }
    // The template's name is put back on the copy because killedStatKey builds the statistics key
    // from it.
    object->setName(enemyTemplate->name());
    object->transform()->setParent(enemyParent.get());
    enemy->Revive();
    if (Movement* m = enemy->movement.get()) {
        // The tube position must be set before UpdatePosition, which places the object at once;
        // otherwise it could show for a frame where its last life ended.
        m->currCylinderPoint = cylinderPoint;
        m->initFrame = engine::Time::frameCount();
        m->UpdatePosition();
    }
    // The check keeps an enemy from being listed twice, as RemoveEnemy takes out only one entry.
    if (!isLive(enemy)) liveEnemies.push_back(enemy);
    playSound("enemyappear");
    return enemy;
}

// New enemies start at a depth equal to the tube's length, or at 0 when there is no tube. An enemy
// with a spawn pattern brings followers: each call schedules the next with a higher index until
// the pattern runs out.
Enemy* EnemyManager::SpawnEnemy(engine::GameObject* enemyTemplate, float edgePoint,
                                bool reversePattern, int spawnIndex) {
    TunnelController* tunnels = TunnelController::find();
    Tunnel* tube = tunnels != nullptr ? tunnels->currTunnel.get() : nullptr;
    const float depth = tube != nullptr ? tube->length : 0.0f;
    Enemy* enemy = take(enemyTemplate, Vector2(edgePoint, depth));
    if (enemy == nullptr) return nullptr;
    const std::vector<Enemy::SpawnInterval>& pattern = enemy->spawnPattern;
    if (spawnIndex >= 0 && spawnIndex < static_cast<int>(pattern.size())) {
        const Enemy::SpawnInterval& step = pattern[static_cast<std::size_t>(spawnIndex)];
        // A reversed pattern steps the other way round the edge. From 5 with two deltas of 1, the
        // enemies come at 5, 6 and 7, or reversed at 5, 4 and 3.
        const float next = edgePoint + (reversePattern ? -step.edgeDelta : step.edgeDelta);
        engine::Ref<engine::GameObject> source = enemyTemplate;
        AnimationHelper::playAfterDelay(
            this, step.interval, [this, source, next, reversePattern, spawnIndex] {
                // If play is paused or over when the delay ends, the rest of the chain is dropped,
                // not postponed.
                if (!CorvantideControl::inUnpausedGameplay()) return;
                SpawnEnemy(source.get(), next, reversePattern, spawnIndex + 1);
            });
    }
    return enemy;
}

Enemy* EnemyManager::SpawnEnemyAtPoint(engine::GameObject* enemyTemplate,
                                       const Vector2& cylinderPosition) {
    return take(enemyTemplate, cylinderPosition);
}

// An enemy that is not listed is ignored, which lets both Die and onDestroy call this for the same
// object.
void EnemyManager::RemoveEnemy(Enemy* enemy) {
    auto found = std::find(liveEnemies.begin(), liveEnemies.end(), enemy);
    if (found != liveEnemies.end()) liveEnemies.erase(found);
}

bool EnemyManager::isLive(const Enemy* enemy) const {
    return std::find(liveEnemies.begin(), liveEnemies.end(), enemy) != liveEnemies.end();
}

}  // namespace Corvantide
