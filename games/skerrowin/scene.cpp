/*
 * Assembles a playable scene in code: world objects, pool templates, canvases, panels and sounds,
 * each given its components and, for the most part, values from Tuning. module() hands over
 * buildScene under the scene's name, and buildScene calls the build functions, some of which
 * return a component that a later step wires up. Small helpers make the repeated parts, such as a
 * picture, a collider, an anchored box or a localised button. Much of the wiring goes by name:
 * buttons carry their operation as a string, and panels are found again by object name. Order
 * therefore matters: the HUD must exist before the shield meter goes into it, and the panels
 * before the autotest tasks.
 */
#include "engine/core/scene.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/presentation/sound/sound_library.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/shared/game_layers.h"
#include "games/shared/game_sound_library.h"
#include "games/shared/gameplay_touch_collector.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/collectable.h"
#include "games/skerrowin/game_over_panel.h"
#include "games/skerrowin/panels.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/ship.h"
#include "games/skerrowin/skerrowin.h"
#include "games/skerrowin/skerrowin_control.h"
#include "games/skerrowin/skerrowin_sound.h"
#include "games/skerrowin/tuning.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"
#include "shell/moregames/more_games_views.h"
#include "shell/scenes/progress_panels.h"
#include "shell/scenes/scene_building.h"
#include "shell/ui/floaty_score.h"

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;
using SceneBuilding::child;

namespace Skerrowin {

namespace {

namespace Layers = Tovin::GameLayers;

// Drawing order of the world's pictures (all lie in the plane z = 0).
constexpr int kOrderBackdrop = -10;
// Higher numbers are drawn over lower ones, so a bullet at 3 passes under the ship at 4, and the
// shield at 5 covers the ship. Effects at 6 lie over all of these; the muzzle flash uses that
// order too. A new kind of picture needs its place in this list, since the shared plane gives no
// depth to sort by.
constexpr int kOrderBorder = -5;
constexpr int kOrderCoin = 1;
constexpr int kOrderAsteroid = 2;
constexpr int kOrderBullet = 3;
constexpr int kOrderShip = 4;
constexpr int kOrderShield = 5;
constexpr int kOrderEffect = 6;

// The alpha of 0.82 lets a little of the field show through a panel, while the button and text
// colours are opaque. The meter track is white at 0.15, a faint groove beneath the coloured fill.
constexpr Color kPanelBackground{0.05f, 0.06f, 0.14f, 0.82f};
constexpr Color kButton{0.96f, 0.58f, 0.16f, 1.0f};
constexpr Color kButtonText{0.08f, 0.08f, 0.12f, 1.0f};
constexpr Color kHudText{0.92f, 0.96f, 1.0f, 1.0f};
constexpr Color kMeterTrack{1.0f, 1.0f, 1.0f, 0.15f};
constexpr Color kSoftText{0.70f, 0.78f, 0.92f, 1.0f};
constexpr Color kOffer{0.16f, 0.30f, 0.52f, 1.0f};

// ---- The world ----

engine::VectorRenderer* picture(GameObject* object, std::string_view image, float diameter,
                                int order, const Color& colour = Color::white) {
    auto* v = object->addComponent<engine::VectorRenderer>();
    v->setImageName(std::string(image));
    // Pixels per unit divide the image's size, so an image 100 pixels wide comes out exactly
    // `diameter` units wide. With a diameter of 2 the value is 50, and 100 / 50 gives 2 units. The
    // diameter must not be zero, and it is a local size: the scale of the object and its parents
    // still multiplies it.
    v->setPixelsPerUnit(100.0f / diameter);
    v->color = colour;
    v->setSortingOrder(order);
    return v;
}

// The radius is in the object's local units, like the diameter given to picture(), so the two can
// be matched by passing twice the radius there. A trigger reports overlaps without pushing bodies
// apart; a collider that is not a trigger is solid.
engine::CircleCollider2D* circle(GameObject* object, float radius, bool trigger) {
    auto* c = object->addComponent<engine::CircleCollider2D>();
    c->setRadius(radius);
    c->setIsTrigger(trigger);
    return c;
}

// Without gravity or drag a dynamic body keeps its velocity and spin until a collision or a script
// changes them, which is what lets rocks, bullets and coins drift at a steady speed.
engine::Rigidbody2D* body(GameObject* object, engine::RigidbodyType2D type) {
    auto* b = object->addComponent<engine::Rigidbody2D>();
    b->setBodyType(type);
    b->setGravityScale(0.0f);
    b->setDrag(0.0f);
    b->setAngularDrag(0.0f);
    return b;
}

// A fading effect picture, kept as a template for the pool.
GameObject* effectTemplate(std::string name, std::string_view image, float diameter, float duration,
                           const Color& colour) {
    // The colour is given twice, once to the renderer through picture() and once to the
    // FadingEffect, which keeps its own copy beside the reference to that renderer. Both must be
    // set to the same value, or the picture and the component disagree about the effect's colour.
    GameObject* effect = GameObject::createTemplate(std::move(name));
    auto* fade = effect->addComponent<FadingEffect>();
    fade->picture = picture(effect, image, diameter, kOrderEffect, colour);
    fade->duration = duration;
    fade->colour = colour;
    return effect;
}

// Works in two passes. The first makes one template for each entry of the kinds table, in table
// order, so that made[i] belongs to kAsteroidKinds[i]. The second links parents to children, which
// has to wait until all templates exist because a kind may name one that comes later in the table.
std::vector<Ref<GameObject>> asteroidTemplates() {
    std::vector<Ref<GameObject>> made;
    for (const Tuning::AsteroidKind& kind : Tuning::kAsteroidKinds) {
        GameObject* rock = GameObject::createTemplate(kind.name);
        rock->setTag("Asteroid");
        rock->setLayer(Layers::kAsteroid);
        auto* asteroid = rock->addComponent<Asteroid>();
        asteroid->startingHP = kind.startingHP;
        asteroid->maxRotation = kind.maxRotation;
        asteroid->speedRange = Tovin::FloatRange(kind.speedMin, kind.speedMax);
        asteroid->appearsOnLevel = kind.appearsOnLevel;
        asteroid->numSpawnedAsteroidsOnDeath = Tovin::IntRange(kind.childrenMin, kind.childrenMax);
        body(rock, engine::RigidbodyType2D::Dynamic);
        engine::CircleCollider2D* collider = circle(rock, kind.radius, false);
        // With no friction a glancing hit between two rocks puts no spin on them, so a bounce
        // changes only how they move. The bounciness decides how much of the speed survives the
        // hit.
        engine::PhysicsMaterial2D bouncy;
        bouncy.friction = 0.0f;
        bouncy.bounciness = Tuning::kAsteroidBounciness;
        collider->setSharedMaterial(bouncy);
        // The picture sits on a child object, apart from the body and collider on the rock itself.
        // Its diameter is twice the collider's radius, so what is seen and what is hit agree: a
        // radius of 0.5 gives a picture 1 unit wide.
        GameObject* art = GameObject::create("Art", rock->transform());
        picture(art, kind.image, kind.radius * 2.0f, kOrderAsteroid);
        made.emplace_back(rock);
    }
    // The children of a split: the kind named by each.
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The index is shared with the first pass, so skipping an entry there would shift the
        // names against the templates. A null name marks a kind that leaves no smaller rocks
        // behind, and its list stays empty. A name that matches no template also leaves the list
        // empty, without any message.
        const char* childName = Tuning::kAsteroidKinds[i].childName;
        if (childName == nullptr) continue;
        for (const Ref<GameObject>& other : made) {
            if (other->name() == childName)
                made[i]->getComponent<Asteroid>()->spawnAsteroidOnDeathTemplates.push_back(other);
        }
    }
    return made;
}

// Bullets share the layer kShot with the coins and are told apart from them by tag. The collider
// is a trigger, so a bullet overlaps a rock instead of knocking it away.
GameObject* bulletTemplate() {
    GameObject* bullet = GameObject::createTemplate("SkerrowinBullet");
    bullet->setTag("PlayerProjectile");
    bullet->setLayer(Layers::kShot);
    auto* projectile = bullet->addComponent<Projectile>();
    projectile->damage = Tuning::kBulletDamage;
    projectile->lifespan = Tuning::kBulletLifespan;
    projectile->speed = Tuning::kBulletSpeed;
    body(bullet, engine::RigidbodyType2D::Dynamic);
    circle(bullet, Tuning::kBulletRadius, true);
    // The picture is 2.5 radii across while the collider is 2, so the bullet looks a quarter wider
    // than the area that hits. With a radius of 0.1 the picture is 0.25 wide and the collider 0.2.
    projectile->graphic = picture(bullet, "skerrowin_bullet", Tuning::kBulletRadius * 2.5f,
                                  kOrderBullet, Color(1.0f, 0.95f, 0.6f, 1.0f));
    return bullet;
}

// A coin carries its own effect template for the moment it is collected, so it does not depend on
// the effects held by the field. Being on layer kShot, it is also covered by the rule in
// buildPlayfield that keeps that layer out of the bullet-time band.
GameObject* coinTemplate() {
    GameObject* coin = GameObject::createTemplate("SkerrowinCoin");
    coin->setTag("Coin");
    coin->setLayer(Layers::kShot);
    auto* collectable = coin->addComponent<Collectable>();
    collectable->itemToGrant = "coin";
    collectable->soundKey = std::string(Tuning::kCoinSoundKey);
    collectable->speedRange = Tovin::FloatRange(Tuning::kCoinSpeedMin, Tuning::kCoinSpeedMax);
    collectable->rotateSpeed = Tuning::kCoinRotateSpeed;
    collectable->collectionEffect = effectTemplate("SkerrowinCoinBurst", "skerrowin_spark", 1.0f,
                                                   0.4f, Color(1.0f, 0.85f, 0.3f, 1.0f));
    body(coin, engine::RigidbodyType2D::Dynamic);
    circle(coin, Tuning::kCoinRadius, true);
    picture(coin, "icon_coin", Tuning::kCoinRadius * 2.0f, kOrderCoin);
    return coin;
}

// A square of side 1 centred on the origin, so that as a child of the field it takes exactly the
// field's width and height from the parent's scale.
std::shared_ptr<engine::Mesh> unitQuad() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices(
        {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}});
    // Both triangles run clockwise when x points right and y points up, which is how the camera
    // sees them from negative z. Reversing the order would turn the faces away from the camera,
    // and a material that culls back faces would then draw nothing.
    mesh->setTriangles({0, 2, 1, 0, 3, 2});
    return mesh;
}

