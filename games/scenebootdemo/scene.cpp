#include "engine/core/scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/playtime_controller.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/scenebootdemo/rewarded_video_button.h"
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
    GameObject* panel = SceneBuilding::panel(ui, "AdTestPanel", "Scene boot demo",
                                             engine::Color(0.12f, 0.30f, 0.22f, 1.0f));
    // A button that asks for a rewarded video and the line that tells how it ended.
    GameObject* videoButton = SceneBuilding::child(panel, "VideoButton");
    auto* rect = videoButton->addComponent<engine::RectTransform>();
    rect->setSizeDelta(engine::Vector2(800.0f, 160.0f));
    videoButton->addComponent<engine::Image>()->setColor(engine::Color(0.96f, 0.58f, 0.16f, 1.0f));
    SceneBuilding::label(videoButton, "Label", "Watch a video", 56)
        ->setColor(engine::Color(0.08f, 0.08f, 0.12f, 1.0f));
    GameObject* result = SceneBuilding::child(panel, "VideoResult");
    auto* resultRect = result->addComponent<engine::RectTransform>();
    resultRect->setSizeDelta(engine::Vector2(900.0f, 120.0f));
    resultRect->setAnchoredPosition(engine::Vector2(0.0f, -200.0f));
    auto* video = videoButton->addComponent<RewardedVideoButton>();
    video->resultLabel = SceneBuilding::label(result, "Text", "", 48);
    videoButton->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(video), "buttonWasPressed");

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
