/*
 * Builds in code the templates and scene objects for enemies, spikes, coins and the camera shake.
 * buildEnemies is the way in: it makes the enemy shot and the zap beam first, because the guns
 * point at those templates, then fills the manager's list and hands each enemy kind its effects.
 * Small helpers each add one group of components, and the templates are put together from them.
 * The effects, the tunnel template and the cameras under the rig have to exist before the call.
 */
#include "games/corvantide/enemy_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/vector_renderer.h"
#include "framework/presentation/pool/poolable_object.h"
#include "games/corvantide/collectable.h"
#include "games/corvantide/effects.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/enemy_gun.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/screen_shake.h"
#include "games/corvantide/spike.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

namespace {

namespace T = Tuning;

// A drawn picture standing on its object's position: it rises along its own up (toward
// the tube's axis once turned), so the lane's surface does not cut it in half.
engine::VectorRenderer* sprite(GameObject* parent, const char* name, const char* image,
                               const Color& colour, float size) {
    GameObject* object = GameObject::create(name, parent->transform());
    auto* renderer = object->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    // The size is in world units per 100 pixels: 0.8 gives 125 pixels per unit, so a picture 100
    // pixels wide comes out 0.8 wide.
    renderer->setPixelsPerUnit(100.0f / size);
    renderer->setPivot(Vector2(0.5f, T::kSpritePivotY));
    renderer->color = colour;
    return renderer;
}

// For objects turned to face their flight toward the rim: the picture is turned half round
// so that its face is toward the camera.
void faceFlight(GameObject* object, engine::VectorRenderer* picture) {
    object->addComponent<FaceForwardRotation>();
    picture->transform()->setLocalRotation(engine::Quaternion::angleAxis(180.0f, Vector3::up));
}

// For objects with their collider on the root, once per object, as each call adds a collider and a
// body. The spike has its colliders on children and is set up by hand.
void trigger(GameObject* object, const char* tag, float radius) {
    object->setTag(tag);
    auto* collider = object->addComponent<engine::SphereCollider>();
    collider->setIsTrigger(true);
    collider->setRadius(radius);
    // Contacts are reported for pairs with a body; a kinematic one only follows its object.
    object->addComponent<engine::Rigidbody>()->setIsKinematic(true);
}

// The ranges are speeds along the cylinder axes: x around the rim, y in depth, so an enemy's
// negative y brings it toward the player. The lower bound goes first, which is why enemies pass
// the negated faster speed before the slower one; equal bounds leave no spread.
LinearMovement* linear(GameObject* object, Tovin::FloatRange x, Tovin::FloatRange y) {
    auto* l = object->addComponent<LinearMovement>();
    l->xMotion = x;
    l->yMotion = y;
    return l;
}

Movement* movement(GameObject* object, FieldLimitBehaviour far, FieldLimitBehaviour near) {
    auto* m = object->addComponent<Movement>();
    m->farEndBehaviour = far;
    m->playerEndBehaviour = near;
    return m;
}

// A thin cross along z from 0 to 1: the zap's beam along a lane, seen from any side.
std::shared_ptr<engine::Mesh> beamMesh(float halfWidth) {
    auto mesh = std::make_shared<engine::Mesh>();
    const float w = halfWidth;
    // The length of 1 matters: ZapGun::place stretches z by the tunnel's length, so a tube 40 long
    // gets a beam 40 long.
    mesh->setVertices({{-w, 0, 0},
                       {w, 0, 0},
                       {w, 0, 1},
                       {-w, 0, 1},
                       {0, -w, 0},
                       {0, w, 0},
                       {0, w, 1},
                       {0, -w, 1}});
    // Both quads are listed in both windings, 8 triangles in all, so back-face culling hides
    // neither side.
    mesh->setTriangles({0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 4, 6, 5, 4, 7, 6});
    return mesh;
}

engine::MeshRenderer* beam(GameObject* object, const Color& colour, float halfWidth) {
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMesh(beamMesh(halfWidth));
    // Each call makes its own mesh and material, so the warning and the zap can differ in colour
    // and width. The width across is twice halfWidth: 0.35 gives 0.7.
    auto material = engine::Material::create("Unlit/Transparent");
    material->setColor(colour);
    renderer->setSharedMaterial(material);
    return renderer;
}

GameObject* enemyShotTemplate() {
    GameObject* shot = GameObject::createTemplate("EnemyShot");
    auto* projectile = shot->addComponent<Projectile>();
    projectile->lifespan = T::kEnemyShotLifespan;
    movement(shot, FieldLimitBehaviour::Die, FieldLimitBehaviour::Die);
    linear(shot, Tovin::FloatRange(0.0f, 0.0f),
           Tovin::FloatRange(T::kEnemyShotSpeed, T::kEnemyShotSpeed));
    trigger(shot, "EnemyProjectile", T::kEnemyShotRadius);
    faceFlight(shot, sprite(shot, "Sprite", "corvantide_enemy_shot", Palette::kEnemyShot, 0.8f));
    return shot;
}

GameObject* zapBeamTemplate() {
    GameObject* zap = GameObject::createTemplate("ZapBeam");
    // ZapGun::FireZap hands the beam back through a pooling behaviour on its root, and the beam
    // has no other one.
    zap->addComponent<PoolableObject>();
    beam(zap, Palette::kZapBeam, 0.35f);
    return zap;
}

struct EnemyKind {
    const char* name;
    const char* image;
    Color colour;
    float hp;
    int appearsOnLevel;
    float shake;
};

// The parts every enemy has: the enemy, its movement, its trigger and its sprite.
Enemy* enemyBase(const EnemyKind& kind) {
    // Enemy and Movement sit on the root so that a gun on a child finds both by searching its
    // parents. The picture hangs below and can turn by itself.
    GameObject* root = GameObject::createTemplate(kind.name);
    auto* enemy = root->addComponent<Enemy>();
    enemy->startingHP = kind.hp;
    enemy->appearsOnLevel = kind.appearsOnLevel;
    enemy->deathShakeAmplitude = kind.shake;
    movement(root, FieldLimitBehaviour::Die, FieldLimitBehaviour::Die);
    trigger(root, "Enemy", T::kEnemyColliderRadius);
    enemy->sprite = sprite(root, "Sprite", kind.image, kind.colour, T::kEnemySize)->transform();
    return enemy;
}

GameObject* root(Enemy* enemy) {
    return enemy->gameObject();
}

// A gun starts with canFire false and goodToFire refuses until it is armed, so the enemy is told
// to enable its guns. The result has the base type; callers cast it back to the class they created
// in the same expression, so the two must stay equal.
EnemyGun* gunChild(Enemy* enemy, EnemyGun* gun) {
    enemy->autoEnableGuns = true;
    return gun;
}

// The drifter has to be built before the splitter, which refers to it. Guns hold references to the
// shot, so a change to that template reaches the gunner, the spinner and the bomber alike.
std::vector<engine::Ref<GameObject>> enemyTemplates(GameObject* shot, GameObject* zap) {
    using R = Tovin::FloatRange;
    std::vector<engine::Ref<GameObject>> out;

    // Level 1: straight down a lane, often in a short diagonal file.
    Enemy* drifter = enemyBase(
        {"FormationFlyer", "corvantide_enemy_drifter", Palette::kDrifter, 1.0f, 0, T::kDeathShake});
    linear(root(drifter), R(0.0f, 0.0f), R(-T::kDrifterSpeedMax, -T::kDrifterSpeedMin));
    // Two steps after the first enemy make a file of three. The second comes 0.5 seconds later and
    // 2.2 along the outline, the third at 1.0 seconds and 4.4; a reversed series goes to -2.2 and
    // -4.4.
    drifter->spawnPattern = {{0.5f, 2.2f}, {0.5f, 2.2f}};
    out.emplace_back(root(drifter));

    // Level 1: sways from side to side on its way.
    Enemy* weaver =
        enemyBase({"Weaver", "corvantide_enemy_weaver", Palette::kWeaver, 2.0f, 0, T::kDeathShake});
    linear(root(weaver), R(0.0f, 0.0f), R(-T::kWeaverSpeed, -T::kWeaverSpeed * 0.8f));
    auto* sway = root(weaver)->addComponent<RandomMovement>();
    sway->range = Vector2(4.0f, 0.0f);
    sway->speed = Vector2(0.6f, 0.0f);
    out.emplace_back(root(weaver));

    // Level 2: hops lane by lane toward the ship.
    Enemy* hopper =
        enemyBase({"Hopper", "corvantide_enemy_hopper", Palette::kHopper, 2.0f, 2, T::kDeathShake});
    linear(root(hopper), R(0.0f, 0.0f), R(-T::kHopperSpeed, -T::kHopperSpeed * 0.8f));
    auto* hop = root(hopper)->addComponent<SegmentHopMovement>();
    hop->pattern = {1.0f};
    hop->hopInterval = R(0.7f, 1.1f);
    // Shorter than the smallest hop interval of 0.7, so a hop is over before the next is due.
    hop->hopDuration = 0.35f;
    hop->alwaysTowardsPlayer = true;
    hop->hopCurve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    out.emplace_back(root(hopper));

    // Level 3: slow, aims at the ship and fires single shots.
    Enemy* gunner = enemyBase(
        {"Gunner", "corvantide_enemy_gunner", Palette::kGunner, 3.0f, 3, T::kBigDeathShake});
    linear(root(gunner), R(0.0f, 0.0f), R(-T::kGunnerSpeed, -T::kGunnerSpeed * 0.8f));
    root(gunner)->addComponent<FacePlayerRotation>();
    auto* gun = gunChild(
        gunner, GameObject::create("Gun", root(gunner)->transform())->addComponent<EnemyGun>());
    // fireAlongTunnel stays false, so shots take the movement's facing direction, and the distance
    // limits stay infinite, so depth does not hold the gunner back.
    gun->bulletTemplate = shot;
    gun->firingRate = T::kGunnerFiringRate;
    out.emplace_back(root(gunner));

    // Level 4: homes in on the ship and splits into drifters when shot.
    Enemy* splitter = enemyBase(
        {"Splitter", "corvantide_enemy_splitter", Palette::kSplitter, 3.0f, 4, T::kBigDeathShake});
    auto* homing = root(splitter)->addComponent<ObjectRelativeMovement>();
    homing->relativeMotion = Vector2(0.0f, T::kSplitterSpeed);
    homing->maxAngleDir = Vector2(1.0f, 2.0f);
    splitter->numSpawnedEnemiesOnDeath = Tovin::IntRange(2, 3);
    // Only the drifter is listed, so the splitting ends there: a drifter leaves
    // numSpawnedEnemiesOnDeath at 0 to 0.
    splitter->spawnEnemyOnDeathTemplates = {root(drifter)};
    splitter->multiplyCollectableDropRate = 2.0f;
    out.emplace_back(root(splitter));

    // Level 5: drifts and sprays a ring of shots near the rim.
    Enemy* spinner = enemyBase(
        {"Spinner", "corvantide_enemy_spinner", Palette::kSpinner, 4.0f, 5, T::kBigDeathShake});
    linear(root(spinner), R(0.0f, 0.0f), R(-T::kSpinnerSpeed, -T::kSpinnerSpeed * 0.8f));
    auto* spinSway = root(spinner)->addComponent<RandomMovement>();
    spinSway->range = Vector2(3.0f, 0.0f);
    spinSway->speed = Vector2(0.4f, 0.0f);
    auto* ring = static_cast<RadialGun*>(gunChild(
        spinner, GameObject::create("Gun", root(spinner)->transform())->addComponent<RadialGun>()));
    ring->bulletTemplate = shot;
    ring->firingRate = T::kSpinnerFiringRate;
    // Centres the ring on the way to the rim instead of the facing direction. With 8 bullets the
    // angles are 22.5, 67.5, 112.5 and 157.5 to either side, so four shots go toward the rim and
    // four back up the tube.
    ring->fireAlongTunnel = true;
    ring->maxDistanceFromEdge = T::kSpinnerMaxDepth;
    ring->sprayAngle = 360.0f;
    ring->numBullets = 8;
    ring->timeInterval = 0.04f;
    out.emplace_back(root(spinner));

    // Level 6: creeps down and electrifies its lane after a warning.
    Enemy* zapper = enemyBase(
        {"Zapper", "corvantide_enemy_zapper", Palette::kZapper, 4.0f, 6, T::kBigDeathShake});
    linear(root(zapper), R(0.0f, 0.0f), R(-T::kZapperSpeed, -T::kZapperSpeed * 0.8f));
    GameObject* zapGunObject = GameObject::create("Gun", root(zapper)->transform());
    auto* zapGun = static_cast<ZapGun*>(gunChild(zapper, zapGunObject->addComponent<ZapGun>()));
    zapGun->bulletTemplate = zap;
    zapGun->firingRate = T::kZapperFiringRate;
    zapGun->warningDuration = T::kZapWarning;
    zapGun->zapDuration = T::kZapDuration;
    // The gun sets its world position and rotation but stretches it by local scale, so its
    // parents, the gun and the enemy, must keep a scale of 1 for it to match the tube's length.
    GameObject* warning = GameObject::create("ZapWarning", zapGunObject->transform());
    beam(warning, Palette::kZapWarning, 0.2f);
    warning->setActive(false);
    zapGun->zapWarning = warning;
    out.emplace_back(root(zapper));

    // Level 7: rushes in and bursts into a fan of shots close to the rim.
    Enemy* bomber = enemyBase(
        {"Bomber", "corvantide_enemy_bomber", Palette::kBomber, 2.0f, 7, T::kBigDeathShake});
    linear(root(bomber), R(0.0f, 0.0f), R(-T::kBomberSpeed, -T::kBomberSpeed * 0.8f));
    auto* burst = static_cast<RadialGun*>(gunChild(
        bomber, GameObject::create("Gun", root(bomber)->transform())->addComponent<RadialGun>()));
    burst->bulletTemplate = shot;
    burst->firingRate = 1.0f;
    burst->fireAlongTunnel = true;
    burst->maxDistanceFromEdge = T::kBomberMaxDepth;
    // Five shots over 120 degrees leave at -60, -30, 0, 30 and 60 from the line to the rim.
    // timeInterval stays 0, so they go in one frame.
    burst->sprayAngle = 120.0f;
    burst->numBullets = 5;
    // After the volley the gun calls Die(false), so this death gives the player no credit.
    burst->explodeEnemyOnFire = true;
    out.emplace_back(root(bomber));
    return out;
}

// The line, both heads and both colliders start switched off, so a new spike neither shows nor
// hits until they are turned on. Spike sits on the root and reaches its parts through the links
// set here.
GameObject* spikeTemplate() {
    GameObject* object = GameObject::createTemplate("Spike");
    object->setTag("Spike");
    auto* spike = object->addComponent<Spike>();
    object->addComponent<engine::Rigidbody>()->setIsKinematic(true);
    // The drawn parts hang under one object that the spike lifts off the lane's surface.
    GameObject* drawn = GameObject::create("Drawn", object->transform());
    spike->drawnParts = drawn->transform();
    spike->surfaceLift = T::kSpikeSurfaceLift;
    auto* line = drawn->addComponent<engine::LineRenderer>();
    // The points are local, so the line moves with the drawn parts when they are lifted.
    line->useWorldSpace = false;
    line->startWidth = T::kSpikeWidth;
    line->endWidth = T::kSpikeWidth * 0.4f;
    line->startColor = Palette::kSpikeBody;
    line->endColor = Palette::kSpikeActiveHead;
    line->setPositions({Vector3::zero, Vector3::zero});
    line->setEnabled(false);
    spike->line = line;
    GameObject* active = sprite(drawn, "ActiveHead", "corvantide_spike_head",
                                Palette::kSpikeActiveHead, T::kSpikeHeadSize)
                             ->gameObject();
    active->setActive(false);
    spike->activeHead = active->transform();
    GameObject* inactive = sprite(drawn, "InactiveHead", "corvantide_spike_head",
                                  Palette::kSpikeInactiveHead, T::kSpikeHeadSize * 0.8f)
                               ->gameObject();
    inactive->setActive(false);
    spike->inactiveHead = inactive->transform();

    GameObject* tip = GameObject::create("Tip", object->transform());
    tip->setTag("Spike");
    auto* tipCollider = tip->addComponent<engine::SphereCollider>();
    tipCollider->setIsTrigger(true);
    tipCollider->setRadius(0.6f);
    tipCollider->setEnabled(false);
    tip->addComponent<SpikeCollider>()->spike = spike;
    spike->hitCollider = tipCollider;
    // Turned half round: its box, centred at +length/2 of its own space, covers the body
    // that is drawn toward -z.
    GameObject* body = GameObject::create("Body", object->transform());
    body->setTag("Spike");
    body->transform()->setLocalRotation(engine::Quaternion::angleAxis(180.0f, Vector3::up));
    auto* box = body->addComponent<engine::BoxCollider>();
    box->setIsTrigger(true);
    // Almost flat until the spike gives it a length. At length 6 the centre is at +3 in its own z,
    // and the half turn makes it cover 0 to -6.
    box->setSize(Vector3(0.4f, 0.4f, 0.001f));
    box->setEnabled(false);
    body->addComponent<SpikeCollider>()->spike = spike;
    spike->lineCollider = box;

    spike->warningDuration = T::kSpikeWarning;
    spike->activeSpeedRange = Tovin::FloatRange(T::kSpikeSpeedMin, T::kSpikeSpeedMax);
    spike->stopBufferRange = Tovin::FloatRange(T::kSpikeStopBufferMin, T::kSpikeStopBufferMax);
    spike->hp = T::kSpikeHP;
    spike->activePushback = T::kSpikeActivePushback;
    spike->inactivePushback = T::kSpikeInactivePushback;
    spike->headRetreatSpeed = T::kSpikeHeadRetreatSpeed;
    return object;
}

GameObject* coinTemplate() {
    GameObject* coin = GameObject::createTemplate("Coin");
    auto* collectable = coin->addComponent<Collectable>();
    collectable->itemToGrant = "coin";
    collectable->soundKey = std::string(T::kCoinSoundKey);
    collectable->dropFrequency = 1.0f;
    movement(coin, FieldLimitBehaviour::Die, FieldLimitBehaviour::Die);
    linear(coin, Tovin::FloatRange(0.0f, 0.0f), Tovin::FloatRange(T::kCoinSpeed, T::kCoinSpeed));
    trigger(coin, "Collectable", 0.7f);
    faceFlight(coin, sprite(coin, "Sprite", "corvantide_coin", Palette::kCoin, 1.2f));
    return coin;
}

}  // namespace