// Builds the field with its backdrop, outline, aim plane and bullet-time band. What is parented to
// the field is measured in fractions of it and stretches with it; what is created at the scene's
// root keeps world units. The caller must still give the PlayfieldResizer on the returned object
// its two interface rectangles.
Playfield* buildPlayfield(Scene& scene, SkerrowinControl& control) {
    GameObject* object = scene.createObject("Playfield");
    // The scale is the field's size, so children use coordinates from -0.5 to 0.5 on both axes. On
    // a field 10 wide, a child at x = 0.5 lies 5 units right of the centre.
    object->transform()->setLocalScale(
        Vector3(Tuning::kCanonicalWidth, Tuning::kCanonicalHeight, 1.0f));
    auto* field = object->addComponent<Playfield>();
    // These assignments replace the defaults in the header, so a change to those defaults has no
    // effect on this scene. The exceptions are fields not set here, such as
    // minSpawnDistFromBottom, which keeps its default of one third, and testAsteroid, which stays
    // empty.
    field->spawnInterval = Tovin::FloatRange(Tuning::kSpawnIntervalMin, Tuning::kSpawnIntervalMax);
    field->hitFlashDuration = Tuning::kHitFlashDuration;
    field->maxAsteroids = Tuning::kMaxAsteroids;
    // Both parents stand at the scene's root rather than under the field. As children of the
    // field, rocks and coins would inherit its unequal width and height and be stretched, and they
    // would change size whenever the field was refitted.
    field->asteroidParent = scene.createObject("Asteroids")->transform();
    field->collectableParent = scene.createObject("Collectables")->transform();
    field->asteroidTemplates = asteroidTemplates();
    field->multiplySpawnRatePerLevel = Tuning::kMultiplySpawnRatePerLevel;
    field->explosionTemplate = effectTemplate("SkerrowinExplosion", "skerrowin_burst",
                                              Tuning::kExplosionRadiusScale, 0.7f, Color::white);
    field->collisionTemplate = effectTemplate("SkerrowinSpark", "skerrowin_spark", 1.0f, 0.35f,
                                              Color(0.8f, 0.9f, 1.0f, 0.9f));
    field->asteroidFlashColor = Tuning::kAsteroidFlashColor;
    field->coinTemplate = coinTemplate();
    field->coinSpawnChance = Tuning::kCoinSpawnChance;
    field->maxIncidenceAngle = Tuning::kMaxIncidenceAngle;

    // A faint panel behind the field and its outline, both in the level colour.
    GameObject* backdrop = GameObject::create("Backdrop", object->transform());
    // The local z of 0.5 is also the world z, because the field's z scale is 1. That puts the
    // backdrop behind the pictures at z = 0 and in front of the aim plane at z = 1.
    backdrop->transform()->setLocalPosition(Vector3(0.0f, 0.0f, 0.5f));
    auto* quad = backdrop->addComponent<engine::MeshRenderer>();
    quad->setMesh(unitQuad());
    auto tinted = engine::Material::create("Unlit/Transparent");
    tinted->setColor(Color(1.0f, 1.0f, 1.0f, 0.06f));
    quad->setSharedMaterial(tinted);
    quad->setSortingOrder(kOrderBackdrop);
    // The field holds the same material object that the quad draws with, so a colour set through
    // this list shows on the backdrop without any access to the renderer. Its alpha starts at 0.06
    // to keep the panel faint.
    field->colorMaterials = {tinted};
    GameObject* outline = scene.createObject("Border");
    auto* line = outline->addComponent<engine::LineRenderer>();
    line->startWidth = Tuning::kBorderWidth;
    line->endWidth = Tuning::kBorderWidth;
    // Looping joins the last point back to the first, so the outline needs each corner just once.
    // No points are set here; the field gets the renderer and with it the means to place them.
    line->loop = true;
    line->setSortingOrder(kOrderBorder);
    field->border = line;

    auto* resizer = object->addComponent<PlayfieldResizer>();
    resizer->canonicalSize = Vector2(Tuning::kCanonicalWidth, Tuning::kCanonicalHeight);
    // The braces fill Bounds by position, in the order left, right, top, bottom in which the
    // struct declares its members. Reordering the struct would silently swap the margins.
    resizer->screenBounds = {Tuning::kScreenBoundsLeft, Tuning::kScreenBoundsRight,
                             Tuning::kScreenBoundsTop, Tuning::kScreenBoundsBottom};

    // The plane that the aiming rays hit (3D), well behind everything drawn.
    GameObject* aim = scene.createObject("AimPlane");
    aim->setLayer(Layers::kPlayfield);
    aim->transform()->setPosition(Vector3(0.0f, 0.0f, 1.0f));
    // The collider is 1000 units on each side, so an aiming ray still meets it when the press lies
    // far outside the field. As a 3D collider it takes no part in the 2D physics of rocks and
    // bullets.
    aim->addComponent<engine::BoxCollider>()->setSize(Vector3(1000.0f, 1000.0f, 0.1f));

    // The bullet-time band above the ship: only rocks enter it (the layer matrix keeps
    // bullets and coins out).
    GameObject* band = GameObject::create("BulletTimeArea", object->transform());
    band->setLayer(Layers::kBulletTime);
    // The tuning values count up from 0 at the field's lower edge to 1 at its upper edge, while
    // local coordinates run from -0.5 to 0.5, hence the shift by half. For example, 0.2 and 0.4
    // become -0.3 and -0.1, giving a band centred at -0.2 with a height of 0.2. The top must be
    // above the bottom, or the height comes out zero or negative.
    const float bottom = Tuning::kBulletTimeBottom - 0.5f;
    const float top = Tuning::kBulletTimeTop - 0.5f;
    band->transform()->setLocalPosition(Vector3(0.0f, (bottom + top) * 0.5f, 0.0f));
    auto* area = band->addComponent<engine::BoxCollider2D>();
    // A width of 1 in the field's local space spans it from edge to edge, and it stays so when the
    // field is resized.
    area->setSize(Vector2(1.0f, top - bottom));
    area->setIsTrigger(true);
    band->addComponent<BulletTime>();
    // This changes the collision matrix of the 2D physics as a whole, not just this object, so it
    // holds for anything later put on these two layers.
    engine::Physics2D::ignoreLayerCollision(Layers::kBulletTime, Layers::kShot);
    (void)control;
    return field;
}

