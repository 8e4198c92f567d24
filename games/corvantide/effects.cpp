/*
 * Builds the game's visual effects and its sound library into a scene in code, once, at set-up.
 * buildEffects runs the builders in turn; each makes an object, configures a particle system or a
 * set of meshes, and leaves a component on it to drive it later. After that, control comes through
 * the notification server: messages such as "nextLevel", "startGame" or "touchDown" start and stop
 * the effects through weak references. The explosion and hit objects are templates instead:
 * EffectTemplates files them with the object factory by lower-case name, and
 * deathExplosionTemplates and hitEffectTemplates hand them to other code. The ship must already be
 * in the scene when buildEffects runs, or it gets no spray and no explosions.
 */
#include "games/corvantide/effects.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/ascii.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/gradient.h"
#include "engine/math/quaternion.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/sound/sound_controller.h"
#include "games/corvantide/frustrum_follower.h"
#include "games/corvantide/model_effects.h"
#include "games/corvantide/particle_helpers.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/starfield.h"
#include "games/corvantide/tuning.h"
#include "games/shared/game_sound_library.h"

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector3;

namespace Corvantide {

// ---- EffectTemplates ----

void EffectTemplates::start() {
    // The factory is looked up again here and in onDestroy rather than kept, since it may belong
    // to another scene and go before this object does.
    ObjectFactory* factory = engine::findObjectOfType<ObjectFactory>();
    if (factory == nullptr) {
        factory = gameObject()->addComponent<ObjectFactory>();
        // The callback is empty because nothing here waits for it: the loop below fills the
        // factory's map straight after the call.
        factory->bootstrap([] {});
    }
    for (const auto* list : {&deathExplosions, &hitEffects}) {
        for (const auto& ref : *list) {
            GameObject* t = ref.get();
            if (t == nullptr) continue;
            // The template only serves as a pattern for copies, so the original is switched off
            // before it is filed.
            t->setActive(false);
            // Keys are lower case, so "ExplosionFire" is filed as "explosionfire". A later
            // template whose name differs only in case would replace the earlier entry.
            factory->templateMap[engine::ascii::toLower(t->name())] = t;
        }
    }
}

// Undoes what start did. When the factory has already gone there is no map left to tidy, so the
// method simply returns.
void EffectTemplates::onDestroy() {
    ObjectFactory* factory = engine::findObjectOfType<ObjectFactory>();
    if (factory == nullptr) return;
    for (const auto* list : {&deathExplosions, &hitEffects}) {
        for (const auto& ref : *list) {
            GameObject* t = ref.get();
            if (t == nullptr) continue;
            auto found = factory->templateMap.find(engine::ascii::toLower(t->name()));
            // The name alone is not enough: another scene may have filed its own template under
            // the same key since. Only an entry that still points at this very object is erased,
            // so the newer one survives.
            if (found != factory->templateMap.end() && found->second.get() == t)
                factory->templateMap.erase(found);
        }
    }
}

namespace Effects {

namespace {

// The colour runs from one end to the other over the whole life, while the alpha stays full for
// the first half and then falls to zero. At three quarters of a particle's life the alpha is about
// 0.5.
engine::Gradient fadeOut(const Color& from, const Color& to) {
    engine::Gradient g;
    g.setKeys({engine::GradientColorKey(from, 0.0f), engine::GradientColorKey(to, 1.0f)},
              {engine::GradientAlphaKey(1.0f, 0.0f), engine::GradientAlphaKey(1.0f, 0.5f),
               engine::GradientAlphaKey(0.0f, 1.0f)});
    return g;
}

// A one-shot burst in the object's own space, so that it follows where the pool puts it.
ParticleSystem* burst(GameObject* object, int count, engine::MinMaxFloat speed,
                      engine::MinMaxFloat lifetime, engine::MinMaxFloat size,
                      engine::MinMaxColor colour) {
    // Every caller gets the same base set-up and the system back, so that it can override single
    // settings afterwards, as hitTemplate does with the radius.
    auto* system = object->addComponent<ParticleSystem>();
    auto& main = system->main();
    main.duration = 1.0f;
    main.loop = false;
    // Nothing plays by itself on waking; the burst waits for whoever hands out or triggers the
    // object.
    main.playOnAwake = false;
    main.startSpeed = speed;
    main.startLifetime = lifetime;
    main.startSize = size;
    main.startColor = colour;
    // The floor of 1 keeps the particle limit positive even when a caller asks for a count of
    // zero.
    main.maxParticles = std::max(count, 1);
    main.simulationSpace = engine::ParticleSystemSimulationSpace::Local;
    // With the continuous rate at zero, the single burst at time 0 is the only source of
    // particles.
    system->emission().rateOverTime = 0.0f;
    system->emission().bursts = {engine::ParticleBurst{0.0f, count, 1, 0.01f}};
    system->shape().shapeType = engine::ParticleSystemShapeType::Sphere;
    system->shape().radius = 0.3f;
    system->colorOverLifetime().enabled = true;
    // White at both ends leaves the start colour untouched, so by default only the alpha changes
    // over the life. explosionTemplate replaces this gradient with one that also shifts the
    // colour.
    system->colorOverLifetime().color = fadeOut(Color::white, Color(1.0f, 1.0f, 1.0f, 1.0f));
    object->addComponent<engine::ParticleSystemRenderer>();
    return system;
}

// Debris that scatters fast and slows each physics step.
void debris(GameObject* parent, const std::vector<Color>& colours) {
    // The debris hangs under the explosion as a child, so it moves and is switched on and off
    // together with it.
    GameObject* child = GameObject::create("Debris", parent->transform());
    // The ranges carry on where the main burst's end: the slowest debris has the top speed of the
    // burst, the fastest 1.8 times that. It also lives up to 1.4 times as long and is at most as
    // big as the smallest main particle.
    burst(child, Tuning::kExplosionParticles / 3,
          engine::MinMaxFloat(Tuning::kExplosionSpeedMax, Tuning::kExplosionSpeedMax * 1.8f),
          engine::MinMaxFloat(Tuning::kExplosionLifetimeMax, Tuning::kExplosionLifetimeMax * 1.4f),
          engine::MinMaxFloat(Tuning::kExplosionSizeMin * 0.5f, Tuning::kExplosionSizeMin),
          engine::MinMaxColor(Color::white));
    // The burst itself starts white; the colours to choose from are passed to this component
    // instead.
    child->addComponent<ParticleStartColour>()->particleSprayColour = colours;
    auto* drag = child->addComponent<ParticleAccelerator>();
    // The tuning value is a change of speed for one physics step, and dividing by the step length
    // turns it into one for a second. With a step of 0.02 s, a value of -0.1 would become -5. The
    // step length is read once, when the template is built.
    drag->ParticleAcceleration = Tuning::kExplosionDragPerStep / engine::Time::fixedDeltaTime();
}

GameObject* explosionTemplate(const char* name, const Color& core, const Color& edge,
                              const std::vector<engine::Gradient>& lifetimeColours, bool swirl) {
    // Made as a template and not as a scene object, since only the copies taken from the pool are
    // meant to be seen.
    GameObject* object = GameObject::createTemplate(name);
    ParticleSystem* system =
        burst(object, Tuning::kExplosionParticles,
              engine::MinMaxFloat(Tuning::kExplosionSpeedMin, Tuning::kExplosionSpeedMax),
              engine::MinMaxFloat(Tuning::kExplosionLifetimeMin, Tuning::kExplosionLifetimeMax),
              engine::MinMaxFloat(Tuning::kExplosionSizeMin, Tuning::kExplosionSizeMax),
              engine::MinMaxColor(core, edge));
    // The lifetime gradient tints the start colour, so particles begin in their own colour, picked
    // between core and edge, and lean towards edge as they fade.
    system->colorOverLifetime().color = fadeOut(Color::white, edge);
    // An empty list means no random gradient component at all, so the gradient set just above
    // stays in force for every copy.
    if (!lifetimeColours.empty())
        object->addComponent<ParticleRandomLifeTimeGradient>()->myGradients = lifetimeColours;
    debris(object, {core, edge, Palette::kExplosionHot});
    if (swirl) {
        // Each hand-out turns the burst one way or the other, and its particles, held in
        // the object's space, swirl with it.
        auto* player = object->addComponent<ClipPlayer>();
        auto* swapper = object->addComponent<AnimationSwapper>();
        swapper->myAnimation = player;
        // Two clips that differ only in the sign of their end angle give the swapper one turn each
        // way. The clip name is taken from that sign.
        for (float turn : {Tuning::kSwirlDegrees, -Tuning::kSwirlDegrees}) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = turn > 0.0f ? "swirlLeft" : "swirlRight";
            clip->length = Tuning::kSwirlSeconds;
            // The curve starts at zero degrees and reaches the full turn exactly at the clip's
            // end, easing at both ends so the swirl neither jerks into motion nor stops dead.
            clip->rotationZ = engine::AnimationCurve::easeInOut(0.0f, 0.0f, clip->length, turn);
            swapper->AnimationsToPlay.push_back(clip);
        }
    }
    auto* pooled = object->addComponent<PoolableParticleSystem>();
    // The pool component is given the main burst's system, not the one of the debris child.
    pooled->theSystem = system;
    return object;
}

// A smaller relative of the explosion: the same burst with its own speeds and sizes, but no
// debris, no swirl and no second gradient.
GameObject* hitTemplate() {
    GameObject* object = GameObject::createTemplate("HitSpark");
    ParticleSystem* system =
        burst(object, Tuning::kHitParticles,
              engine::MinMaxFloat(Tuning::kHitSpeed * 0.5f, Tuning::kHitSpeed),
              engine::MinMaxFloat(Tuning::kHitLifetime * 0.6f, Tuning::kHitLifetime),
              engine::MinMaxFloat(Tuning::kHitSize * 0.6f, Tuning::kHitSize),
              engine::MinMaxColor(Palette::kHitSpark, Palette::kExplosionHot));
    // Overrides the 0.3 that burst sets, so the sparks start from nearly a single point.
    system->shape().radius = 0.1f;
    object->addComponent<ParticlePlayBackSpeed>()->playBackSpeed = Tuning::kHitPlaybackSpeed;
    object->addComponent<PoolableParticleSystem>()->theSystem = system;
    return object;
}

void buildStarfield(engine::Scene& scene) {
    GameObject* object = scene.createObject("Starfield");
    // The emitter sits on the tube's axis at a fixed depth, and its disc of kStarfieldRadius sets
    // how widely the stars are spread around that axis.
    object->transform()->setPosition(Vector3(0.0f, 0.0f, Tuning::kStarfieldZ));
    // The emitter's cone opens along its +z: turned round, the stars fly at the camera.
    object->transform()->setRotation(engine::Quaternion::euler(0.0f, 180.0f, 0.0f));
    auto* system = object->addComponent<ParticleSystem>();
    auto& main = system->main();
    main.duration = 5.0f;
    main.loop = true;
    main.startLifetime = engine::MinMaxFloat(Tuning::kStarLifetime);
    // A spread of 20 percent either way keeps the stars from moving as one sheet; a base speed of
    // 10 would give 8 to 12.
    main.startSpeed = engine::MinMaxFloat(Tuning::kStarSpeed * 0.8f, Tuning::kStarSpeed * 1.2f);
    main.startSize = engine::MinMaxFloat(Tuning::kStarSizeMin, Tuning::kStarSizeMax);
    main.startColor = engine::MinMaxColor(Palette::kStarFar, Palette::kStar);
    // Rate times lifetime is the number alive once births and deaths balance, and the factor
    // leaves half as much again in reserve. At 100 a second and 4 s of life, 400 are alive and the
    // limit is 600. Too low a limit would make the emission stall.
    main.maxParticles = static_cast<int>(Tuning::kStarRate * Tuning::kStarLifetime * 1.5f);
    main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    system->emission().rateOverTime = Tuning::kStarRate;
    system->shape().shapeType = engine::ParticleSystemShapeType::Cone;
    // One degree is almost no spread, so the stars fly in near-parallel lines.
    system->shape().angle = 1.0f;
    system->shape().radius = Tuning::kStarfieldRadius;
    // Stars fade in where they are born, so none pops up out of nothing.
    engine::Gradient fadeIn;
    // The alpha climbs from zero to full over the first 15 percent of the life and then holds, so
    // there is no fade at the far end of it. The colour keys are both white and leave the start
    // colour alone.
    fadeIn.setKeys({engine::GradientColorKey(Color::white, 0.0f),
                    engine::GradientColorKey(Color::white, 1.0f)},
                   {engine::GradientAlphaKey(0.0f, 0.0f), engine::GradientAlphaKey(1.0f, 0.15f),
                    engine::GradientAlphaKey(1.0f, 1.0f)});
    system->colorOverLifetime().enabled = true;
    system->colorOverLifetime().color = fadeIn;
    object->addComponent<engine::ParticleSystemRenderer>();
    // The follow-on component holds a speed each for menu, game and pause, plus the time to pass
    // between them. It needs the system's reference to apply them.
    auto* field = object->addComponent<Starfield>();
    field->particles = system;
    field->menuSpeed = Tuning::kStarMenuSpeed;
    field->gameSpeed = Tuning::kStarGameSpeed;
    field->pauseSpeed = Tuning::kStarPauseSpeed;
    field->transitionTime = Tuning::kStarTransitionTime;
}

// Two comets circling level above the far end of the tube, their trails flickering between
// colours. A level circle keeps the orbit's turns about the vertical, so it stays flat.
void buildComets(engine::Scene& scene) {
    // An empty object that only marks the middle of the circle; both comets use its transform as
    // their orbit target.
    GameObject* centre = scene.createObject("CometCentre");
    centre->transform()->setPosition(Vector3(0.0f, Tuning::kCometHeight, Tuning::kCometZ));
    const Color colours[] = {Palette::kExplosionMagenta, Palette::kExplosionCyan, Palette::kStar};
    for (int i = 0; i < 2; ++i) {
        // The sign puts the comets on opposite sides of the centre, and below it also flips their
        // heading, so both go round in the same sense.
        const float side = i == 0 ? 1.0f : -1.0f;
        GameObject* comet = scene.createObject(i == 0 ? "Comet1" : "Comet2");
        comet->transform()->setPosition(
            Vector3(side * Tuning::kCometRadius, Tuning::kCometHeight, Tuning::kCometZ));
        // Heading along the circle, so that it settles into its orbit at once.
        comet->transform()->setRotation(
            engine::Quaternion::lookRotation(Vector3(0.0f, 0.0f, side)));
        auto* orbit = comet->addComponent<ParticleOrbit>();
        orbit->orbitTarget = centre->transform();
        // This field receives the comet's travelling speed, and the orbit's radius enters only
        // through orbitSpeed below.
        orbit->orbitSize = Tuning::kCometSpeed;
        // A chaser that turns this share of its error each second circles at about
        // speed / (share * pi / 2).
        orbit->orbitSpeed = Tuning::kCometSpeed / (Tuning::kCometRadius * 1.5707964f);
        auto* trail = comet->addComponent<ParticleSystem>();
        auto& main = trail->main();
        main.startLifetime = engine::MinMaxFloat(1.2f);
        main.startSpeed = engine::MinMaxFloat(0.0f, 0.6f);
        main.startSize = engine::MinMaxFloat(0.6f, 1.4f);
        // At 90 particles a second living 1.2 s, about 108 are alive at once, so this limit does
        // not cut the trail short.
        main.maxParticles = 200;
        // World space is what makes a trail: particles stay where they were born while the comet
        // flies on. In local space they would travel along with it.
        main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
        trail->emission().rateOverTime = 90.0f;
        trail->shape().shapeType = engine::ParticleSystemShapeType::Sphere;
        trail->shape().radius = 0.3f;
        trail->colorOverLifetime().enabled = true;
        trail->colorOverLifetime().color = fadeOut(Color::white, Color::white);
        comet->addComponent<engine::ParticleSystemRenderer>();
        comet->addComponent<ParticleRandStartColour>()->particleColours.assign(std::begin(colours),
                                                                               std::end(colours));
    }
}

// A flat ring in the object's xy plane, seen from both sides.
std::shared_ptr<engine::Mesh> ringMesh(float inner, float outer, const Color& colour) {
    // Each of the 48 sides spans 7.5 degrees, which gives 96 vertices and 576 triangle indices in
    // all.
    constexpr int kSides = 48;
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;
    // Vertices go in pairs, so side i has its inner point at index 2i and its outer point at 2i +
    // 1. The triangle loop below relies on that layout.
    for (int i = 0; i < kSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSides;
        vertices.emplace_back(std::cos(a) * inner, std::sin(a) * inner, 0.0f);
        vertices.emplace_back(std::cos(a) * outer, std::sin(a) * outer, 0.0f);
    }
    for (int i = 0; i < kSides; ++i) {
        const auto a = static_cast<std::uint32_t>(2 * i);
        // The modulo closes the ring: for the last side, i = 47, a is 94 and b wraps round to 0.
        const auto b = static_cast<std::uint32_t>(2 * ((i + 1) % kSides));
        // Four triangles a side: the first two fill the quad, the last two are the same ones wound
        // the other way, so back-face culling hides the ring from neither side.
        for (std::uint32_t k : {a, a + 1, b + 1, a, b + 1, b, a, b + 1, a + 1, a, b, b + 1})
            triangles.push_back(k);
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices(vertices);
    mesh->setColors(std::vector<Color>(vertices.size(), colour));
    mesh->setTriangles(triangles);
    return mesh;
}

// The warp at a level change: a flip-book of rings widening at the far end of the tube,
// started when a level transition begins.
void buildWarpRings(engine::Scene& scene) {
    GameObject* object = scene.createObject("WarpRings");
    object->transform()->setPosition(Vector3(0.0f, 0.0f, Tuning::kWarpRingZ));
    auto* flip = object->addComponent<ModelSwapAnimation>();
    flip->fps = Tuning::kWarpRingFps;
    flip->loops = false;
    // All rings share one material, because their colour and fading are stored in the mesh's
    // vertices.
    auto material = engine::Material::create("Unlit/Transparent");
    // Without looping the last frame is hidden in the step that shows it: an empty frame
    // ends the book.
    const int frames = static_cast<int>(std::size(Tuning::kWarpRingRadii));
    // The bound is inclusive on purpose: the extra pass makes the empty frame that ends the book,
    // and the check on i inside keeps it from reading past the radii.
    for (int i = 0; i <= frames; ++i) {
        GameObject* frame = GameObject::create("Ring" + std::to_string(i), object->transform());
        if (i < frames) {
            const float r = Tuning::kWarpRingRadii[i];
            Color c = Palette::kWarpRing;
            // Each later ring is fainter, but the divisor of frames + 1 keeps the last one
            // visible. With five radii the factors run 1, 5/6, 4/6, 3/6 and 2/6.
            c.a *= 1.0f - static_cast<float>(i) / static_cast<float>(frames + 1);
            auto* renderer = frame->addComponent<engine::MeshRenderer>();
            // The band is a tenth of its radius wide, so wider rings also get thicker.
            renderer->setMesh(ringMesh(r * 0.9f, r, c));
            renderer->setSharedMaterial(material);
        }
        flip->modelsToSwap.emplace_back(frame);
    }
    // The component woke before it had frames: hide them now, as its waking would have.
    flip->prepModels();
    // The callback holds a weak reference and tests it at each call, so a message that arrives
    // after the component has gone does nothing.
    engine::Ref<ModelSwapAnimation> ref = flip;
    NotificationServer::instance().addObserver(object, "nextLevel", [ref] {
        if (ModelSwapAnimation* book = ref.get()) {
            // Going back to the first frame before starting makes a level change in the middle of
            // the flip begin the book afresh.
            book->frameIndex = 0;
            book->startAnimation();
        }
    });
}

// A glint in the sky beside the tube, pinned to a point of the game camera's view, that
// sparkles at random moments while a round is played.
void buildGlint(engine::Scene& scene, engine::Camera* camera) {
    GameObject* object = scene.createObject("SkyGlint");
    // The shared burst gives a sparkle that does not loop and does not play on waking; the random
    // delay component decides when it goes off.
    ParticleSystem* system = burst(object, Tuning::kGlintParticles, engine::MinMaxFloat(0.5f, 2.5f),
                                   engine::MinMaxFloat(0.4f, 0.9f), engine::MinMaxFloat(0.3f, 0.9f),
                                   engine::MinMaxColor(Palette::kStar, Palette::kExplosionCyan));
    system->shape().radius = 0.5f;
    auto* follower = object->addComponent<FrustrumFollowerAtADistance>();
    // The camera is needed for the pinning, which is why buildEffects skips the glint when it has
    // none.
    follower->theCamera = camera;
    follower->viewportPosition = engine::Vector2(Tuning::kGlintViewportX, Tuning::kGlintViewportY);
    follower->distance = Tuning::kGlintDistance;
    auto* delay = object->addComponent<ParticleRandomDelay>();
    delay->minTimeBetweenEmit = Tuning::kGlintDelayMin;
    delay->maxTimeBetweenEmit = Tuning::kGlintDelayMax;
    delay->particleToPlay = system;
    NotificationServer& bus = NotificationServer::instance();
    engine::Ref<ParticleRandomDelay> ref = delay;
    engine::Ref<FrustrumFollowerAtADistance> pin = follower;
    // A new round and a continued one are treated alike: the random sparkles start, and the
    // glint's position is updated at once from the camera's view.
    for (const char* on : {"startGame", "continueGame"}) {
        bus.addObserver(object, on, [ref, pin] {
            if (ParticleRandomDelay* d = ref.get()) d->actitvateSecondaryTerrainFeatures();
            if (FrustrumFollowerAtADistance* f = pin.get()) f->updateFrustrumPosition();
        });
    }
    // Both ways out of play stop the sparkles. After "playerDied" it takes a "continueGame" or
    // "startGame" to bring them back.
    for (const char* off : {"endGame", "playerDied"}) {
        bus.addObserver(object, off, [ref] {
            if (ParticleRandomDelay* d = ref.get()) d->deactitvateSecondaryTerrainFeatures();
        });
    }
}

// Sparks that stream back from the ship while the player holds the screen; each release
// draws their next colour.
void buildShipSpray(engine::Scene& scene) {
    // Only root objects are searched, by name; if several are called "Player", the last one found
    // is used.
    GameObject* ship = nullptr;
    for (GameObject* root : scene.rootGameObjects())
        if (root->name() == "Player") ship = root;
    // Without a ship there is nothing to attach to, so the spray is left out and no observers are
    // registered.
    if (ship == nullptr) return;
    GameObject* object = GameObject::create("ShipSpray", ship->transform());
    object->transform()->setLocalPosition(Vector3(0.0f, 0.0f, -0.3f));
    // The cone opens along the object's +z: turned round, towards the camera.
    object->transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 180.0f, 0.0f));
    auto* system = object->addComponent<ParticleSystem>();
    auto& main = system->main();
    // The spray stays silent until the first "touchDown" reaches it.
    main.playOnAwake = false;
    main.startLifetime = engine::MinMaxFloat(0.2f, 0.4f);
    main.startSpeed = engine::MinMaxFloat(4.0f, 9.0f);
    main.startSize = engine::MinMaxFloat(0.12f, 0.3f);
    main.maxParticles = 100;
    // Sparks already in the air keep their own path in world space when the ship moves aside, so
    // they are left behind as a stream.
    main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    system->emission().rateOverTime = Tuning::kSprayRate;
    system->shape().angle = 15.0f;
    system->shape().radius = 0.1f;
    system->colorOverLifetime().enabled = true;
    system->colorOverLifetime().color = fadeOut(Color::white, Color::white);
    object->addComponent<engine::ParticleSystemRenderer>();
    auto* spray = object->addComponent<ParticleSprayCan>();
    spray->particleSprayColour = {Palette::kExplosionHot, Palette::kExplosionCyan,
                                  Palette::kExplosionMagenta};
    spray->sprayParticle = system;
    NotificationServer& bus = NotificationServer::instance();
    engine::Ref<ParticleSprayCan> ref = spray;
    bus.addObserver(object, "touchDown", [ref] {
        if (ParticleSprayCan* s = ref.get()) s->shipMountDidTouchDown();
    });
    // Death and the end of a round count as a release too, so the spray stops even when no
    // "touchUp" arrives because the finger is still down.
    for (const char* off : {"touchUp", "playerDied", "endGame"}) {
        bus.addObserver(object, off, [ref] {
            if (ParticleSprayCan* s = ref.get()) s->shipMountDidTouchUp();
        });
    }
}

// At a level change a burst at the far end of the tube plays forward, then runs back into
// its centre (a rewind), as the new tube arrives.
void buildImplosion(engine::Scene& scene) {
    GameObject* object = scene.createObject("LevelImplosion");
    object->transform()->setPosition(Vector3(0.0f, 0.0f, Tuning::kWarpRingZ));
    auto* system = object->addComponent<ParticleSystem>();
    auto& main = system->main();
    main.playOnAwake = false;
    main.loop = false;
    main.duration = Tuning::kImplosionRewind;
    // Particles live twice as long as the rewind time, so they outlast the forward part and are
    // still alive to be drawn back. With a rewind time of 1 s they live 2 s.
    main.startLifetime = engine::MinMaxFloat(Tuning::kImplosionRewind * 2.0f);
    main.startSpeed = engine::MinMaxFloat(6.0f, 16.0f);
    main.startSize = engine::MinMaxFloat(0.5f, 1.2f);
    main.startColor = engine::MinMaxColor(Palette::kWarpRing, Palette::kExplosionCyan);
    main.maxParticles = 200;
    system->emission().rateOverTime = 0.0f;
    // The burst of 120 stays below the limit of 200 set above, so none of it is cut off.
    system->emission().bursts = {engine::ParticleBurst{0.0f, 120, 1, 0.01f}};
    system->shape().shapeType = engine::ParticleSystemShapeType::Sphere;
    system->shape().radius = 0.5f;
    object->addComponent<engine::ParticleSystemRenderer>();
    auto* rewind = object->addComponent<ParticleRewind>();
    rewind->rewindTime = Tuning::kImplosionRewind;
    rewind->myParticleSystem = system;
    engine::Ref<ParticleSystem> ref = system;
    NotificationServer::instance().addObserver(object, "nextLevel", [ref] {
        // Unlike the warp rings, a burst that is still running is left to finish: a second level
        // change in that time does not restart it.
        if (ParticleSystem* s = ref.get(); s != nullptr && s->isStopped()) s->play();
    });
}

}  // namespace

