#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/playtime_controller.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/scenebootdemo/scene_boot_demo.h"
#include "shell/scenes/scene_building.h"

using engine::GameObject;
using engine::Scene;

namespace SceneBootDemo {

namespace {

void buildScene(Scene& scene) {
    GameObject* ui = scene.createObject("GameUI");
    ui->addComponent<engine::RectTransform>();
    ui->addComponent<engine::Canvas>();
    ui->addComponent<SubMenuController>();
    // A green backdrop tells the demo apart from the picker (tuning value).
    SceneBuilding::panel(ui, "AdTestPanel", "Scene boot demo", engine::Color(0.12f, 0.30f, 0.22f, 1.0f));

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<PlaytimeController>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {analytics, ui};
    booter->gameSpecificConfig = std::string(kScene);
    booter->gameStartObject = control;
}

}  // namespace

GameModule module() {
    GameModule game;
    game.name = "Scene boot demo";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.configurationAsset = "games/scenebootdemo/configuration.txt";
    return game;
}

}  // namespace SceneBootDemo