// The ship object carries the body, the trigger and the script, with two branches below it: Geo
// for what is seen, and GunPoint for where shots start. Hiding the ship means hiding Geo alone, so
// the script, the gun and the muzzle flash stay active meanwhile.
Ship* buildShip(Scene& scene) {
    GameObject* object = scene.createObject("Ship");
    object->setTag("Player");
    auto* ship = object->addComponent<Ship>();
    ship->maxSpeed = Tuning::kShipMaxSpeed;
    ship->damping = Tuning::kShipDamping;
    ship->maxAngle = Tuning::kShipMaxAngle;
    ship->firingRate = Tuning::kFiringRate;
    ship->verticalPosition = Tuning::kShipVerticalPosition;
    ship->keyTurnSpeed = Tuning::kKeyTurnSpeed;
    // A kinematic body goes where the script puts it and is not pushed by rocks. Together with the
    // trigger collider this means that a hit is reported but does not knock the ship off its line.
    body(object, engine::RigidbodyType2D::Kinematic);
    circle(object, Tuning::kShipTriggerRadius, true);
    GameObject* geo = GameObject::create("Geo", object->transform());
    GameObject* art = GameObject::create("Art", geo->transform());
    picture(art, "skerrowin_ship", Tuning::kShipSize, kOrderShip);
    ship->geo = geo->transform();
    ship->shipPartsToHide = {Ref<GameObject>(geo)};
    GameObject* gun = GameObject::create("GunPoint", object->transform());
    gun->transform()->setLocalPosition(Vector3(0.0f, Tuning::kGunPointHeight, 0.0f));
    ship->gunPoint = gun->transform();
    ship->inaccurateSpread = Tuning::kInaccurateSpread;
    // The muzzle flash: the emitter's cone opens along its +z, turned to the gun's up.
    GameObject* flash = GameObject::create("FireEffect", gun->transform());
    flash->transform()->setLocalRotation(engine::Quaternion::euler(-90.0f, 0.0f, 0.0f));
    auto* sparks = flash->addComponent<engine::ParticleSystem>();
    // Held by reference, so the assignments below change the particle system itself; a copy would
    // be altered and then lost.
    auto& main = sparks->main();
    main.duration = Tuning::kFireSparkLifetime;
    // Without looping and without playing on awake, the emitter stays quiet until it is told to
    // play, and each play then gives a single flash.
    main.loop = false;
    main.playOnAwake = false;
    main.startLifetime = engine::MinMaxFloat(Tuning::kFireSparkLifetime);
    main.startSpeed = engine::MinMaxFloat(Tuning::kFireSparkSpeed * 0.6f, Tuning::kFireSparkSpeed);
    main.startSize = engine::MinMaxFloat(Tuning::kFireSparkSize);
    main.startColor =
        engine::MinMaxColor(Color(1.0f, 0.95f, 0.6f, 1.0f), Color(1.0f, 0.7f, 0.3f, 1.0f));
    // The cap leaves room for four full bursts at once. With 6 sparks a shot it would be 24, so
    // quick fire can overlap a few flashes before sparks start to be held back.
    main.maxParticles = Tuning::kFireSparks * 4;
    // In world space the sparks stay where they were fired. In local space they would be dragged
    // along as the ship moves and turns.
    main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    // With a steady rate of zero, all sparks come from the burst at time 0, so the flash appears
    // together with the shot and not spread over the duration.
    sparks->emission().rateOverTime = 0.0f;
    sparks->emission().bursts = {engine::ParticleBurst{0.0f, Tuning::kFireSparks, 1, 0.01f}};
    sparks->shape().shapeType = engine::ParticleSystemShapeType::Cone;
    sparks->shape().angle = Tuning::kFireSparkAngle;
    sparks->shape().radius = 0.05f;
    flash->addComponent<engine::ParticleSystemRenderer>()->setSortingOrder(kOrderEffect);
    ship->fireEffect = sparks;
    ship->bulletTemplate = bulletTemplate();
    ship->deathExplosionTemplates = {Ref<GameObject>(effectTemplate(
        "SkerrowinShipExplosion", "skerrowin_burst", 3.0f, 1.2f, Color(0.6f, 0.9f, 1.0f, 1.0f)))};
    return ship;
}