void buildEnemies(engine::Scene& scene, TunnelController& tunnels, engine::Transform& cameraRig) {
    GameObject* shot = enemyShotTemplate();
    GameObject* zap = zapBeamTemplate();

    GameObject* managerObject = scene.createObject("EnemyManager");
    auto* manager = managerObject->addComponent<EnemyManager>();
    manager->spawnInterval = Tovin::FloatRange(T::kSpawnIntervalMin, T::kSpawnIntervalMax);
    manager->multiplySpawnRatePerLevel = T::kSpawnRatePerLevel;
    manager->maxEnemies = T::kMaxEnemies;
    manager->hitFlashDuration = T::kHitFlashDuration;
    manager->enemyParent = scene.createObject("Enemies")->transform();
    manager->enemyTemplates = enemyTemplates(shot, zap);
    // The effects built before: explosions at deaths, sparks on hits that do not kill.
    const std::vector<engine::Ref<GameObject>> explosions = Effects::deathExplosionTemplates(scene);
    const std::vector<engine::Ref<GameObject>> sparks = Effects::hitEffectTemplates(scene);
    // Each template comes from enemyBase, so the Enemy is present and is not checked. A kind added
    // to enemyTemplates gets its effects here without more work.
    for (const engine::Ref<GameObject>& t : manager->enemyTemplates) {
        Enemy* enemy = t->getComponent<Enemy>();
        enemy->deathExplosionTemplates = explosions;
        enemy->hitEffectTemplates = sparks;
    }

    GameObject* dropsObject = scene.createObject("CollectableManager");
    auto* drops = dropsObject->addComponent<CollectableManager>();
    drops->collectableTemplates = {coinTemplate()};
    drops->dropRate = T::kCoinDropRate;
    drops->collectableParent = scene.createObject("Collectables")->transform();
    // Has to come after the template list is set; templates added later need another call.
    drops->computeFrequencyTotal();

    // Without a tunnel template that carries a Tunnel no spike is built, so the tunnels have to be
    // set up first.
    if (GameObject* tube = tunnels.tunnelTemplate.get()) {
        if (Tunnel* tunnel = tube->getComponent<Tunnel>()) {
            GameObject* spike = spikeTemplate();
            Spike* s = spike->getComponent<Spike>();
            s->deathEffects = Effects::deathExplosionTemplates(scene);
            s->activeHitEffects = Effects::hitEffectTemplates(scene);
            s->pushbackEffects = s->activeHitEffects;
            tunnel->spikeTemplate = spike;
        }
    }

    // The shake moves its own object, between the rig (which follows the ship) and the camera.
    GameObject* shakeObject = GameObject::create("CameraShake", &cameraRig);
    auto* shake = shakeObject->addComponent<ScreenShake>();
    shake->frequency = T::kShakeFrequency;
    shake->damping = T::kShakeDamping;
    shake->xyHalfScaleDist = T::kShakeXYHalfDistance;
    shake->zHalfScaleDist = T::kShakeZHalfDistance;
    shake->amplitudeScale = Vector3(T::kShakeAmplitudeX, T::kShakeAmplitudeY, T::kShakeAmplitudeZ);
    // Cameras are gathered first and moved afterwards. Moving one during the walk would shift the
    // rig's children: with cameras at 0 and 1, taking away the first puts the second at 0 while
    // the index goes on to 1, and it would be missed.
    std::vector<engine::Transform*> cameras;
    for (int i = 0; i < cameraRig.childCount(); ++i) {
        engine::Transform* child = cameraRig.getChild(i);
        // The shake object is by now a child of the rig too and must not become its own parent.
        // Only direct children are looked at, so a camera deeper down stays where it is.
        if (child != shakeObject->transform() &&
            child->gameObject()->getComponent<engine::Camera>())
            cameras.push_back(child);
    }
    for (engine::Transform* camera : cameras) {
        // With false the camera keeps its local offset, so the view does not jump while the shake
        // object rests at the rig's origin.
        camera->setParent(shakeObject->transform(), false);
        // The game's camera is the scene's main one: enemies turn their pictures to it.
        camera->gameObject()->setTag(std::string(engine::Camera::kMainCameraTag));
    }
}

}  // namespace Corvantide
