/*
 * Builds the game's scene in code and describes the game to the shell. The helpers at the top make
 * templates and parts, buildScene places them, fills in their settings from Tuning and Palette and
 * links them by pointer, and module() hands buildScene over as the scene's builder. The order in
 * buildScene follows those links: the panels are finished once the control exists, the effects and
 * enemies come after the camera rig and the tunnel controller, and the booter refers to objects
 * made earlier.
 */
#include "engine/core/scene.h"

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/math/gradient.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/debug_overlay.h"
#include "games/corvantide/effects.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/enemy_scene.h"
#include "games/corvantide/panels_scene.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/ship_scene.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"
#include "games/corvantide/tunnel_entity.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector3;

namespace Corvantide {

namespace {

// A lane's surface in its own frame: x across the lane, z from the near to the far end.
std::shared_ptr<engine::Mesh> laneMesh(float halfWidth, float inset) {
    // The quad is one unit long in z, and inset is its height along y. Both triangles run the same
    // way round, so the cross product of their edges points to +y; reversing the order of one
    // would turn its face to the other side.
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices({{halfWidth, inset, 0.0f},
                       {-halfWidth, inset, 0.0f},
                       {-halfWidth, inset, 1.0f},
                       {halfWidth, inset, 1.0f}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

std::shared_ptr<engine::Material> colourMaterial(const char* shader, const Color& colour) {
    // Each call makes a material of its own, so recolouring one leaves the other users of the same
    // shader unchanged.
    auto material = engine::Material::create(shader);
    material->setColor(colour);
    return material;
}

GameObject* laneTemplate(bool visible) {
    GameObject* lane = GameObject::createTemplate(visible ? "Segment" : "InvisibleSegment");
    auto* segment = lane->addComponent<TunnelSegment>();
    auto* main = lane->addComponent<engine::MeshRenderer>();
    main->setMesh(laneMesh(Tuning::kLaneFill * 0.5f, 0.0f));
    main->setSharedMaterial(colourMaterial("Unlit/Color", Color::white));
    // Just the surface is switched off. The highlight below keeps its own enabled renderer, so an
    // invisible lane can still show a glow.
    main->setEnabled(visible);
    segment->mainRenderer = main;
    GameObject* highlight = GameObject::create("Highlight", lane->transform());
    auto* glow = highlight->addComponent<engine::MeshRenderer>();
    // Narrower than the surface, with a half width of 0.35 against 0.5 of kLaneFill, which makes
    // it 70 percent as wide. The 0.02 lift along y keeps the two quads out of one plane, where
    // they would flicker against each other.
    glow->setMesh(laneMesh(Tuning::kLaneFill * 0.35f, 0.02f));
    // The normal highlight has alpha 0, so a new lane starts without a visible glow.
    glow->setSharedMaterial(colourMaterial("Unlit/Transparent", Palette::kHighlightNormal));
    segment->highlightRenderer = glow;
    // Each state has its own material, and the one for Normal is separate from the one the
    // renderer starts with.
    segment->states = {
        {SegmentState::Normal, colourMaterial("Unlit/Transparent", Palette::kHighlightNormal)},
        {SegmentState::Player, colourMaterial("Unlit/Transparent", Palette::kHighlightPlayer)},
        {SegmentState::Zap, colourMaterial("Unlit/Transparent", Palette::kHighlightZap)},
    };
    return lane;
}

GameObject* tubeTemplate() {
    GameObject* tube = GameObject::createTemplate("Tunnel");
    auto* tunnel = tube->addComponent<Tunnel>();
    tunnel->normalRadius = Tuning::kNormalRadius;
    tunnel->divisionsRange = Tovin::IntRange(Tuning::kLanesMin, Tuning::kLanesMax);
    tunnel->lengthRange = Tovin::FloatRange(Tuning::kTubeLengthMin, Tuning::kTubeLengthMax);
    tunnel->rotateSpeedRange = Tovin::FloatRange(Tuning::kRotateSpeedMin, Tuning::kRotateSpeedMax);
    // Both kinds of lane are made once here and belong to the tube template, so changing
    // laneTemplate changes both.
    tunnel->segmentTemplate = laneTemplate(true);
    tunnel->invisibleSegmentTemplate = laneTemplate(false);
    GameObject* lanes = GameObject::create("Segments", tube->transform());
    tunnel->segmentParent = lanes->transform();
    return tube;
}

Backdrop* backdrop(Scene& scene, const char* name, float z) {
    GameObject* object = scene.createObject(name);
    object->transform()->setPosition(Vector3(0.0f, 0.0f, z));
    object->transform()->setLocalScale(Vector3(Tuning::kBackdropSize, Tuning::kBackdropSize, 1.0f));
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setSharedMaterial(colourMaterial("Unlit/Transparent", Color::white));
    auto* b = object->addComponent<Backdrop>();
    b->meshRenderer = renderer;
    return b;
}

// With easeIn the curve rises from 0 to 1, otherwise it falls from 1 to 0. A quarter of the way
// through, the rising curve stands near 0.16 and the falling one near 0.84. The arrival takes the
// falling curve and so ends at 0; the departure takes the rising one and so starts there.
TunnelAnimation animation(float amplitude, bool easeIn) {
    TunnelAnimation a;
    a.amplitude = amplitude;
    a.motion = easeIn ? engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f)
                      : engine::AnimationCurve::easeInOut(0.0f, 1.0f, 1.0f, 0.0f);
    return a;
}

}  // namespace

void buildScene(Scene& scene) {
    // The panels' root is kept because the HUD contents are built into it here and the booter's
    // chain needs it at the end.
    GameObject* ui = buildPanels(scene);
    buildHudContents(ui);

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();
    scene.createObject("AnimationHelper")->addComponent<AnimationHelper>();
    scene.createObject("DebugOverlay")->addComponent<DebugOverlay>();

    GameObject* controlObject = scene.createObject("CorvantideControl");
    auto* control = controlObject->addComponent<CorvantideControl>();
    control->minPointsForContinue = Tuning::kMinPointsForContinue;
    control->minCoinsForDoubleCoins = Tuning::kMinCoinsForDoubleCoins;
    control->initialEnemyHPPerLevel = Tuning::kInitialEnemyHPPerLevel;
    control->additionalEnemyHPPerLevel = Tuning::kAdditionalEnemyHPPerLevel;
    control->levelTransitionWarningPercentage = Tuning::kLevelTransitionWarningPercentage;
    control->popCurve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    control->projectileParent = scene.createObject("Projectiles")->transform();
    control->explosionParent = scene.createObject("Explosions")->transform();
    GameObject::create("ChallengeManager", controlObject->transform())
        ->addComponent<ChallengeManager>();
    // The second half of the panel work takes the control, so it has to wait until the control
    // exists; its settings are filled in by then.
    finishPanels(scene, *control);

    // PlayerUnit looks up the tunnels, the HUD and the camera rig while it runs, so it does not
    // need the rig or the tunnel controller to exist yet.
    buildShip(scene);

    GameObject* tunnelsObject = scene.createObject("TunnelController");
    auto* tunnels = tunnelsObject->addComponent<TunnelController>();
    tunnels->colorRotateSpeed = Tuning::kColorRotateSpeed;
    tunnels->shapePeriod = Tuning::kShapePeriod;
    tunnels->shapeTransitionDuration = Tuning::kShapeTransitionDuration;
    tunnels->levelTransitionDuration = Tuning::kLevelTransitionDuration;
    // The controller's radius comes from kPolygonSide, while kNormalRadius goes to the tube
    // template; the two are tuned separately.
    tunnels->tunnelRadius = Tuning::kPolygonSide;
    tunnels->spikeInterval =
        Tovin::FloatRange(Tuning::kSpikeIntervalMin, Tuning::kSpikeIntervalMax);
    tunnels->multiplySpikeRatePerLevel = Tuning::kSpikeRatePerLevel;
    tunnels->tunnelTemplate = tubeTemplate();
    tunnels->tunnelParent = scene.createObject("Tunnels")->transform();
    tunnels->colors = Palette::colorSets();
    tunnels->backdrop1 = backdrop(scene, "Backdrop1", Tuning::kBackdropDistance);
    // One unit nearer along z than the first backdrop, so that the two transparent planes do not
    // coincide.
    tunnels->backdrop2 = backdrop(scene, "Backdrop2", Tuning::kBackdropDistance - 1.0f);
    tunnels->tunnelArrive = animation(Tuning::kArriveAmplitude, false);
    tunnels->tunnelDepart = animation(Tuning::kDepartAmplitude, true);
    // The stars' surge rises and falls back, so that they end at the speed they had.
    tunnels->starfieldZoom.amplitude = Tuning::kStarfieldZoom;
    // The slopes are flat at all three keys, so the curve starts, peaks and ends without a kink.
    // It reaches half height at 0.225 on the way up and at 0.725 on the way down, which makes the
    // fall slower than the rise.
    tunnels->starfieldZoom.motion = engine::AnimationCurve(
        {engine::Keyframe(0.0f, 0.0f, 0.0f, 0.0f), engine::Keyframe(0.45f, 1.0f, 0.0f, 0.0f),
         engine::Keyframe(1.0f, 0.0f, 0.0f, 0.0f)});

    GameObject* rig = scene.createObject("CameraRig");
    rig->transform()->setPosition(Vector3(0.0f, 0.0f, Tuning::kCameraHomeZ));
    // The camera is a child at the rig's origin, so whatever moves or turns the rig carries the
    // camera with it.
    GameObject* cameraObject = GameObject::create("TunnelCam", rig->transform());
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setBackgroundColor(Palette::kCameraClear);
    camera->setNearClipPlane(Tuning::kNormalNearClip);
    // Far enough that the backdrop's far edge stays in view while the camera tilts: a
    // tilted view sees the upper part of the backdrop plane at a greater depth (tuning).
    camera->setFarClipPlane(Tuning::kBackdropDistance + 1000.0f);
    auto* rigCamera = rig->addComponent<TunnelCamera>();
    // PlayerUnit reads this link to face the ship along the camera's forward direction; without it
    // the ship falls back to the world's forward axis.
    rigCamera->tunnelCam = camera;
    rigCamera->tiltFactor = Tuning::kTiltFactor;
    rigCamera->damping = Tuning::kCameraDamping;
    rigCamera->minAspectHFOV = Tuning::kMinAspectHFOV;
    rigCamera->maxAspectHFOV = Tuning::kMaxAspectHFOV;
    rigCamera->transitionNearClipDistance = Tuning::kTransitionNearClip;

    Effects::buildEffects(scene, camera);
    buildEnemies(scene, *tunnels, *rig->transform());

    // What the shell reads of this game: its leaderboard on the game services and the
    // picture its share buttons render from the tunnel camera.
    auto* storage = scene.createObject("GameStorage")->addComponent<GameSpecificStorage>();
    storage->googlePlayLeaderboardID = std::string(kLeaderboardID);
    storage->shareImage = std::string(kSharePicture);

    // The booter comes last because it holds pointers to the analytics object, the panels' root
    // and the control object.
    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {analytics, ui};
    booter->gameSpecificConfig = std::string(kScene);
    booter->gameStartObject = controlObject;
}

GameModule module() {
    GameModule game;
    game.name = "Corvantide";
    // This stores the function without calling it, so registering the game creates no objects. The
    // scene, its picker entry and the booter's configuration all use kScene, which keeps their
    // names in step.
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.configurationAsset = "games/corvantide/configuration.txt";
    game.localizationFolder = "games/corvantide/localization";
    return game;
}

}  // namespace Corvantide