// The list is built at the first call and then kept for the life of the program, so the returned
// reference stays valid. buildEffects turns each entry into a sound event.
const std::vector<SoundFile>& soundFiles() {
    static const std::vector<SoundFile> files = {
        {"playerfire", "corvantide_playerfire.wav"},
        {"playerexplode", "corvantide_playerexplode.wav"},
        {"changelanes", "corvantide_changelanes.wav"},
        {"enemyappear", "corvantide_enemyappear.wav"},
        {"enemyhit", "corvantide_enemyhit.wav"},
        {"enemyexplode", "corvantide_enemyexplode.wav"},
        {"enemyfire", "corvantide_enemyfire.wav"},
        {"spikewarning", "corvantide_spikewarning.wav"},
        {"spikeactivate", "corvantide_spikeactivate.wav"},
        {"spikeactivehit", "corvantide_spikeactivehit.wav"},
        {"spikedeath", "corvantide_spikedeath.wav"},
        {"spikepushback", "corvantide_spikepushback.wav"},
        {"spikevanish", "corvantide_spikevanish.wav"},
        {Tuning::kCoinSoundKey, "corvantide_coinpickup.wav"},
        {"shapechange", "corvantide_shapechange.wav"},
        {"nextlevel", "corvantide_nextlevel.wav"},
        {"gameover", "corvantide_gameover.wav"},
    };
    return files;
}

