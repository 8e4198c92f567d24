/*
 * Builds the whole golf scene in code and hands it to the shell as a game module. The module
 * carries a pointer to the scene builder, which sets up the camera, a level template, a control
 * object holding that template, a live copy of the level, the two panels and finally the booter.
 * Components find each other through references assigned here, so an object has to exist before
 * the line that hands it on. Inside the level, the ball, arrow and launcher are tied together; on
 * the game panel, the drag input, markers and counters are tied to one component.
 */
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/pellowin/drag_input.h"
#include "games/pellowin/level.h"
#include "games/pellowin/pellowin.h"
#include "games/pellowin/pellowin_control.h"
#include "games/shared/game_layers.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using SceneBuilding::box;

namespace Pellowin {

namespace Layers = Tovin::GameLayers;

namespace {

// A higher order draws over a lower one: level boxes use 1, the tee mark 2, the flag 3, the arrow
// 4 and the ball 5, so the white ball covers the mark it starts on.
engine::VectorRenderer* picture(GameObject* object, const char* image, const Color& colour,
                                int order) {
    auto* renderer = object->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    renderer->color = colour;
    renderer->setSortingOrder(order);
    return renderer;
}

// A box of the level at `at` of `size`: a solid wall, or a trigger.
GameObject* block(GameObject* level, const char* name, Vector2 at, Vector2 size,
                  const Color& colour, bool trigger) {
    GameObject* b = GameObject::create(name, level->transform());
    b->transform()->setLocalPosition(Vector3(at.x, at.y, 0.0f));
    // The scale alone carries the size, since neither the picture nor the collider is given one.
    // Changing it alters what is seen and what is hit together.
    b->transform()->setLocalScale(Vector3(size.x, size.y, 1.0f));
    picture(b, "pellowin_block", colour, 1);
    b->addComponent<engine::BoxCollider2D>()->setIsTrigger(trigger);
    return b;
}

}  // namespace

// The one level: the tee near the bottom, the flag up to the right, water on the way,
// a wall to bank off, and kill zones all round the screen so that every shot ends.
GameObject* buildLevelTemplate() {
    Layers::nameLayers();
    // The solver's copies fly through one another (process-wide, like the layer names).
    engine::Physics2D::ignoreLayerCollision(Layers::kGolfBall, Layers::kGolfBall);
    // This is the source for copies, not the level in play. Every reference set below points to
    // something inside this tree, so a level depends on no other scene object.
    GameObject* level = GameObject::createTemplate("Level");
    auto* controller = level->addComponent<LevelController>();
    auto* launcher = level->addComponent<BallLauncher>();
    controller->launcher = launcher;

    // The parent sits on the tee and the picture hangs 1.4 above it, so turning the parent swings
    // the arrow around the tee instead of around its own middle. With a height of 2.0 the picture
    // reaches from 0.4 to 2.4 above the tee.
    GameObject* arrow = GameObject::create("Arrow", level->transform());
    arrow->transform()->setLocalPosition(kTee);
    GameObject* arrowPicture = GameObject::create("Picture", arrow->transform());
    arrowPicture->transform()->setLocalPosition(Vector3(0.0f, 1.4f, 0.0f));
    arrowPicture->transform()->setLocalScale(Vector3(0.8f, 2.0f, 1.0f));
    picture(arrowPicture, "pellowin_arrow", Color(1.0f, 1.0f, 1.0f, 0.85f), 4);
    // The launcher and the drag arrow both get the parent, not the picture; pointing either at
    // another object would split the arrow's handling.
    launcher->arrowTransform = arrow->transform();
    level->addComponent<DragArrow>()->arrowObject = arrow->transform();
    // No aim until a pull.
    arrow->setActive(false);

    GameObject* teeMark = GameObject::create("TeeMark", level->transform());
    teeMark->transform()->setLocalPosition(kTee);
    teeMark->transform()->setLocalScale(Vector3(1.0f, 1.0f, 1.0f));
    picture(teeMark, "pellowin_ball", Color(0.25f, 0.45f, 0.22f, 1.0f), 2);

    GameObject* ball = GameObject::create("Ball", level->transform());
    // Only the ball gets this layer, so the rule set above stops balls from hitting each other
    // while walls and triggers still meet them.
    ball->setLayer(Layers::kGolfBall);
    ball->transform()->setLocalPosition(kTee);
    // Scale is a diameter, hence twice the radius.
    ball->transform()->setLocalScale(Vector3(2.0f * kBallRadius, 2.0f * kBallRadius, 1.0f));
    picture(ball, "pellowin_ball", Color::white, 5);
    auto* body = ball->addComponent<engine::Rigidbody2D>();
    // The course is seen from above, so without this the ball would fall towards the bottom of the
    // screen. The frozen rotation keeps a glancing hit from spinning it.
    body->setGravityScale(0.0f);
    body->setFreezeRotation(true);
    ball->addComponent<engine::CircleCollider2D>()->setSharedMaterial(
        engine::PhysicsMaterial2D{0.2f, 0.6f});
    launcher->firstBall = ball->addComponent<Physics2DBall>();

    GameObject* flag = GameObject::create("Flag", level->transform());
    flag->transform()->setLocalPosition(kFlag);
    flag->transform()->setLocalScale(Vector3(kFlagSize, kFlagSize, 1.0f));
    picture(flag, "pellowin_flag", Color::white, 3);
    // As a trigger the flag reports the ball's touch without making it bounce off.
    flag->addComponent<engine::BoxCollider2D>()->setIsTrigger(true);
    flag->addComponent<FlagCollider>();

    // Water ends a shot through the same component as the outer edges. Centred at -1.5, 1.0 and
    // sized 3.0 by 1.5, it covers x from -3 to 0 and y from 0.25 to 1.75.
    block(level, "Water", {-1.5f, 1.0f}, {3.0f, 1.5f}, kKillColour, true)
        ->addComponent<KillCollider>();
    // The wall and the ledge are solid and carry no kill component, so the ball rebounds and the
    // shot goes on.
    block(level, "Wall", {-3.6f, 5.5f}, {0.5f, 5.0f}, kWallColour, false);
    block(level, "Ledge", {3.8f, 2.0f}, {1.6f, 0.4f}, kWallColour, false);
    const Color edge(0.10f, 0.25f, 0.55f, 1.0f);
    // The edges lie just out of view: the top one starts at 10.6 - 0.5 = 10.1 while the camera
    // sees up to 10, and the side ones start at 5.7 while a 540 by 960 view ends at 5.625. The
    // bars overlap at the corners, leaving no gap there.
    block(level, "KillTop", {0.0f, 10.6f}, {14.0f, 1.0f}, edge, true)->addComponent<KillCollider>();
    block(level, "KillBottom", {0.0f, -10.6f}, {14.0f, 1.0f}, edge, true)
        ->addComponent<KillCollider>();
    block(level, "KillLeft", {-6.2f, 0.0f}, {1.0f, 22.0f}, edge, true)
        ->addComponent<KillCollider>();
    block(level, "KillRight", {6.2f, 0.0f}, {1.0f, 22.0f}, edge, true)
        ->addComponent<KillCollider>();
    return level;
}

namespace {

// The operation is passed as text, so the compiler can't check it: renaming the target's method
// means changing the string as well.
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {700.0f, 160.0f}, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(target), operation);
    SceneBuilding::localizedLabel(object, "Label", std::move(key), 60)
        ->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

void buildStartPanel(GameObject* ui) {
    GameObject* panel = SceneBuilding::panel(ui, "StartPanel", "pellowin_title", kMenuBackground);
    auto* start = panel->addComponent<StartPellowinPanel>();
    SceneBuilding::localizedLabel(box(panel, "HowTo", {900.0f, 400.0f}, {0.0f, 250.0f}), "Text",
                                  "pellowin_how_to", 56);
    button(panel, "StartButton", "pellowin_start", {0.0f, -300.0f}, start, "startGameWasPressed");
    panel->addComponent<AutotestRandomPick>();
}

// The game panel lets the level show through; it takes the presses and pulls anywhere.
void buildGamePanel(GameObject* ui) {
    GameObject* panel = SceneBuilding::child(ui, "gamePanel");
    auto* rect = panel->addComponent<engine::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the panel over its whole parent,
    // whatever the window's shape.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    // Fully transparent, it hides nothing of the level yet gives presses a surface to land on
    // across the panel.
    panel->addComponent<engine::Image>()->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    panel->addComponent<PanelMover>();
    auto* input = panel->addComponent<DragInput>();
    input->reverseControl = panel->addComponent<ReverseDragControl>();
    auto* game = panel->addComponent<GamePanel>();
    game->dragInput = input;
    SceneBuilding::localizedLabel(box(panel, "Hint", {1000.0f, 120.0f}, {0.0f, -880.0f}), "Text",
                                  "pellowin_hint", 44);

    // Both markers take the same place and size, so they are meant to be shown one at a time.
    GameObject* win = box(panel, "WinMarker", {900.0f, 220.0f}, {0.0f, 200.0f});
    win->addComponent<engine::Image>()->setColor(Color(0.10f, 0.45f, 0.15f, 0.9f));
    SceneBuilding::localizedLabel(win, "Text", "pellowin_win", 90);
    game->winObject = win;
    GameObject* fail = box(panel, "FailMarker", {900.0f, 220.0f}, {0.0f, 200.0f});
    fail->addComponent<engine::Image>()->setColor(Color(0.55f, 0.12f, 0.12f, 0.9f));
    SceneBuilding::localizedLabel(fail, "Text", "pellowin_fail", 90);
    game->failObject = fail;

    // The row is laid out by hand around its centre: the boxes span -500 to -200, -190 to -30, 0
    // to 300 and 310 to 470. A wider caption would run into its number.
    GameObject* status = box(panel, "SolveStatus", {1000.0f, 140.0f}, {0.0f, 820.0f});
    SceneBuilding::localizedLabel(box(status, "SolvesCaption", {300.0f, 100.0f}, {-350.0f, 0.0f}),
                                  "Text", "pellowin_solves", 48);
    // A plain label, because it holds a number and not a translated text; the panel keeps it so
    // that the count can be rewritten.
    game->solves = SceneBuilding::label(box(status, "Solves", {160.0f, 100.0f}, {-110.0f, 0.0f}),
                                        "Text", "0", 52);
    SceneBuilding::localizedLabel(box(status, "FailsCaption", {300.0f, 100.0f}, {150.0f, 0.0f}),
                                  "Text", "pellowin_fails", 48);
    game->fails = SceneBuilding::label(box(status, "Fails", {160.0f, 100.0f}, {390.0f, 0.0f}),
                                       "Text", "0", 52);
    game->solveStatus = status;
    win->setActive(false);
    fail->setActive(false);
    status->setActive(false);
    // The bot presses buttons only: on this panel it waits.
    panel->addComponent<AutotestJustWait>();
}

}  // namespace

void buildScene(engine::Scene& scene) {
    GameObject* cameraObject = scene.createObject("GameCamera");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // This is half the visible height, so the view is 20 units tall. The kill edges and the window
    // test's pixel positions both depend on it.
    camera->setOrthographicSize(10.0f);
    camera->setBackgroundColor(kBackground);
    cameraObject->addComponent<GameCamera>()->theCamera = camera;

    GameObject* level = buildLevelTemplate();
    GameObject* control = scene.createObject("GameControl");
    auto* entry = control->addComponent<PellowinControl>();
    entry->levels = {engine::Ref<GameObject>(level)};
    // The list must be filled first, as the template is fetched through it. Playing on a copy
    // leaves the template unchanged for further copies.
    engine::instantiate(entry->levelTemplate(0))->setName("Level");

    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildStartPanel(ui);
    buildGamePanel(ui);

    // Comes last because it needs both the finished canvas and the control object.
    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

// The builder is stored, not called, so nothing is created here. The scene list and the picker use
// the same constant, which keeps their names matching.
GameModule module() {
    GameModule game;
    game.name = "Pellowin";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/pellowin/localization";
    return game;
}

}  // namespace Pellowin
