/*
 * Builds the whole game scene in code and describes the game as a GameModule. buildScene makes the
 * canvas with its three panels, then the helper and sound objects, the figure, floor, round
 * loaders, cameras and managers, and last the booter, which receives the canvas and the manager
 * object. Components are wired by pointers that the builders pass along; World carries the figure
 * and its hammer from buildFigure to buildRound. Other links are plain strings, such as panel
 * names, button operations and sound keys, which must match the text used elsewhere. Gameplay
 * numbers come largely from Tuning, while the panel layout is written in place.
 */
#include "engine/core/scene.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/camera_rig/camera_brain.h"
#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/simple_animation_members.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/presentation/sound/sound_event.h"
#include "framework/presentation/sound/sound_library.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/mallowcrag/cameras.h"
#include "games/mallowcrag/gameplay_manager.h"
#include "games/mallowcrag/mallowcrag.h"
#include "games/mallowcrag/player.h"
#include "games/mallowcrag/score.h"
#include "games/mallowcrag/tuning.h"
#include "games/mallowcrag/zombie.h"
#include "games/shared/game_sound_library.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Matrix4x4;
using engine::PrimitiveMesh;
using engine::Quaternion;
using engine::Ref;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;
using SceneBuilding::box;
using SceneBuilding::child;

namespace Mallowcrag {

namespace {

// ---- Materials and meshes ------------------------------------------------------------------

std::shared_ptr<engine::Material> lit(const Color& colour) {
    // Each call creates its own material, so recolouring one object later leaves the others alone.
    // The light direction and ambient colour are the same for all of them, which keeps the shading
    // consistent across the scene.
    auto material = engine::Material::create("Lit/Diffuse");
    material->setColor(colour);
    const Vector3 light = Tuning::kLightDirection;
    material->setVector("_LightDirection", engine::Vector4(light.x, light.y, light.z, 0.0f));
    material->setColor("_AmbientColor", Tuning::kAmbient);
    return material;
}

using Part = PrimitiveMesh::Part;

// Turns the part about its own origin, then moves it to `at`, without scaling. The sub-mesh number
// decides which entry of the renderer's material list colours the part.
Part placed(std::shared_ptr<engine::Mesh> mesh, Vector3 at, Vector3 degrees = {}, int subMesh = 0) {
    return Part{
        std::move(mesh),
        Matrix4x4::TRS(at, Quaternion::euler(degrees.x, degrees.y, degrees.z), Vector3(1, 1, 1)),
        subMesh};
}

// A zombie's frame: skin (sub-mesh 0), shirt (1 or 2 by look), trousers (3). The arms reach
// forward (+z, towards the figure); `swing` lifts them and moves the legs apart.
std::shared_ptr<engine::Mesh> zombieFrame(int shirt, float swing) {
    // The heights stack from the ground up: legs 0.5 high centred at 0.25 cover 0 to 0.5, the
    // torso centred at 0.75 covers 0.5 to 1.0, and the head starts just above it. A new leg length
    // means moving the other parts as well.
    const auto leg = PrimitiveMesh::box(Vector3(0.16f, 0.5f, 0.18f));
    const auto torso = PrimitiveMesh::box(Vector3(0.46f, 0.5f, 0.26f));
    const auto arm = PrimitiveMesh::box(Vector3(0.12f, 0.12f, 0.5f));
    const auto head = PrimitiveMesh::box(Vector3(0.3f, 0.3f, 0.3f));
    // A swing of 0 gives the neutral frame. A swing of 1 turns the legs to +30 and -30 degrees and
    // the arms to -12 and +12, and rolls the head by 6, so alternating the two frames reads as a
    // shuffle.
    return PrimitiveMesh::combine({
        placed(leg, {-0.12f, 0.25f, 0.0f}, {swing * 30.0f, 0, 0}, 3),
        placed(leg, {0.12f, 0.25f, 0.0f}, {-swing * 30.0f, 0, 0}, 3),
        placed(torso, {0.0f, 0.75f, 0.0f}, {8.0f, 0, 0}, shirt),
        placed(arm, {-0.29f, 0.9f, 0.22f}, {-swing * 12.0f, 0, 0}, 0),
        placed(arm, {0.29f, 0.9f, 0.22f}, {swing * 12.0f, 0, 0}, 0),
        placed(head, {0.0f, 1.17f, 0.05f}, {10.0f, 0, 6.0f * swing}, 0),
    });
}

// The figure: a round body and head with a belt; death frames lie tilted.
std::shared_ptr<engine::Mesh> figureMesh(float tilt, float squash) {
    const auto body = PrimitiveMesh::cylinder(0.3f, 0.8f * squash, 20);
    const auto head = PrimitiveMesh::sphere(0.24f, 16, 10);
    // The lean is multiplied in after each part's own offset, so body and head tip over together
    // about the point on the ground instead of each turning in place. A tilt of 70 also rolls the
    // figure by 28 degrees.
    const Matrix4x4 lean = Matrix4x4::rotate(Quaternion::euler(tilt, 0, tilt * 0.4f));
    return PrimitiveMesh::combine({
        {body, lean * Matrix4x4::translate(Vector3(0.0f, 0.4f * squash, 0.0f)), 0},
        {head, lean * Matrix4x4::translate(Vector3(0.0f, 0.8f * squash + 0.22f, 0.0f)), 0},
    });
}

// The order of the materials matters: entry n colours sub-mesh n. The renderer is returned for
// callers that swap its mesh or colour during play.
engine::MeshRenderer* meshObject(GameObject* object, std::shared_ptr<engine::Mesh> mesh,
                                 std::vector<std::shared_ptr<engine::Material>> materials) {
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMesh(std::move(mesh));
    renderer->setSharedMaterials(std::move(materials));
    return renderer;
}

// ---- The world -----------------------------------------------------------------------------

struct World {
    // Borrowed pointers to components on the scene's Player object; World owns neither of them.
    PlayerController* player = nullptr;
    PlayerHammerControl* hammer = nullptr;
};

World buildFigure(Scene& scene) {
    GameObject* figure = scene.createObject("Player");
    auto* player = figure->addComponent<PlayerController>();
    auto* hammer = figure->addComponent<PlayerHammerControl>();
    player->minRotationSpeed = Tuning::kMinRotationSpeed;
    player->maxRotationSpeed = Tuning::kMaxRotationSpeed;
    // Slow while the head stays near the figure, fast only far out (tuning).
    player->speedCurve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // This trigger reports to PlayerController, and the head's box below reports to
    // HammerCollision. They sit on separate objects, so a zombie met by the head is told apart
    // from one that reached the figure.
    auto* trigger = figure->addComponent<engine::SphereCollider>();
    trigger->setIsTrigger(true);
    trigger->setRadius(Tuning::kFigureRadius);
    trigger->setCenter(Vector3(0.0f, 0.5f, 0.0f));

    GameObject* body = child(figure, "Body");
    player->aliveMesh = figureMesh(0.0f, 1.0f);
    // The order is meshA, then meshB. DeathAnimation shows meshB first, so the figure drops to the
    // flatter 80 degree pose and then rocks between it and the 70 degree one.
    player->deathAnimation = {figureMesh(70.0f, 0.7f), figureMesh(80.0f, 0.6f)};
    player->meshHolder = meshObject(body, player->aliveMesh, {lit(Tuning::kFigureColour)});

    GameObject* logo = child(figure, "Logo");
    // Half the disc's thickness of 0.04, so it rests on the floor's top at height 0 instead of
    // sinking into it.
    logo->transform()->setLocalPosition(Vector3(0.0f, 0.02f, 0.0f));
    meshObject(logo, PrimitiveMesh::cylinder(0.75f, 0.04f, 32), {lit(Tuning::kLogoColour)});
    player->logo = logo;

    hammer->hammerLinksToSpawn = Tuning::kLinks;
    hammer->spacing = Tuning::kLinkSpacing;
    hammer->yPosition = Tuning::kChainHeight;
    hammer->zPosition = Tuning::kFirstLinkZ;
    hammer->extensionSpeed = Tuning::kExtensionSpeed;
    hammer->retractionSpeed = Tuning::kRetractionSpeed;
    hammer->minHammerZ = Tuning::kMinHeadZ;
    hammer->maxHammerZ = Tuning::kMaxHeadZ;
    // Only one link is built here. The hammer's first Setup copies it kLinks times under the
    // figure and then hides it. The chain's reach depends on link count and spacing together, so a
    // larger kMaxHeadZ may need more links.
    GameObject* link = child(figure, "HammerLink");
    meshObject(link, PrimitiveMesh::sphere(0.07f, 10, 6), {lit(Tuning::kChainColour)});
    hammer->hammerLinkBase = link->transform();

    GameObject* head = child(figure, "HammerHead");
    head->transform()->setLocalPosition(Vector3(0.0f, Tuning::kChainHeight, Tuning::kMinHeadZ));
    // The cylinder stands upright by default, so a roll of 90 degrees lays it across the hammer's
    // path. The roll sits on a child object to keep the box trigger on the head itself unturned.
    auto* headMesh = child(head, "Mesh");
    headMesh->transform()->setLocalRotation(Quaternion::euler(0.0f, 0.0f, 90.0f));
    meshObject(headMesh, PrimitiveMesh::cylinder(0.22f, 0.7f, 16), {lit(Tuning::kHeadColour)});
    auto* headTrigger = head->addComponent<engine::BoxCollider>();
    headTrigger->setIsTrigger(true);
    headTrigger->setSize(Tuning::kHeadTrigger);
    head->addComponent<HammerCollision>()->hammerControl = hammer;
    // Hidden until the hammer's Setup activates it at the start of a round. While the head is
    // inactive, UpdateActiveLinks shows no links either.
    head->setActive(false);
    hammer->hammerHead = head->transform();
    return {player, hammer};
}

// Assembles the one zombie that the spawner receives as its template. Mesh and renderer live on a
// child, so the look can be moved through meshTransform without shifting the body and collider on
// the root.
GameObject* zombieTemplate() {
    GameObject* object = GameObject::createTemplate("Zombie");
    auto* zombie = object->addComponent<Zombie>();
    zombie->moveSpeed = Tuning::kZombieSpeed;
    zombie->riseUpSpeed = Tuning::kZombieRiseSpeed;
    auto* body = object->addComponent<engine::Rigidbody>();
    // Kinematic: the zombie is moved by code, and neither gravity nor a push from another body
    // shifts it.
    body->setIsKinematic(true);
    zombie->body = body;
    // Has to sit on the same object as the Zombie component, because zombieOf looks the zombie up
    // from the collider it was handed.
    auto* collider = object->addComponent<engine::SphereCollider>();
    collider->setRadius(Tuning::kZombieRadius);
    collider->setCenter(Vector3(0.0f, Tuning::kZombieColliderHeight, 0.0f));
    zombie->collider = collider;
    GameObject* look = child(object, "Body");
    zombie->meshTransform = look->transform();
    // Two looks of two frames each. They differ only in the shirt's sub-mesh, 1 or 2, which picks
    // kZombieShirtA or kZombieShirtB from the four materials below; skin stays at 0 and trousers
    // at 3. Reordering that list would recolour the wrong parts.
    zombie->options = {{zombieFrame(1, 0.0f), zombieFrame(1, 1.0f)},
                       {zombieFrame(2, 0.0f), zombieFrame(2, 1.0f)}};
    zombie->meshHolder = meshObject(look, zombie->options[0].meshA,
                                    {lit(Tuning::kZombieSkin), lit(Tuning::kZombieShirtA),
                                     lit(Tuning::kZombieShirtB), lit(Tuning::kZombieTrousers)});
    object->setActive(false);
    return object;
}

void buildFloor(Scene& scene) {
    GameObject* floor = scene.createObject("Floor");
    // The disc is 0.1 thick and centred on its origin, so lowering it by 0.05 puts the walking
    // surface at height 0, the level on which the figure, the logo and the zombie meshes are
    // built.
    floor->transform()->setPosition(Vector3(0.0f, -0.05f, 0.0f));
    auto* renderer = meshObject(floor, PrimitiveMesh::cylinder(Tuning::kFloorRadius, 0.1f, 48),
                                {lit(Tuning::kFloorColour)});
    // The highlight gets the floor's own renderer, and the floor's material is shared with no
    // other object, so the glow colours nothing else.
    auto* glow = floor->addComponent<FloorComboHighlight>();
    glow->floorRenderer = renderer;
    glow->baseColor = Tuning::kGlowBase;
    glow->maxColor = Tuning::kGlowMax;
    glow->highlightDuration = Tuning::kGlowDuration;
    // A flash: up at once, then back to the base colour (tuning).
    glow->highlightCurve = engine::AnimationCurve({engine::Keyframe(0.0f, 0.0f, 0.0f, 0.0f),
                                                   engine::Keyframe(0.25f, 1.0f, 0.0f, 0.0f),
                                                   engine::Keyframe(1.0f, 0.0f, 0.0f, 0.0f)});
    glow->comboAmountMin = Tuning::kComboMin;
    glow->comboAmountMax = Tuning::kComboMax;
}

// Creates the two loaders of a round: one for the figure and its hammer, one for the zombies. The
// player loader needs the components made by buildFigure, so that builder has to run first.
void buildRound(Scene& scene, const World& world) {
    GameObject* loaders = scene.createObject("LevelLoaders");
    auto* playerLoader = child(loaders, "PlayerLoader")->addComponent<PlayerLoader>();
    playerLoader->priority = 0;
    playerLoader->player = world.player;
    playerLoader->hammer = world.hammer;
    auto* spawner = child(loaders, "ZombieController")->addComponent<ZombieController>();
    spawner->priority = 1;
    spawner->spawnDistance = Tuning::kSpawnDistance;
    // The ramp shortens the wait slowly at first (tuning).
    spawner->spawnCooldownCurve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    spawner->zombieTemplate = zombieTemplate()->getComponent<Zombie>();
    // The zombies get a root object of their own. Under the figure they would be carried round by
    // its spin.
    spawner->zombieParent = scene.createObject("Zombies")->transform();
}

void buildCameras(Scene& scene) {
    // The real camera carries the brain, while the two virtual cameras are separate objects that
    // only describe a view. Moving the picture therefore means changing a virtual camera, not this
    // object's transform.
    GameObject* cameraObject = scene.createObject("MainCamera");
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setBackgroundColor(Tuning::kSky);
    camera->setNearClipPlane(0.1f);
    camera->setFarClipPlane(80.0f);
    auto* brain = cameraObject->addComponent<engine::CameraBrain>();
    brain->defaultBlend.time = Tuning::kBlendTime;

    auto* gameplay = scene.createObject("GameplayCamera")->addComponent<engine::VirtualCamera>();
    gameplay->transposer().followOffset = Tuning::kGameplayOffset;
    // With zero damping the view follows its target without lag; the focus camera below is set the
    // same way.
    gameplay->transposer().damping = Vector3(0.0f, 0.0f, 0.0f);
    gameplay->composer().damping = 0.0f;
    gameplay->setFieldOfView(Tuning::kGameplayFieldOfView);
    auto* focus = scene.createObject("FocusCamera")->addComponent<engine::VirtualCamera>();
    focus->transposer().followOffset = Tuning::kFocusOffset;
    focus->transposer().damping = Vector3(0.0f, 0.0f, 0.0f);
    focus->composer().trackedObjectOffset = Tuning::kFocusAim;
    focus->composer().damping = 0.0f;
    focus->setFieldOfView(Tuning::kFocusFieldOfView);

    auto* manager = cameraObject->addComponent<CameraManager>();
    manager->gameplayCamera = gameplay;
    manager->focusCamera = focus;
    // The shake is attached to the gameplay view only; the focus camera is not handed to it.
    cameraObject->addComponent<CameraShake>()->virtualCamera = gameplay;
}

// ---- Panels --------------------------------------------------------------------------------

constexpr Color kText{1.0f, 0.97f, 0.88f, 1.0f};
// Backs both the hint and the game over box. An alpha of 0.55 darkens the scene behind the text
// but lets 45 percent of it through.
constexpr Color kShade{0.05f, 0.04f, 0.10f, 0.55f};
constexpr Color kComboTrack{0.08f, 0.07f, 0.14f, 0.8f};
constexpr Color kComboFill{1.0f, 0.66f, 0.22f, 1.0f};
constexpr Color kBest{1.0f, 0.82f, 0.25f, 1.0f};

// A panel without a backdrop: the floor shows through, and presses reach the game.
GameObject* overlayPanel(GameObject* ui, std::string name) {
    GameObject* object = child(ui, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    // Corner to corner anchors with a zero size delta make the panel exactly as large as its
    // parent, whatever the screen's shape.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    rect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    object->addComponent<PanelMover>();
    // The shared close and options buttons stay hidden: the game has no use for them.
    object->addComponent<UIPanelButtonSettings>();
    return object;
}

engine::Text* caption(GameObject* parent, std::string name, std::string key, int size,
                      Vector2 boxSize, Vector2 position, Vector2 anchor = {0.5f, 0.5f}) {
    // The key names an entry in the localization tables, not the text to show. The box fixes size
    // and place, and the label is made inside it.
    engine::Text* t = SceneBuilding::localizedLabel(
        box(parent, std::move(name), boxSize, position, anchor), "Text", std::move(key), size);
    t->setColor(kText);
    return t;
}

// Positions count from the bottom centre of the parent, so a larger y moves the button up. The
// operation is passed as a string that names what to call on the target; the compiler does not
// check it, so renaming a panel's handler means changing the string here too.
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {520.0f, 150.0f}, position, {0.5f, 0.0f});
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    object->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(target),
                                                                  operation);
    SceneBuilding::localizedLabel(object, "Label", std::move(key), 60)
        ->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

// The title is placed from the top edge, the play button and hint from the bottom edge, so a
// taller screen widens the gap between them instead of moving them off their edges.
void buildStartPanel(GameObject* ui) {
    GameObject* panel = overlayPanel(ui, "StartPanel");
    auto* start = panel->addComponent<StartPanel>();
    caption(panel, "Title", "mallowcrag_title", 130, {1000.0f, 200.0f}, {0.0f, -260.0f},
            {0.5f, 1.0f});
    button(panel, "PlayButton", "mallowcrag_play", {0.0f, 400.0f}, start, "PlayGameButtonPressed");
    GameObject* hint = box(panel, "HintBox", {1000.0f, 230.0f}, {0.0f, 180.0f}, {0.5f, 0.0f});
    auto* hintShade = hint->addComponent<engine::Image>();
    hintShade->setColor(kShade);
    // The backdrop is decoration only: without this the image would catch presses that land on it.
    hintShade->setRaycastTarget(false);
    caption(hint, "Hint", "mallowcrag_hint", 48, {960.0f, 210.0f}, {0.0f, 0.0f});
    panel->addComponent<AutotestRandomPick>();
}

// The score, the best marker, the combo bar and the pop text hang from the top centre at -150,
// -280, -370 and -460. Enlarging one of them eats into the gap to the next, since nothing lays
// them out automatically.
void buildGameplayPanel(GameObject* ui) {
    GameObject* panel = overlayPanel(ui, "GameplayPanel");
    auto* score = panel->addComponent<ScorePanel>();
    GameObject* display = box(panel, "Score", {600.0f, 170.0f}, {0.0f, -150.0f}, {0.5f, 1.0f});
    score->scoreDisplay = SceneBuilding::label(display, "Text", "0", 140);
    score->scoreDisplay->setColor(kText);
    auto* animator = display->addComponent<SimpleAnimator>();
    animator->duration = 0.25f;
    auto* pulse = display->addComponent<SimpleAnimationScale>();
    pulse->targetTransform = display->transform();
    // Starts and ends at a scale of 1, so a finished pulse leaves the score at its normal size;
    // the peak of 1.25 comes at 0.4 on the curve.
    pulse->scaleAll = engine::AnimationCurve({engine::Keyframe(0.0f, 1.0f, 0.0f, 0.0f),
                                              engine::Keyframe(0.4f, 1.25f, 0.0f, 0.0f),
                                              engine::Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
    score->scaleAnimator = animator;

    GameObject* best = box(panel, "NewBest", {420.0f, 90.0f}, {0.0f, -280.0f}, {0.5f, 1.0f});
    best->addComponent<engine::Image>()->setColor(kBest);
    score->highScoreIndicator = best->getComponent<engine::Image>();
    SceneBuilding::localizedLabel(best, "Text", "mallowcrag_new_best", 52)
        ->setColor(SceneBuilding::kButtonLabelColor);

    GameObject* track = box(panel, "ComboTrack", {640.0f, 44.0f}, {0.0f, -370.0f}, {0.5f, 1.0f});
    track->addComponent<engine::Image>()->setColor(kComboTrack);
    GameObject* fill = child(track, "Fill");
    auto* rect = fill->addComponent<engine::RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    // Stretched anchors with a negative size delta inset the bar by 6 units on each side: in the
    // track of 640 by 44 the fill measures 628 by 32.
    rect->setSizeDelta(Vector2(-12.0f, -12.0f));
    rect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    auto* fillImage = fill->addComponent<engine::Image>();
    fillImage->setColor(kComboFill);
    score->comboFill = fillImage;
    score->scorePop = SceneBuilding::label(
        box(panel, "Pop", {400.0f, 110.0f}, {0.0f, -460.0f}, {0.5f, 1.0f}), "Text", "", 84);
    score->scorePop->setColor(kComboFill);
    // Nothing to press in a round: the bot waits for the round to end.
    panel->addComponent<AutotestJustWait>();
}

// The texts and the best marker are children of the shade and move with it. The two buttons hang
// from the panel's bottom edge instead, 190 apart; at a height of 150 that leaves a gap of 40
// between them.
void buildGameOverPanel(GameObject* ui) {
    GameObject* panel = overlayPanel(ui, "GameOverPanel");
    auto* over = panel->addComponent<GameOverPanel>();
    GameObject* shade = box(panel, "Shade", {1000.0f, 700.0f}, {0.0f, 0.0f});
    shade->addComponent<engine::Image>()->setColor(kShade);
    shade->getComponent<engine::Image>()->setRaycastTarget(false);
    caption(shade, "Title", "mallowcrag_game_over", 110, {960.0f, 160.0f}, {0.0f, 220.0f});
    over->scoreText =
        SceneBuilding::label(box(shade, "Score", {900.0f, 130.0f}, {0.0f, 50.0f}), "Text", "", 84);
    over->scoreText->setColor(kText);
    GameObject* best = box(shade, "NewBest", {420.0f, 90.0f}, {0.0f, -110.0f});
    auto* marker = best->addComponent<engine::Image>();
    marker->setColor(kBest);
    over->highScoreIndicator = marker;
    SceneBuilding::localizedLabel(best, "Text", "mallowcrag_new_best", 52)
        ->setColor(SceneBuilding::kButtonLabelColor);
    button(panel, "ReplayButton", "mallowcrag_replay", {0.0f, 480.0f}, over, "ReplayButtonPressed");
    button(panel, "HomeButton", "mallowcrag_home", {0.0f, 290.0f}, over, "HomeButtonPressed");
    panel->addComponent<AutotestRandomPick>();
}

// ---- Sounds --------------------------------------------------------------------------------

void buildSounds(Scene& scene) {
    GameObject* sounds = scene.createObject("GameSounds");
    auto* library = sounds->addComponent<SoundLibrary>();
    library->soundEvents.push_back(
        GameSoundLibrary::soundEvent("Hammer-Hit", "mallowcrag_hammerhit.wav"));
    library->soundEvents.push_back(
        GameSoundLibrary::soundEvent("Zombie-Noise", "mallowcrag_zombienoise.wav"));
    library->soundEvents.push_back(
        GameSoundLibrary::soundEvent("Player-Death", "mallowcrag_playerdeath.wav"));
    sounds->addComponent<GameSoundLibrary>()->library = library;
}

}  // namespace

void buildScene(Scene& scene) {
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildStartPanel(ui);
    buildGameplayPanel(ui);
    buildGameOverPanel(ui);

    scene.createObject("AnimationHelper")->addComponent<AnimationHelper>();
    buildSounds(scene);

    // The figure comes before the round's loaders because they store pointers to its components.
    const World world = buildFigure(scene);
    buildFloor(scene);
    buildRound(scene, world);
    buildCameras(scene);

    GameObject* manager = scene.createObject("GameplayManager");
    manager->addComponent<GameplayManager>();
    manager->addComponent<HighScoreTracker>();
    // Repeats the object name given in buildStartPanel; rename the two together.
    manager->addComponent<MallowcragControl>()->initialGamePanel = "StartPanel";

    // Created last, when the canvas and the manager object it refers to exist with all their
    // components.
    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = manager;
}

// Builds nothing yet: buildScene is stored as a function and makes objects only when it is called
// with a scene. The same kScene name goes into both lists, so the picker's entry refers to the
// scene registered here.
GameModule module() {
    GameModule game;
    game.name = "Mallowcrag";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/mallowcrag/localization";
    return game;
}

}  // namespace Mallowcrag