// The script and the bubble are separate objects, so the bubble can be deactivated while the
// script goes on running to recharge the meter; on one object, switching off the bubble would stop
// the script too. The list of meters is left empty here and is filled by buildShieldMeter.
Shield* buildShield(Scene& scene) {
    GameObject* object = scene.createObject("ShieldController");
    auto* shield = object->addComponent<Shield>();
    GameObject* bubble = scene.createObject("ShieldBubble");
    bubble->setTag("Shield");
    bubble->setLayer(Layers::kShieldCheck);
    // Solid, unlike the ship's own trigger, so that bodies can bounce off the bubble. The picture
    // below uses twice this radius and therefore ends where the collider does.
    circle(bubble, Tuning::kShieldRadius, false);
    picture(bubble, "skerrowin_shield", Tuning::kShieldRadius * 2.0f, kOrderShield);
    shield->shieldObject = bubble;
    shield->drainSpeed = Tuning::kDrainSpeed;
    shield->rechargeSpeed = Tuning::kRechargeSpeed;
    shield->drainPerAsteroidWeight = Tuning::kDrainPerAsteroidWeight;
    shield->maxMeterFill = Tuning::kMaxMeterFill;
    shield->minChargeToUse = Tuning::kMinChargeToUse;
    shield->normalColor = Tuning::kShieldNormal;
    shield->lowColor = Tuning::kShieldLow;
    return shield;
}

void buildCamera(Scene& scene) {
    GameObject* rig = scene.createObject("CameraRig");
    auto* controller = rig->addComponent<CamController>();
    GameObject* cameraObject = GameObject::create("MainCamera", rig->transform());
    cameraObject->setTag(std::string(engine::Camera::kMainCameraTag));
    // Placed at z = -10, the camera has the pictures, the backdrop and the aim plane all in front
    // of it. Moving the rig shifts the view while this distance is kept, since it is a local
    // position.
    cameraObject->transform()->setLocalPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // An orthographic size is half the visible height, hence the factor. A field 16 units tall
    // gives 8, which shows y from -8 to 8 around the camera.
    camera->setOrthographicSize(Tuning::kCanonicalHeight * 0.5f);
    camera->setBackgroundColor(Tuning::kBackground);
    controller->sizeCams = {Ref<engine::Camera>(camera)};
}

// ---- The interface ----

GameObject* box(GameObject* parent, std::string name, Vector2 size, Vector2 position,
                Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    // With both anchors on one point, the size delta is the box's actual size and the position is
    // an offset from that point. An anchor of (0, 1) hangs the box from the parent's top left
    // corner, so y must be negative to move it down into view.
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

// With anchors at opposite corners the size delta is added to the parent's size, so zero means an
// exact fit that follows the parent when it is resized.
GameObject* stretch(GameObject* parent, std::string name) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    rect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    return object;
}

// A text whose words come from the localisation key.
engine::Text* localized(engine::Text* text, std::string key) {
    // Added while its object is inactive, so that it first looks up its own key.
    GameObject* object = text->gameObject();
    // The earlier state is remembered and put back, not simply set to active, so a text that was
    // hidden on purpose stays hidden.
    const bool active = object->activeSelf();
    object->setActive(false);
    auto* words = object->addComponent<LocalizedUIText>();
    words->key = std::move(key);
    words->myText = text;
    object->setActive(active);
    return text;
}

// The returned component does not sit on the object called `name` but on a child of it called
// "Text". Code that wants to move or hide the whole box has to go to the parent.
engine::Text* text(GameObject* parent, std::string name, std::string value, int size,
                   Vector2 boxSize, Vector2 position, Vector2 anchor = {0.5f, 0.5f}) {
    engine::Text* t = SceneBuilding::label(box(parent, std::move(name), boxSize, position, anchor),
                                           "Text", std::move(value), size);
    t->setColor(kHudText);
    return t;
}

// The press is bound to a component and an operation given by name, so renaming the operation in
// the target class is not caught by the compiler here. The target must be added before its buttons
// are made, which is why the panels create their script first.
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position,
                   engine::Component* target, const char* operation,
                   Vector2 size = {700.0f, 160.0f}) {
    GameObject* object = box(parent, std::move(name), size, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(kButton);
    object->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(target),
                                                                  operation);
    engine::Text* caption = SceneBuilding::label(object, "Label", "", 60);
    caption->setColor(kButtonText);
    localized(caption, std::move(key));
    return object;
}

// The object name matters beyond this call, because addAutotestTasks finds the panels by it. The
// title may be empty, in which case the caller fills in the title label afterwards.
GameObject* panel(GameObject* ui, std::string name, std::string title, const Color& background,
                  bool modal = false) {
    GameObject* object = SceneBuilding::panel(ui, std::move(name), std::move(title), background);
    object->getComponent<PanelMover>()->panelIsModal = modal;
    object->addComponent<UIPanelButtonSettings>();
    return object;
}

