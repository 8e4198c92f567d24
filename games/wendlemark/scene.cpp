/*
 * Builds the one scene of a ball-and-paddles game in code and describes the game to the shell. The
 * module hands over buildScene as a function, so nothing is created until the scene is built. The
 * builder makes the camera and the ball first, because the paddles keep pointers to them, and ends
 * with the booter, which needs the finished canvas and control object. How things move and react
 * is left to the components attached here; this code only places them, sets their values and links
 * them.
 */
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/wendlemark/wendlemark.h"
#include "games/wendlemark/wendlemark_components.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace Wendlemark {

namespace {

// Paddles and ball bounce without losing speed and slide without friction.
constexpr engine::PhysicsMaterial3D kBouncy{0.0f, 1.0f};

// Makes a new material on each call, so recolouring one object does not affect another. The shader
// is unlit because the scene has no light.
std::shared_ptr<engine::Material> flat(const Color& colour) {
    auto material = engine::Material::create("Unlit/Color");
    material->setColor(colour);
    return material;
}

// The mesh and the collider take the same size, so the ball bounces exactly where the box is
// drawn.
GameObject* boxObject(engine::Scene& scene, const char* name, Vector3 at, Vector3 size,
                      const Color& colour) {
    GameObject* o = scene.createObject(name);
    o->transform()->setPosition(at);
    auto* renderer = o->addComponent<engine::MeshRenderer>();
    renderer->setMesh(engine::PrimitiveMesh::box(size));
    renderer->setSharedMaterial(flat(colour));
    auto* collider = o->addComponent<engine::BoxCollider>();
    collider->setSize(size);
    return o;
}

// A paddle: a kinematic body the mover pushes about, which pushes the ball off its face.
GameObject* paddle(engine::Scene& scene, const char* name, Vector3 at, Vector3 size,
                   const Color& colour) {
    GameObject* o = boxObject(scene, name, at, size, colour);
    o->getComponent<engine::BoxCollider>()->setSharedMaterial(kBouncy);
    // Kinematic, so the ball's impact cannot knock the paddle away or turn it; only its mover and
    // the alignment place it.
    o->addComponent<engine::Rigidbody>()->setIsKinematic(true);
    return o;
}

// A reset region: a deep trigger beyond a side of the arena.
void resetRegion(engine::Scene& scene, const char* name, Vector3 at, Vector3 size) {
    GameObject* o = scene.createObject(name);
    o->setTag(kResetTag);
    o->transform()->setPosition(at);
    auto* collider = o->addComponent<engine::BoxCollider>();
    collider->setSize(size);
    // As a trigger the region reports the ball without stopping it; a solid collider would bounce
    // it back into the arena.
    collider->setIsTrigger(true);
}

}  // namespace

