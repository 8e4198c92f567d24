#include "engine/core/scene.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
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
#include "framework/presentation/animation/simple_animator_play_when_enabled.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/rungwhistle/ladder_manager.h"
#include "games/rungwhistle/ladder_player.h"
#include "games/rungwhistle/rungwhistle.h"
#include "games/rungwhistle/rungwhistle_panels.h"
#include "shell/scenes/scene_building.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace Rungwhistle {

namespace {

// The ladder and the climber (tuning values): rungs 1.2 wide between two rails, the hands
// 0.6 apart on the ladder's plane, the left one a little higher at the start.
constexpr float kRungWidth = 1.2f;
constexpr float kRungRadius = 0.045f;
constexpr float kHandApart = 0.3f;
constexpr float kLeftStart = 0.45f;
constexpr float kRightStart = 0.0f;
constexpr float kBarTravel = 420.0f;  // reference units the climb bar slides in from below
constexpr float kBarTime = 0.25f;     // shorter than the half second of a catch's recovery
constexpr engine::Color kInk{0.08f, 0.12f, 0.28f, 1.0f};  // the texts over the sky
constexpr engine::Color kHintShade{0.95f, 0.97f, 1.0f, 0.8f};

std::shared_ptr<engine::Material> lit(const engine::Color& colour) {
    auto material = engine::Material::create("Lit/Diffuse");
    material->setColor(colour);
    // Light from the front, above the camera's left shoulder.
    material->setVector("_LightDirection", engine::Vector4(0.4f, -0.6f, 1.0f, 0.0f));
    return material;
}

engine::MeshRenderer* part(GameObject* parent, std::string name, std::shared_ptr<engine::Mesh> mesh,
                           const Vector3& at, const std::shared_ptr<engine::Material>& material) {
    GameObject* object = GameObject::create(std::move(name), parent->transform());
    object->transform()->setLocalPosition(at);
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMesh(std::move(mesh));
    renderer->setSharedMaterial(material);
    return renderer;
}

// The rung template: its collider on its own object, the round bar across the ladder.
GameObject* rungTemplate() {
    GameObject* rung = GameObject::createTemplate(std::string(LadderManager::LadderPoolKey));
    rung->addComponent<LadderRung>();
    rung->addComponent<engine::BoxCollider>()->setSize(
        Vector3(kRungWidth, 2.0f * kRungRadius, 2.0f * kRungRadius));
    engine::MeshRenderer* bar =
        part(rung, "Bar", engine::PrimitiveMesh::cylinder(kRungRadius, kRungWidth, 16),
             Vector3::zero, lit(kRungColour));
    bar->transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, 90.0f));
    return rung;
}

// An arm on the ladder's plane: its visible mesh (a hand and a forearm reaching down and
// out) under meshParent, which leans towards the ladder and back.
LadderPlayerArm* arm(engine::Scene& scene, std::string name, float x, float y,
                     const engine::Color& colour, float outward) {
    GameObject* object = scene.createObject(std::move(name));
    object->transform()->setPosition(Vector3(x, y, 0.0f));
    auto* limb = object->addComponent<LadderPlayerArm>();
    GameObject* mesh = GameObject::create("Mesh", object->transform());
    auto material = lit(colour);
    part(mesh, "Hand", engine::PrimitiveMesh::sphere(0.1f), Vector3(0.0f, 0.0f, -0.05f), material);
    engine::MeshRenderer* forearm =
        part(mesh, "Forearm", engine::PrimitiveMesh::cylinder(0.055f, 0.9f),
             Vector3(outward * 0.12f, -0.45f, -0.1f), material);
    forearm->transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, outward * 15.0f));
    limb->meshParent = mesh->transform();
    limb->grabOffset = 0.06f;     // the hand closes round the rung
    limb->contactMask = 1u << 0;  // the rungs stand on the default layer
    return limb;
}

