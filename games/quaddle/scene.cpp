/*
 * Builds the tile game's scene in code and describes the game to the application as a module. The
 * module only carries the scene function; when that runs, it creates the canvas with the start
 * panel, the board with its settings and tile template, a camera aimed at the board's middle, and
 * last the control object and the booter that refers to it. No tile is placed here: the board gets
 * a template and the numbers to lay its tiles out with.
 */
#include "engine/core/scene.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/physics_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/quaddle/fliptile.h"
#include "games/quaddle/playfield.h"
#include "games/quaddle/quaddle.h"
#include "games/quaddle/quaddle_control.h"
#include "games/quaddle/tile_pointer_receiver.h"
#include "shell/scenes/scene_building.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace Quaddle {

namespace {

// The board and its tiles (tuning values): cells of one unit, tiles a little smaller so
// that the floor shows between them, the joiners bridging that gap.
constexpr int kBoardWidth = 6;
constexpr int kBoardDepth = 8;
constexpr float kTileSize = 0.86f;
constexpr float kTileHeight = 0.16f;
constexpr float kFlipDuration = 0.45f;

// Each call makes a new material, so recolouring one result leaves the others alone.
std::shared_ptr<engine::Material> lit(const engine::Color& colour) {
    auto material = engine::Material::create("Lit/Diffuse");
    material->setColor(colour);
    return material;
}

// No material is set here: the highlight gets its own in tileTemplate, while the model and joiners
// take theirs with the tile's colour.
engine::MeshRenderer* boxPart(GameObject* parent, std::string name, const Vector3& size,
                              const Vector3& at) {
    GameObject* object = GameObject::create(std::move(name), parent->transform());
    object->transform()->setLocalPosition(at);
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMesh(engine::PrimitiveMesh::box(size));
    return renderer;
}

}  // namespace

// The tile template: the pointer handler and the collider the event camera's rays hit on
// the tile's root; the model, the two joiners (drawn in the tile's colour) and the
// highlight (a white square on top) beneath it.
GameObject* tileTemplate() {
    GameObject* root = GameObject::createTemplate("Fliptile");
    auto* tile = root->addComponent<Fliptile>();
    root->addComponent<TilePointerReceiver>();
    // The collider spans the whole cell, not just the 0.86 of the model, so neighbouring colliders
    // meet and the pointer crosses from tile to tile without a dead strip between them.
    root->addComponent<engine::BoxCollider>()->setSize(Vector3(1.0f, kTileHeight, 1.0f));
    tile->modelRenderers.emplace_back(
        boxPart(root, "Model", Vector3(kTileSize, kTileHeight, kTileSize), Vector3::zero));
    // The gap is 1 - 0.86 = 0.14, so a joiner is 0.18 long. Centred on the cell border at 0.5 it
    // runs from 0.41 to 0.59 and sinks 0.02 into the tiles on both sides, whose edges lie at 0.43
    // and 0.57. At 0.8 of the tile's height, its top stays below theirs.
    const float gap = 1.0f - kTileSize;
    engine::MeshRenderer* xJoin = boxPart(
        root, "XJoin", Vector3(gap + 0.04f, 0.8f * kTileHeight, 0.4f), Vector3(0.5f, 0.0f, 0.0f));
    // A tile carries joiners only towards x + 1 and y + 1; its other two borders are bridged by
    // the neighbours' joiners.
    engine::MeshRenderer* yJoin = boxPart(
        root, "YJoin", Vector3(0.4f, 0.8f * kTileHeight, gap + 0.04f), Vector3(0.0f, 0.0f, 0.5f));
    tile->modelRenderers.emplace_back(xJoin);
    tile->modelRenderers.emplace_back(yJoin);
    tile->xJoin = xJoin->gameObject();
    tile->yJoin = yJoin->gameObject();
    // The centre at 0.08 + 0.01 puts the 0.02 thick square between 0.08 and 0.10, resting on the
    // tile's top. It stays out of modelRenderers, so it is not listed among the parts that share
    // the tile's colour.
    engine::MeshRenderer* highlight = boxPart(root, "Highlight", Vector3(0.4f, 0.02f, 0.4f),
                                              Vector3(0.0f, kTileHeight * 0.5f + 0.01f, 0.0f));
    highlight->setSharedMaterial(lit(kHighlight));
    tile->highlight = highlight->gameObject();
    highlight->gameObject()->setActive(false);
    return root;
}

namespace {

void buildStartPanel(GameObject* ui) {
    // No backdrop: the board shows through, and pointers pass to the tiles.
    GameObject* panel = SceneBuilding::overlayPanel(ui, "StartPanel");
    panel->addComponent<UIPanelButtonSettings>();  // neither shared button over the board
    SceneBuilding::localizedLabel(
        SceneBuilding::box(panel, "Title", {1000.0f, 160.0f}, {0.0f, -150.0f}, {0.5f, 1.0f}),
        "Text", "quaddle_title", 96);
    SceneBuilding::localizedLabel(
        SceneBuilding::box(panel, "Hint", {1000.0f, 200.0f}, {0.0f, 170.0f}, {0.5f, 0.0f}), "Text",
        "quaddle_hint", 48);
    // The panel has no button: the bot waits while the board lies there.
    panel->addComponent<AutotestJustWait>();
}

void buildCamera(engine::Scene& scene, const Vector3& boardCentre) {
    GameObject* object = scene.createObject("GameCamera");
    object->transform()->setPosition(boardCentre + Vector3(0.0f, 11.0f, -3.0f));
    // From 11 up and 3 back the view is only about 15 degrees off straight down, nearly parallel
    // to world up, so forward serves as the up direction instead.
    object->transform()->lookAt(boardCentre, Vector3::forward);
    auto* camera = object->addComponent<engine::Camera>();
    camera->setFieldOfView(60.0f);
    camera->setBackgroundColor(kBackground);
    object->addComponent<GameCamera>()->theCamera = camera;
    // The engine's pointer events reach the tiles' colliders through this camera.
    object->addComponent<engine::PhysicsRaycaster>();
}

}  // namespace

void buildScene(engine::Scene& scene) {
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildStartPanel(ui);

    scene.createObject("AnimationHelper")->addComponent<AnimationHelper>();

    GameObject* boardObject = scene.createObject("Playfield");
    auto* board = boardObject->addComponent<Playfield>();
    board->xSize = kBoardWidth;
    board->ySize = kBoardDepth;
    board->tileTemplate = tileTemplate()->getComponent<Fliptile>();
    board->colors.assign(std::begin(kTileColours), std::end(kTileColours));
    // Follows the palette, so a colour added to kTileColours comes into play without a change
    // here.
    board->numColorsToUse = static_cast<int>(board->colors.size());
    board->baseTileMaterial = lit(engine::Color::white);
    board->flipDuration = kFlipDuration;
    board->flipCurve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // The mean of the corner cells (0, 0) and (5, 7) is the board's middle, wherever the board
    // puts its origin.
    buildCamera(scene, (board->PositionForCoordinate(0, 0) +
                        board->PositionForCoordinate(kBoardWidth - 1, kBoardDepth - 1)) *
                           0.5f);

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<QuaddleControl>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

GameModule module() {
    GameModule game;
    game.name = "Quaddle";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/quaddle/localization";
    return game;
}

}  // namespace Quaddle