// A label above a value, both centred at x.
engine::Text* captioned(GameObject* parent, std::string name, std::string key, float x, float y,
                        int size) {
    // The caption's name is built from `name` here, before the return statement moves the string
    // away; swapping the two statements would leave the caption with an unspecified name. The
    // caption's centre lies 70 units above the value's, so y = 500 puts it at 570.
    localized(text(parent, name + "Caption", "", 44, {460.0f, 60.0f}, {x, y + 70.0f}),
              std::move(key))
        ->setColor(kSoftText);
    return text(parent, std::move(name), "0", size, {460.0f, 110.0f}, {x, y});
}

void buildMainMenu(GameObject* ui) {
    GameObject* p = panel(ui, "MainMenu", "skerrowin_title", kPanelBackground);
    auto* menu = p->addComponent<MainMenu>();
    menu->highScoreText = captioned(p, "HighScore", "skerrowin_best_score", -240.0f, 500.0f, 96);
    menu->highLevelText = captioned(p, "HighLevel", "skerrowin_best_level", 240.0f, 500.0f, 96);
    button(p, "PlayButton", "skerrowin_play", {0.0f, 220.0f}, menu, "StartGame", {700.0f, 200.0f});
    const Vector2 half{460.0f, 150.0f};
    // The places are the menu's to give (it closes the gaps of hidden buttons).
    const Vector2 at{0.0f, 0.0f};
    GameObject* challenges =
        button(p, "ChallengesButton", "skerrowin_challenges", at, menu, "ShowChallenges", half);
    menu->challengesButton = challenges;
    GameObject* collection =
        button(p, "CollectionButton", "skerrowin_collection", at, menu, "ShowCollection", half);
    GameObject* options =
        button(p, "OptionsButton", "skerrowin_options", at, menu, "ShowOptions", half);
    GameObject* share = button(p, "ShareButton", "skerrowin_share", at, menu, "Share", half);
    GameObject* leaderboard =
        button(p, "LeaderboardButton", "skerrowin_leaderboard", at, menu, "ShowLeaderboard", half);
    menu->leaderboardButton = leaderboard->getComponent<engine::Button>();
    GameObject* more =
        button(p, "MoreGamesButton", "skerrowin_more_games", at, menu, "ShowMoreGames", half);
    menu->moreGamesButton = more->getComponent<engine::Button>();
    // LayoutButtons works from this list, so a new button of the grid has to be added here as well
    // as created above; left out, it would stay at the placeholder position in the middle of the
    // panel.
    for (GameObject* b : {challenges, collection, options, share, leaderboard, more})
        menu->menuButtons.emplace_back(b->getComponent<engine::RectTransform>());
    menu->buttonsTop = 20.0f;  // tuning values: the grid below Play
    menu->buttonRowStep = 170.0f;
    menu->buttonColumnOffset = 250.0f;
    // Must come after the list and the three layout values are set, as it places the buttons from
    // them.
    menu->LayoutButtons();
    // As a child of the button the badge moves along when the layout places it. The button reaches
    // 230 by 75 units from its centre and the badge 235 by 85, so it overhangs the upper right
    // corner slightly.
    GameObject* badge = box(more, "UpdateBadge", {70.0f, 70.0f}, {200.0f, 50.0f});
    badge->addComponent<engine::VectorImage>()->setImageName("icon_star");
    menu->moreGamesUpdateBadge = badge;
    // The strip kept free at the bottom for a banner.
    GameObject* strip = child(p, "BannerAdSpace");
    auto* stripRect = strip->addComponent<engine::RectTransform>();
    stripRect->setAnchorMin(Vector2(0.0f, 0.0f));
    stripRect->setAnchorMax(Vector2(1.0f, 0.0f));
    // With the pivot on the lower edge, the strip grows upward from the bottom of the panel when
    // its height changes, instead of sinking half of it below the edge.
    stripRect->setPivot(Vector2(0.5f, 0.0f));
    stripRect->setSizeDelta(Vector2(0.0f, static_cast<float>(Tuning::kBannerAdMinHeight)));
    stripRect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    menu->bannerAdLayoutElement = stripRect;
    menu->bannerAdMinHeight = Tuning::kBannerAdMinHeight;
}

// An offer strip of the game over panel: a caption and its button.
GameObject* offer(GameObject* parent, std::string name, std::string captionKey,
                  std::string actionKey, engine::Component* target, const char* operation) {
    // All offers, like the MoreGamesBox, take this same place, so two shown at once would cover
    // each other. Within the 940 units the caption runs from -450 to 110 and the button from 130
    // to 430, which leaves a gap of 20 between them.
    GameObject* object = box(parent, std::move(name), {940.0f, 220.0f}, {0.0f, -60.0f});
    object->addComponent<engine::Image>()->setColor(kOffer);
    localized(text(object, "Caption", "", 50, {560.0f, 200.0f}, {-170.0f, 0.0f}),
              std::move(captionKey));
    button(object, "Button", std::move(actionKey), {280.0f, 0.0f}, target, operation,
           {300.0f, 130.0f});
    return object;
}