// The order matters at one point: the ship must stand in the scene before this call, as both the
// spray and the hand-over of explosions search the scene's roots for it. A null camera costs only
// the glint.
void buildEffects(engine::Scene& scene, engine::Camera* camera) {
    buildStarfield(scene);
    buildComets(scene);
    buildWarpRings(scene);
    buildImplosion(scene);
    if (camera != nullptr) buildGlint(scene, camera);
    buildShipSpray(scene);

    GameObject* effects = scene.createObject("Effects");
    auto* templates = effects->addComponent<EffectTemplates>();
    // Two looks to choose from: a plain one in fire colours, and a swirling one with two lifetime
    // gradients that run the same pair of colours in opposite directions.
    templates->deathExplosions = {
        explosionTemplate("ExplosionFire", Palette::kExplosionHot, Palette::kExplosionFire, {},
                          false),
        explosionTemplate("ExplosionNeon", Palette::kExplosionMagenta, Palette::kExplosionCyan,
                          {fadeOut(Palette::kExplosionMagenta, Palette::kExplosionCyan),
                           fadeOut(Palette::kExplosionCyan, Palette::kExplosionMagenta)},
                          true),
    };
    templates->hitEffects = {hitTemplate()};
    // The ship, when the scene already has it and it has no explosions of its own.
    for (GameObject* root : scene.rootGameObjects()) {
        // Here the ship is known by its component, not by its name as in buildShipSpray.
        // Explosions it already has are kept.
        if (auto* ship = root->getComponent<PlayerUnit>();
            ship != nullptr && ship->deathExplosionTemplates.empty())
            ship->deathExplosionTemplates = templates->deathExplosions;
    }

    GameObject* sounds = GameObject::create("GameSounds", effects->transform());
    auto* library = sounds->addComponent<SoundLibrary>();
    for (const SoundFile& f : soundFiles())
        library->soundEvents.push_back(GameSoundLibrary::soundEvent(f.key, f.file));
    // Shots and lane changes come often: each a little different (tuning values).
    for (SoundEvent& e : library->soundEvents) {
        // The curve maps 0 to 1 onto a pitch of 0.94 to 1.06, so a sound varies by at most 6
        // percent either way.
        if (e.eventKey == "playerfire" || e.eventKey == "changelanes" || e.eventKey == "enemyhit")
            e.pitch = engine::AnimationCurve::linear(0.0f, 0.94f, 1.0f, 1.06f);
    }
    // Added last, once the library holds all its events, and pointed at the finished library.
    sounds->addComponent<GameSoundLibrary>()->library = library;
}

namespace {

// Looks at root objects only, which is enough because buildEffects puts the component on a root it
// creates itself. The first one found wins.
EffectTemplates* templatesIn(engine::Scene& scene) {
    for (GameObject* root : scene.rootGameObjects()) {
        if (auto* t = root->getComponent<EffectTemplates>()) return t;
    }
    return nullptr;
}

}  // namespace

// Returns a copy of the list, so changing it does not affect the component, though the references
// in it still lead to the same templates.
std::vector<engine::Ref<engine::GameObject>> deathExplosionTemplates(engine::Scene& scene) {
    EffectTemplates* t = templatesIn(scene);
    return t != nullptr ? t->deathExplosions : std::vector<engine::Ref<engine::GameObject>>{};
}

std::vector<engine::Ref<engine::GameObject>> hitEffectTemplates(engine::Scene& scene) {
    EffectTemplates* t = templatesIn(scene);
    return t != nullptr ? t->hitEffects : std::vector<engine::Ref<engine::GameObject>>{};
}

}  // namespace Effects

}  // namespace Corvantide
