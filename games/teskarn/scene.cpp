#include "engine/core/scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/collider2d.h"
#include "engine/render/camera.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/shared/world_building.h"
#include "games/teskarn/playfield.h"
#include "games/teskarn/teskarn.h"
#include "games/teskarn/teskarn_control.h"
#include "games/teskarn/teskarn_input_handler.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;

namespace Teskarn {

namespace {

using SceneBuilding::box;

// Half the height the camera shows (tuning value): the 7.15-unit board fits across a
// portrait screen with room to drag it about.
constexpr float kCameraHalfHeight = 7.0f;

// A block: its picture, a collider of its cell's size on the layer taps test, the marker
// of blocks that taps remove.
GameObject* blockTemplate() {
    GameObject* block = GameObject::createTemplate(Playfield::kBlockTemplateName);
    SmallGames::worldPicture(block, "teskarn_block", kBlock, 0);
    block->addComponent<engine::BoxCollider2D>();
    block->addComponent<BoardTile>();
    // The object factory's pool gives out objects that carry its marker.
    block->addComponent<BehaviourThatPools>();
    return block;
}

// The panel in front of the board: see-through, it takes the clicks and drags.
void buildPanel(GameObject* ui) {
    GameObject* panel =
        SmallGames::seeThroughPanel(ui, "TeskarnPanel", "teskarn_title", "teskarn_hint", true);
    panel->addComponent<TeskarnInputHandler>();
    // The board has no buttons: the bot waits (it may open the options by the pause button).
    panel->addComponent<AutotestJustWait>();
}

void buildScene(Scene& scene) {
    SmallGames::mainWorldCamera(scene, kCameraHalfHeight, kBackground);

    GameObject* board = scene.createObject("Playfield");
    auto* playfield = board->addComponent<Playfield>();
    playfield->raycastMask = engine::LayerMask(1u << 0);  // the blocks stand on "Default"
    playfield->blockTemplate = blockTemplate();

    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildPanel(ui);

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<TeskarnControl>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {ui};
    booter->gameStartObject = control;
}

}  // namespace

GameModule module() {
    GameModule game;
    game.name = "Teskarn";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/teskarn/localization";
    return game;
}

}  // namespace Teskarn