void buildGameOver(GameObject* ui) {
    GameObject* p = panel(ui, "GameOverPanel", "", kPanelBackground);
    // The title label is reached through the path that the panel builder gives it. The result is
    // used at once, so the names in that path have to stay in step with the builder.
    localized(p->transform()->find("TitleBar/Title")->gameObject()->getComponent<engine::Text>(),
              "skerrowin_game_over");
    auto* over = p->addComponent<GameOverPanel>();
    over->scoreText = captioned(p, "Score", "skerrowin_score", -240.0f, 520.0f, 100);
    over->highScoreText = captioned(p, "HighScore", "skerrowin_best_score", 240.0f, 520.0f, 100);
    over->levelText = captioned(p, "Level", "skerrowin_level", -240.0f, 290.0f, 72);
    over->highLevelText = captioned(p, "HighLevel", "skerrowin_best_level", 240.0f, 290.0f, 72);
    over->continueOption = offer(p, "ContinueOption", "skerrowin_continue_offer", "skerrowin_watch",
                                 over, "ContinueButtonPress");
    over->doubleCoinsOption = offer(p, "DoubleCoinsOption", "skerrowin_double_offer",
                                    "skerrowin_watch", over, "DoubleCoinsButtonPress");
    over->signupForMailingListBanner = offer(p, "MailingListBanner", "skerrowin_mailing_offer",
                                             "skerrowin_sign_up", over, "MailingListButtonPress");
    // The cross-promotion banner: the shell's banner view, filled from the feed.
    GameObject* moreBox = box(p, "MoreGamesBox", {940.0f, 220.0f}, {0.0f, -60.0f});
    moreBox->addComponent<engine::Image>()->setColor(kOffer);
    auto* view = moreBox->addComponent<MoreGamesAdBanner>();
    view->bannerContext = BannerContext::PostGame;
    view->contentRect = moreBox->getComponent<engine::RectTransform>();
    // This local name hides the picture() helper for the rest of the function.
    GameObject* picture = box(moreBox, "Banner", {920.0f, 200.0f}, {0.0f, 0.0f});
    view->bannerImage = picture->addComponent<engine::Image>();
    // The banner image takes no presses itself; the box's own Image receives them, and the Button
    // on the box passes them to the view as "GoToLink".
    view->bannerImage->setRaycastTarget(false);
    view->label = text(moreBox, "Text", "", 44, {900.0f, 90.0f}, {0.0f, -50.0f});
    moreBox->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(view),
                                                                   "GoToLink");
    over->moreGamesBox = moreBox;
    over->moreGamesBanner = view;
    const Vector2 half{460.0f, 140.0f};
    // The rating and share buttons are given the same place, so only one of them can be of use at
    // a time. The panel holds a reference to each and can switch between them.
    over->rateUsButton = button(p, "RateUsButton", "skerrowin_rate", {-250.0f, -320.0f}, over,
                                "ShowRateUsConfirmation", half);
    over->shareButton = button(p, "ShareButton", "skerrowin_share", {-250.0f, -320.0f}, over,
                               "ShareButtonPress", half);
    over->leaderboardButton = button(p, "LeaderboardButton", "skerrowin_leaderboard",
                                     {250.0f, -320.0f}, over, "ShowLeaderboards", half)
                                  ->getComponent<engine::Button>();
    button(p, "MenuButton", "skerrowin_menu", {0.0f, -500.0f}, over, "BackToMainMenu", half);
}

void buildCoinCount(Scene& scene) {
    // The coin count has a canvas of its own at order 4, above the panels on GameUI at 0 and below
    // the floating scores at 5, so it stays readable while a menu is open.
    GameObject* canvas = SceneBuilding::rootCanvas(scene, "CoinUI", 4);
    // Above the menus' titles, whose glyphs start some 110 units below the top (tuning value).
    GameObject* counter = box(canvas, "CoinCount", {300.0f, 100.0f},
                              {-(Tuning::kHudCornerReserve + 190.0f), -55.0f}, {1.0f, 1.0f});
    GameObject* coin = box(counter, "Coin", {80.0f, 80.0f}, {-100.0f, 0.0f});
    auto* icon = coin->addComponent<engine::VectorImage>();
    icon->setImageName("icon_coin");
    icon->setRaycastTarget(false);
    auto* count = counter->addComponent<CoinCount>();
    count->coinsText = text(counter, "Coins", "0", 64, {200.0f, 100.0f}, {40.0f, 0.0f});
}

void buildFtue(GameObject* ui) {
    GameObject* p = panel(ui, "FTUEOverlay", "skerrowin_title", kPanelBackground);
    auto* overlay = p->addComponent<FTUEOverlay>();
    engine::Text* hint = text(p, "Hint", "", 60, {900.0f, 600.0f}, {0.0f, 250.0f});
    hint->setWordWrap(true);
    localized(hint, "skerrowin_ftue_hint");
    button(p, "PlayButton", "skerrowin_play", {0.0f, -300.0f}, overlay, "PlayButtonWasPressed",
           {700.0f, 200.0f});
}

void buildPause(GameObject* ui) {
    // The pause panel is the only one made through panel() that asks to be modal.
    GameObject* p = panel(ui, "PausePanel", "", kPanelBackground, true);
    localized(p->transform()->find("TitleBar/Title")->gameObject()->getComponent<engine::Text>(),
              "skerrowin_paused");
    auto* pause = p->addComponent<PausePanel>();
    button(p, "ResumeButton", "skerrowin_resume", {0.0f, 120.0f}, pause, "Unpause");
    button(p, "SettingsButton", "skerrowin_settings", {0.0f, -120.0f}, pause, "ShowSettings");
}

void buildHud(GameObject* ui) {
    GameObject* p = SceneBuilding::panel(ui, "HUDPanel", "", Color(0.0f, 0.0f, 0.0f, 0.0f));
    p->addComponent<UIPanelButtonSettings>();
    // The play area's touch receiver lies under everything else of the HUD.
    GameObject* collector = stretch(p, "TouchCollector");
    // The image is fully clear but still has to be there, as it gives presses on the empty play
    // area something to hit.
    collector->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    collector->addComponent<Tovin::GameplayTouchCollector>();

    auto* hud = p->addComponent<HUD>();
    const float m = Tuning::kHudMargin;
    const float s = Tuning::kHudPauseButtonSize;
    // Adding half the size to the margin puts the button's edges, not its centre, at the margin.
    // With a margin of 40 and a size of 120 the centre is at (100, -100), and the button spans 40
    // to 160 from both edges. The score beside it starts 30 units to its right by the same
    // reckoning.
    GameObject* pause = box(p, "PauseButton", {s, s}, {m + s * 0.5f, -m - s * 0.5f}, {0.0f, 1.0f});
    pause->addComponent<engine::VectorImage>()->setImageName("icon_pause");
    pause->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(hud),
                                                                 "Pause");
    hud->pauseButton = pause;
    hud->playerScoreText =
        text(p, "Score", "0", 84, {420.0f, 120.0f}, {m + s + 240.0f, -m - 60.0f}, {0.0f, 1.0f});
    GameObject* level = box(p, "Level", {260.0f, 170.0f},
                            {-(Tuning::kHudCornerReserve + m + 130.0f), -m - 85.0f}, {1.0f, 1.0f});
    localized(text(level, "Caption", "", 40, {260.0f, 56.0f}, {0.0f, 57.0f}), "skerrowin_level");
    hud->levelText = text(level, "LevelText", "1", 84, {260.0f, 110.0f}, {0.0f, -28.0f});
    GameObject* counter =
        box(p, "ChallengeCounter", {360.0f, 130.0f}, {0.0f, -m - 260.0f}, {0.5f, 1.0f});
    hud->challengeScoreText =
        text(counter, "ChallengeScoreText", "0", 84, {360.0f, 120.0f}, {0.0f, 0.0f});
    // Hidden only once its text has been made and stored, and the HUD keeps the object itself so
    // that it can show the counter when a challenge needs it.
    counter->setActive(false);
    hud->challengeCounter = counter;
}

