#include "engine/core/scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/scurreth/scurreth.h"
#include "games/scurreth/scurreth_boulder.h"
#include "games/scurreth/scurreth_control.h"
#include "games/scurreth/scurreth_factory.h"
#include "games/scurreth/scurreth_player_controller.h"
#include "games/shared/world_building.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;

namespace Scurreth {

namespace {

using SceneBuilding::box;

// The world's measures (tuning values): the camera shows 11 units from top to bottom; the
// ground slopes down to the left, so that boulders roll off its left end and out of view;
// the character waits high enough for boulders to roll under it; the boulders' spawn point
// stands high on the right, inside the view.
constexpr float kCameraHalfHeight = 5.5f;
constexpr Vector3 kGroundAt{0.0f, -2.0f, 0.0f};
constexpr Vector2 kGroundSize{4.6f, 0.5f};
constexpr float kGroundTilt = 12.0f;  // degrees, counter-clockwise
constexpr Vector3 kCharacterSpawn{-1.5f, 0.6f, 0.0f};
constexpr Vector3 kBoulderSpawn{2.4f, 4.2f, 0.0f};

// A boulder type: its picture, collider, body (its mass sets how far the spawn impulse
// throws it) and size range.
GameObject* boulderType(const char* name, bool round, float mass, float minSize, float maxSize) {
    GameObject* type = GameObject::createTemplate(name);
    SmallGames::worldPicture(type, round ? "scurreth_boulder" : "scurreth_crate", kBoulder, 2);
    if (round)
        type->addComponent<engine::CircleCollider2D>()->setRadius(0.5f);
    else
        type->addComponent<engine::BoxCollider2D>();
    // Slippery: a crate slides down the slope too (friction mixes as the geometric mean,
    // sqrt(0.05 * 0.3) = 0.12, under the slope's tan 12 degrees = 0.21).
    type->getComponent<engine::Collider2D>()->setSharedMaterial(
        engine::PhysicsMaterial2D{0.05f, 0.0f});
    auto* body = type->addComponent<engine::Rigidbody2D>();
    body->setMass(mass);
    auto* boulder = type->addComponent<ScurrethBoulder>();
    boulder->minSize = minSize;
    boulder->maxSize = maxSize;
    return type;
}

void buildPanel(GameObject* ui) {
    // It takes no pointer: the release the character looks for is the pointer's own,
    // wherever it lands.
    GameObject* panel =
        SmallGames::seeThroughPanel(ui, "StartPanel", "scurreth_title", "scurreth_hint", false);
    // No buttons: the bot waits (it may open the options by the shared pause button).
    panel->addComponent<AutotestJustWait>();
}

void buildScene(Scene& scene) {
    SmallGames::mainWorldCamera(scene, kCameraHalfHeight, kSky);

    GameObject* world = scene.createObject("World");
    GameObject* ground = GameObject::create("Ground", world->transform());
    ground->transform()->setLocalPosition(kGroundAt);
    ground->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, kGroundTilt));
    ground->transform()->setLocalScale(Vector3(kGroundSize.x, kGroundSize.y, 1.0f));
    SmallGames::worldPicture(ground, "scurreth_block", kGround, 0);
    ground->addComponent<engine::BoxCollider2D>()->setSharedMaterial(
        engine::PhysicsMaterial2D{0.3f, 0.0f});

    GameObject* spawn = GameObject::create("CharacterSpawn", world->transform());
    spawn->transform()->setLocalPosition(kCharacterSpawn);
    GameObject* character = GameObject::create("Character", world->transform());
    SmallGames::worldPicture(character, "scurreth_character", kCharacter, 3);
    // It keeps its footing on the slope: sqrt(0.8 * 0.3) = 0.49 against tan 12 degrees.
    auto* feet = character->addComponent<engine::BoxCollider2D>();
    feet->setSize(Vector2(0.6f, 0.9f));
    feet->setSharedMaterial(engine::PhysicsMaterial2D{0.8f, 0.0f});
    auto* body = character->addComponent<engine::Rigidbody2D>();
    body->setBodyType(engine::RigidbodyType2D::Static);
    auto* player = character->addComponent<ScurrethPlayerController>();
    player->playerRigidBody = body;
    player->spawnPoint = spawn->transform();

    GameObject* boulderSpawn = GameObject::create("BoulderSpawn", world->transform());
    boulderSpawn->transform()->setLocalPosition(kBoulderSpawn);
    GameObject* factoryObject = scene.createObject("BoulderFactory");
    // The pool waits above the view.
    factoryObject->transform()->setPosition(Vector3(0.0f, 9.0f, 0.0f));
    auto* factory = factoryObject->addComponent<ScurrethFactory>();
    factory->boulderSpawnPoint = boulderSpawn->transform();
    factory->boulderTypes = {boulderType("Pebble", true, 2.0f, 0.5f, 0.8f),
                             boulderType("Boulder", true, 3.0f, 0.8f, 1.2f),
                             boulderType("Crate", false, 2.5f, 0.6f, 0.9f)};

    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildPanel(ui);

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<ScurrethControl>()->scurrethFactory = factory;

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

}  // namespace

GameModule module() {
    GameModule game;
    game.name = "Scurreth";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/scurreth/localization";
    return game;
}

}  // namespace Scurreth