void buildScene(engine::Scene& scene) {
    GameObject* cameraObject = scene.createObject("GameCamera");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setFieldOfView(60.0f);
    camera->setBackgroundColor(kBackground);
    cameraObject->addComponent<GameCamera>()->theCamera = camera;

    GameObject* ball = scene.createObject("Ball");
    ball->setTag(kBallTag);
    auto* ballRenderer = ball->addComponent<engine::MeshRenderer>();
    ballRenderer->setMesh(engine::PrimitiveMesh::sphere(kBallRadius));
    ballRenderer->setSharedMaterial(flat(kBallColour));
    auto* ballCollider = ball->addComponent<engine::SphereCollider>();
    ballCollider->setRadius(kBallRadius);
    ballCollider->setSharedMaterial(kBouncy);
    auto* body = ball->addComponent<engine::Rigidbody>();
    body->setIsSolid(true);
    // Without gravity or drag nothing slows or bends the ball's path between contacts, and the
    // bouncy material keeps its speed through them.
    body->setUseGravity(false);
    body->setDrag(0.0f);
    body->setAngularDrag(0.0f);
    ball->addComponent<BallMover>();

    // The player's paddle along the bottom and the mirroring one along the top, each put
    // at its height by the screen (a tenth from the edge).
    GameObject* player = paddle(scene, "PlayerPaddle", Vector3(0.0f, -4.6f, 0.0f),
                                Vector3(1.6f, 0.3f, 1.0f), kPlayerColour);
    player->addComponent<PaddleMover>()->targetCamera = camera;
    auto* playerAlign = player->addComponent<AlignToScreen>();
    playerAlign->targetCamera = camera;
    // A fraction of the screen's height from the bottom. The camera stands 10 units away with a
    // field of view of 60 degrees, so half the height at the paddles is 10 * tan(30) = 5.77, and a
    // tenth up lies at -5.77 + 1.15 = -4.62, close to the starting -4.6.
    playerAlign->y = 0.1f;
    GameObject* top = paddle(scene, "TopPaddle", Vector3(0.0f, 4.6f, 0.0f),
                             Vector3(1.6f, 0.3f, 1.0f), kAutoColour);
    top->addComponent<PaddleMoverAuto>()->target = ball->transform();
    auto* topAlign = top->addComponent<AlignToScreen>();
    topAlign->targetCamera = camera;
    topAlign->y = 0.9f;
    // The side paddles are the same box stood upright, 0.3 wide and 1.6 high. They get no
    // AlignToScreen, so their distance from the middle stays at kSideX whatever the window's
    // shape.
    for (bool left : {true, false}) {
        GameObject* side = paddle(scene, left ? "LeftPaddle" : "RightPaddle",
                                  Vector3(left ? -kSideX : kSideX, 0.0f, 0.0f),
                                  Vector3(0.3f, 1.6f, 1.0f), kAutoColour);
        auto* mover = side->addComponent<PaddleMoverAutoSides>();
        mover->target = ball->transform();
        mover->leftSide = left;
    }
    // Beyond every side of the arena.
    resetRegion(scene, "ResetBottom", Vector3(0.0f, -10.0f, 0.0f), Vector3(30.0f, 8.0f, 10.0f));
    // The four regions close a ring around the arena. Top and bottom begin at y = 6 and -6 (10 - 8
    // / 2), just outside the visible 5.77, and the sides begin at x = 4 and -4 and reach up to
    // meet them. The depth of 8 keeps a fast ball from skipping a region within one physics step.
    resetRegion(scene, "ResetTop", Vector3(0.0f, 10.0f, 0.0f), Vector3(30.0f, 8.0f, 10.0f));
    resetRegion(scene, "ResetLeft", Vector3(-8.0f, 0.0f, 0.0f), Vector3(8.0f, 12.0f, 10.0f));
    resetRegion(scene, "ResetRight", Vector3(8.0f, 0.0f, 0.0f), Vector3(8.0f, 12.0f, 10.0f));

    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    // The start panel lets the game show through: a title and how to steer along the top.
    GameObject* start = SceneBuilding::child(ui, "StartPanel");
    auto* rect = start->addComponent<engine::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the panel over the whole canvas at
    // any window size.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    start->addComponent<PanelMover>();
    SceneBuilding::localizedLabel(
        SceneBuilding::box(start, "Title", {820.0f, 120.0f}, {-90.0f, 860.0f}), "Text",
        "wendlemark_title", 64);
    SceneBuilding::localizedLabel(
        SceneBuilding::box(start, "HowTo", {900.0f, 100.0f}, {0.0f, -880.0f}), "Text",
        "wendlemark_how_to", 44);
    // Nothing to press: the bot watches.
    start->addComponent<AutotestJustWait>();

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<WendlemarkControl>();
    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    // Set once both objects exist, as the booter is given pointers to them and not their names.
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

GameModule module() {
    GameModule game;
    game.name = "Wendlemark";
    game.scenes.push_back({std::string(kScene), buildScene});
    // Uses the same name as the registered scene; the two have to stay equal for the picker's
    // entry to lead to it.
    game.pickerScenes = {std::string(kScene)};
    // The texts for the label keys used in buildScene, such as wendlemark_title, belong in this
    // folder.
    game.localizationFolder = "games/wendlemark/localization";
    return game;
}

}  // namespace Wendlemark