// The shield's charge: a bar along the bottom of the HUD, over a strip that swallows
// presses (they neither aim nor fire there); and the shield's button at the bottom right,
// which raises the shield while it is held.
void buildShieldMeter(GameObject* ui, Shield& shield) {
    // Needs the HUD panel under exactly this name, so buildHud has to run first.
    GameObject* hud = ui->transform()->find("HUDPanel")->gameObject();
    // The guard is wider and taller than the visible bar: 680 against 600 units leaves 40 spare on
    // each side, so a slightly missed press on the bar still does not reach the play area. It is
    // made after the TouchCollector and so lies over it.
    GameObject* guard = box(hud, "ShieldMeterGuard", {680.0f, 90.0f}, {0.0f, 40.0f}, {0.5f, 0.0f});
    guard->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    guard->addComponent<ShieldButton>();
    const float m = Tuning::kHudMargin;
    const float b = Tuning::kHudShieldButtonSize;
    GameObject* raise =
        box(hud, "ShieldButton", {b, b}, {-m - b * 0.5f, m + b * 0.5f}, {1.0f, 0.0f});
    auto* disc = raise->addComponent<engine::VectorImage>();
    disc->setImageName("skerrowin_shield");
    disc->setColor(Tuning::kShieldNormal);
    // Mind the names: this object is called "ShieldButton" but carries a ShieldTouchCollector,
    // while the ShieldButton component sits on the guard strip.
    raise->addComponent<ShieldTouchCollector>();
    localized(text(raise, "Caption", "", 40, {b, 60.0f}, {0.0f, 0.0f}), "skerrowin_shield");
    GameObject* track = box(hud, "ShieldMeter", {600.0f, 26.0f}, {0.0f, 30.0f}, {0.5f, 0.0f});
    auto* trackImage = track->addComponent<engine::Image>();
    trackImage->setColor(kMeterTrack);
    // Neither the track nor its fill takes presses, so those on the bar go through to the guard
    // strip beneath.
    trackImage->setRaycastTarget(false);
    GameObject* fill = stretch(track, "Fill");
    auto* image = fill->addComponent<engine::Image>();
    image->setColor(Tuning::kShieldNormal);
    image->setRaycastTarget(false);
    shield.meters = {Ref<engine::Image>(image)};
}

void buildFloaties(Scene& scene) {
    GameObject* canvas = SceneBuilding::rootCanvas(scene, "FloatingUI", 5);
    GameObject* area = stretch(canvas, "Floaties");
    // With the pivot in the lower left corner, local positions in the area count from that corner
    // of the canvas instead of from its centre.
    area->getComponent<engine::RectTransform>()->setPivot(Vector2(0.0f, 0.0f));
    auto* floaties = area->addComponent<FloatyScoreController>();
    floaties->baseSpeed = 160.0f;
    GameObject* floaty = GameObject::createTemplate("SkerrowinFloaty");
    auto* rect = floaty->addComponent<engine::RectTransform>();
    rect->setSizeDelta(Vector2(600.0f, 120.0f));
    auto* score = floaty->addComponent<FloatyScore>();
    score->text = floaty->addComponent<engine::Text>();
    score->text->setFontSize(64);
    score->text->setAlignment(engine::TextAnchor::MiddleCenter);
    floaties->scoreTemplate = score;
}

// The effect sounds of the keys the game posts (assets/sound/); the shield's hum loops.
void buildEffectSounds(Scene& scene) {
    // A new sound needs just a pair here, but its key must equal the one that the game posts. The
    // looping and pitch choices in the loop below also go by key, so renaming a key means changing
    // it there too.
    static const std::pair<std::string_view, const char*> files[] = {
        {"playerfire", "skerrowin_playerfire.wav"},
        {"playerexplode", "skerrowin_playerexplode.wav"},
        {"asteroidappear", "skerrowin_asteroidappear.wav"},
        {"asteroidhit", "skerrowin_asteroidhit.wav"},
        {"asteroidexplode", "skerrowin_asteroidexplode.wav"},
        {Tuning::kCoinSoundKey, "skerrowin_coinpickup.wav"},
        {"shieldloop", "skerrowin_shieldloop.wav"},
    };
    GameObject* sounds = scene.createObject("GameSounds");
    auto* library = sounds->addComponent<SoundLibrary>();
    for (const auto& [key, file] : files) {
        SoundEvent event;
        event.eventKey = std::string(key);
        // A missing or bad file is logged; the event then has no clip and plays nothing.
        if (auto clip = engine::AudioClip::loadAsset(std::string("sound/") + file))
            event.clipList.push_back(std::move(clip));
        event.loops = key == "shieldloop";
        // Shots and hits come often: each a little different (tuning values).
        if (key == "playerfire" || key == "asteroidhit")
            event.pitch = engine::AnimationCurve::linear(0.0f, 0.94f, 1.0f, 1.06f);
        // The event is added even when its clip failed to load, so the library still knows the
        // key. For shots and hits the pitch curve runs in a straight line from 0.94 to 1.06, so
        // its middle, 0.5, gives the unchanged pitch of 1.
        library->soundEvents.push_back(std::move(event));
    }
    sounds->addComponent<GameSoundLibrary>()->library = library;
}