void buildClimber(engine::Scene& scene) {
    GameObject* midpointObject = scene.createObject("Midpoint");
    midpointObject->transform()->setPosition(
        Vector3(0.0f, 0.5f * (kLeftStart + kRightStart), 0.0f));
    // What follows the midpoint: the camera, the rails (the same everywhere, so they simply
    // come along) and the climber's body below the hands.
    auto wood = lit(engine::Color(0.50f, 0.32f, 0.16f, 1.0f));
    for (float side : {-1.0f, 1.0f}) {
        part(midpointObject, side < 0 ? "LeftRail" : "RightRail",
             engine::PrimitiveMesh::box(Vector3(0.09f, 40.0f, 0.09f)),
             Vector3(side * (kRungWidth * 0.5f + 0.02f), 0.0f, 0.0f), wood);
    }
    part(midpointObject, "Body", engine::PrimitiveMesh::box(Vector3(0.5f, 0.8f, 0.3f)),
         Vector3(0.0f, -1.0f, -0.3f), lit(engine::Color(0.30f, 0.30f, 0.45f, 1.0f)));
    part(midpointObject, "Head", engine::PrimitiveMesh::sphere(0.18f),
         Vector3(0.0f, -0.42f, -0.32f), lit(engine::Color(0.96f, 0.80f, 0.64f, 1.0f)));
    GameObject* cameraObject = GameObject::create("GameCamera", midpointObject->transform());
    cameraObject->transform()->setLocalPosition(Vector3(0.0f, -0.2f, -4.2f));
    cameraObject->transform()->setLocalRotation(engine::Quaternion::euler(-3.0f, 0.0f, 0.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setFieldOfView(60.0f);
    camera->setBackgroundColor(kSky);
    cameraObject->addComponent<GameCamera>()->theCamera = camera;

    GameObject* climberObject = scene.createObject("Climber");
    auto* climber = climberObject->addComponent<LadderPlayerController>();
    climber->leftArm = arm(scene, "LeftArm", -kHandApart, kLeftStart, kLeftArmColour, -1.0f);
    climber->rightArm = arm(scene, "RightArm", kHandApart, kRightStart, kRightArmColour, 1.0f);
    climber->midpoint = midpointObject->transform();
    climber->armSpeedCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
}

// The start panel: the distance along the top, the hint, and the bottom bar with the climb
// button, which slides in from below whenever it is shown. No backdrop: the ladder shows.
void buildStartPanel(GameObject* ui) {
    GameObject* panel = SceneBuilding::overlayPanel(ui, "StartPanel");
    panel->addComponent<UIPanelButtonSettings>();  // neither shared button over the ladder
    auto* game = panel->addComponent<GamePanel>();

    GameObject* distance =
        SceneBuilding::box(panel, "Distance", {800.0f, 200.0f}, {0.0f, -160.0f}, {0.5f, 1.0f});
    auto* label = distance->addComponent<DistanceClimbedLabel>();
    label->label = SceneBuilding::label(distance, "Text", "0m", 120);
    label->label->setColor(kInk);
    // The hint on a pale shade, so the rungs and rails behind it do not cross its letters.
    GameObject* hint =
        SceneBuilding::box(panel, "Hint", {1000.0f, 160.0f}, {0.0f, -330.0f}, {0.5f, 1.0f});
    auto* shade = hint->addComponent<engine::Image>();
    shade->setColor(kHintShade);
    shade->setRaycastTarget(false);
    SceneBuilding::localizedLabel(hint, "Text", "rungwhistle_hint", 44)->setColor(kInk);

    GameObject* bottom =
        SceneBuilding::box(panel, "BottomBar", {1080.0f, 300.0f}, {0.0f, 200.0f}, {0.5f, 0.0f});
    GameObject* bar = SceneBuilding::box(bottom, "Bar", {1080.0f, 300.0f}, {0.0f, 0.0f});
    GameObject* climb = SceneBuilding::box(bar, "ClimbButton", {640.0f, 180.0f}, {0.0f, 0.0f});
    auto* shape = climb->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    climb->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(game), "ClimbButtonWasPressed");
    SceneBuilding::localizedLabel(climb, "Label", "rungwhistle_climb", 72)
        ->setColor(SceneBuilding::kButtonLabelColor);
    auto* animator = bottom->addComponent<SimpleAnimator>();
    animator->duration = kBarTime;
    auto* slide = bottom->addComponent<SimpleAnimationPosition>();
    slide->targetTransform = bar->transform();
    slide->yOffset = engine::AnimationCurve::easeInOut(0.0f, -kBarTravel, kBarTime, 0.0f);
    bottom->addComponent<SimpleAnimatorPlayWhenEnabled>()->myAnimator = animator;
    game->bottomBar = bottom;
    game->bottomBarMoveIn = animator;
    panel->addComponent<ClimbKey>()->panel = game;
    // The bot presses Climb whenever the climber falls.
    panel->addComponent<AutotestRandomPick>();
}

}  // namespace

void buildWorld(engine::Scene& scene) {
    scene.createObject("AnimationHelper")->addComponent<AnimationHelper>();
    buildClimber(scene);
    GameObject* ladderObject = scene.createObject("Ladder");
    auto* ladder = ladderObject->addComponent<LadderManager>();
    ladder->spacingDistribution = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    ladder->rungTemplate = rungTemplate();
}

void buildScene(engine::Scene& scene) {
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildStartPanel(ui);
    buildWorld(scene);

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<RungwhistleControl>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

GameModule module() {
    GameModule game;
    game.name = "Rungwhistle";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/rungwhistle/localization";
    return game;
}

}  // namespace Rungwhistle