void buildSound(Scene& scene) {
    GameObject* soundObject = scene.createObject("SkerrowinSound");
    auto mixer = std::make_shared<engine::AudioMixer>("SkerrowinMixer");
    engine::AudioMixerGroup::Ptr sfx = mixer->createGroup("SFX");
    engine::AudioMixerGroup::Ptr music = mixer->createGroup("Music");
    // Exposing a group's volume under a name lets SkerrowinSound change it through the mixer. The
    // names come from that class's own constants, so both sides use the same ones.
    mixer->exposeVolume(std::string(SkerrowinSound::kSfxParameter), sfx);
    mixer->exposeVolume(std::string(SkerrowinSound::kMusicParameter), music);
    auto* sound = soundObject->addComponent<SkerrowinSound>();
    sound->mixer = mixer;
    sound->sfxGroup = sfx;
    sound->musicGroup = music;
    sound->sfxOnDB = Tuning::kSfxOnDB;
    sound->musicOnDB = Tuning::kMusicOnDB;
    // Stems are numbered from 1 to match the file names, so the first source in the list plays
    // skerrowin_stem1.wav. All of them go to the music group, which lets one volume rule the whole
    // mix.
    for (int stem = 1; stem <= Tuning::kMusicStems; ++stem) {
        GameObject* o =
            GameObject::create("MusicStem" + std::to_string(stem), soundObject->transform());
        auto* source = o->addComponent<engine::AudioSource>();
        source->setClip(
            engine::AudioClip::loadAsset("sound/skerrowin_stem" + std::to_string(stem) + ".wav"));
        source->setLoop(true);
        // Each stem starts silent and loops, so it can be playing unheard and be brought in by
        // raising its volume.
        source->setVolume(0.0f);
        source->setOutputAudioMixerGroup(music);
        sound->musicSources.emplace_back(source);
    }
}

// How the autotest bot plays each panel (tuning values): the menus press a button at
// random, never one that leads out of the game (rating, the cross-promotion list and
// banner, sharing without a share picture); the HUD may press pause and the pause panel
// resumes.
void addAutotestTasks(GameObject* ui) {
    // The result of the search is used directly, so a panel must have been built under the given
    // name before this is called for it.
    const auto panelObject = [ui](const char* name) {
        return ui->transform()->find(name)->gameObject();
    };
    // The exclusions are the object names given to the buttons in the build functions. A button
    // renamed there but not here would be open to the bot's random presses again.
    panelObject("MainMenu")->addComponent<AutotestRandomPick>()->exclusionList = {"MoreGamesButton",
                                                                                  "ShareButton"};
    // Of the two buttons that buildPause makes, this leaves the bot with ResumeButton, so a pause
    // ends and play goes on.
    panelObject("PausePanel")->addComponent<AutotestRandomPick>()->exclusionList = {
        "SettingsButton"};
    panelObject("GameOverPanel")->addComponent<AutotestRandomPick>()->exclusionList = {
        "RateUsButton", "MoreGamesBox", "ShareButton"};
    // (The shell's progress panels carry their own tasks.)
    for (const char* name : {"HUDPanel", "FTUEOverlay"})
        panelObject(name)->addComponent<AutotestRandomPick>();
}

}  // namespace

// Builds the interface first and the world second, because the field's resizer and the shield's
// meter both need interface objects. The boot chain is filled last, when all the objects it lists
// exist.
void buildScene(Scene& scene) {
    Layers::nameLayers();
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    // The content area the field is fitted into: the whole canvas.
    GameObject* content = stretch(ui, "PlayArea");
    // Later children of a canvas are drawn over earlier ones, so the HUD comes first and the
    // pause, hint and game over panels lie above it.
    buildHud(ui);
    buildMainMenu(ui);
    buildPause(ui);
    buildFtue(ui);
    buildGameOver(ui);
    ProgressPanels::buildChallengePanels(ui);
    ProgressPanels::buildCollectionPanels(ui);
    addAutotestTasks(ui);
    buildFloaties(scene);
    buildCoinCount(scene);

    GameObject* progress = scene.createObject("Progress");
    auto* storage = progress->addComponent<GameSpecificStorage>();
    storage->collectibleIcons = {"skerrowin_ship", "skerrowin_ship_dart", "skerrowin_ship_wing"};
    progress->addComponent<ChallengeManager>();
    progress->addComponent<CollectionController>();
    GameObject* collectionBoot = scene.createObject("CollectionBooter");
    collectionBoot->addComponent<CollectionControllerBooter>();

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* controlObject = scene.createObject("SkerrowinControl");
    auto* control = controlObject->addComponent<SkerrowinControl>();
    control->initialGamePanel = "MainMenu";
    control->minPointsForContinue = Tuning::kMinPointsForContinue;
    control->minCoinsForDoubleCoins = Tuning::kMinCoinsForDoubleCoins;
    control->initialAsteroidHPPerLevel = Tuning::kInitialAsteroidHPPerLevel;
    control->additionalAsteroidHPPerLevel = Tuning::kAdditionalAsteroidHPPerLevel;
    // The pop rises and falls back (tuning value).
    control->popCurve = engine::AnimationCurve({engine::Keyframe(0.0f, 0.0f, 0.0f, 0.0f),
                                                engine::Keyframe(0.3f, 1.0f, 0.0f, 0.0f),
                                                engine::Keyframe(1.0f, 0.0f, 0.0f, 0.0f)});
    control->levelColors.assign(std::begin(Tuning::kLevelColors), std::end(Tuning::kLevelColors));
    control->projectileParent = scene.createObject("Projectiles")->transform();
    control->explosionParent = scene.createObject("Explosions")->transform();
    GameObject* pop = scene.createObject("NextLevelPopPosition");
    // The position is 2 units above the centre of the field, which stands at the world origin.
    pop->transform()->setPosition(Vector3(0.0f, 2.0f, 0.0f));
    control->nextLevelPopPosition = pop->transform();

    buildCamera(scene);
    Playfield* field = buildPlayfield(scene, *control);
    auto* resizer = field->getComponent<PlayfieldResizer>();
    // These two rectangles belong to the interface, which buildPlayfield does not know, so they
    // are filled in here. The resizer gets both the whole canvas and the content area, which
    // covers all of that canvas.
    resizer->uiCanvas = ui->getComponent<engine::RectTransform>();
    resizer->contentRtf = content->getComponent<engine::RectTransform>();
    buildShip(scene);
    Shield* shield = buildShield(scene);
    buildShieldMeter(ui, *shield);

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    buildSound(scene);
    buildEffectSounds(scene);

    // The list runs from analytics through the interface and the collection to the game's control
    // object, which comes last and is also the one named to start the game.
    booter->bootChain = {analytics, ui, collectionBoot, controlObject};
    booter->gameSpecificConfig = std::string(kScene);
    booter->gameStartObject = controlObject;
}

// Describes the game by its names and asset paths and passes buildScene as a function, so nothing
// is built at this point. The scene list, the picker and the booter's configuration all use
// kScene, which keeps the three in agreement.
GameModule module() {
    GameModule game;
    game.name = "Skerrowin";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.configurationAsset = "games/skerrowin/configuration.txt";
    game.localizationFolder = "games/skerrowin/localization";
    return game;
}

}  // namespace Skerrowin
