#include "engine/core/scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/playtime_controller.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/scenebootdemo/demo_menu.h"
#include "games/scenebootdemo/demo_progress.h"
#include "games/scenebootdemo/rewarded_video_button.h"
#include "games/scenebootdemo/scene_boot_demo.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/challenges/challenge_panels.h"
#include "shell/collection/collection_controller.h"
#include "shell/collection/collection_panels.h"
#include "shell/scenes/progress_panels.h"
#include "shell/scenes/scene_building.h"
#include "shell/ui/grid_layout_settings.h"

using engine::GameObject;
using engine::Scene;

namespace SceneBootDemo {

namespace {

using SceneBuilding::child;
using SceneBuilding::label;

// A button of the first panel showing the localised text of `key`, its press bound by name
// to `operation` of `target`.
engine::GameObject* menuButton(engine::GameObject* parent, std::string name, std::string key,
                               engine::Vector2 position, engine::Component* target,
                               const char* operation) {
    engine::GameObject* object =
        SceneBuilding::box(parent, std::move(name), {800.0f, 160.0f}, position);
    object->addComponent<engine::Image>()->setColor(SceneBuilding::kButtonColor);
    SceneBuilding::localizedLabel(object, "Label", std::move(key), 56)
        ->setColor(SceneBuilding::kButtonLabelColor);
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(target), operation);
    return object;
}

void buildScene(Scene& scene) {
    // Laid out on the 1080 x 1920 reference screen, as the shell's menu, shrunk to a wider
    // window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    // A green backdrop tells the demo apart from the picker (tuning value).
    GameObject* panel = SceneBuilding::panel(ui, "AdTestPanel", "demo_title",
                                             engine::Color(0.12f, 0.30f, 0.22f, 1.0f));
    // The shared options button in its corner opens the options over this panel.
    panel->addComponent<UIPanelButtonSettings>()->showOptions = true;
    // A button that asks for a rewarded video and the line that tells how it ended.
    GameObject* videoButton = SceneBuilding::child(panel, "VideoButton");
    auto* rect = videoButton->addComponent<engine::RectTransform>();
    rect->setSizeDelta(engine::Vector2(800.0f, 160.0f));
    videoButton->addComponent<engine::Image>()->setColor(SceneBuilding::kButtonColor);
    SceneBuilding::localizedLabel(videoButton, "Label", "demo_watch_video", 56)
        ->setColor(SceneBuilding::kButtonLabelColor);
    GameObject* result = SceneBuilding::child(panel, "VideoResult");
    auto* resultRect = result->addComponent<engine::RectTransform>();
    resultRect->setSizeDelta(engine::Vector2(900.0f, 120.0f));
    resultRect->setAnchoredPosition(engine::Vector2(0.0f, -200.0f));
    auto* video = videoButton->addComponent<RewardedVideoButton>();
    video->resultLabel = SceneBuilding::label(result, "Text", "", 48);
    videoButton->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(video), "buttonWasPressed");

    // The collection and the challenges the scene builds, each behind a button.
    auto* menu = panel->addComponent<DemoMenu>();
    menuButton(panel, "CollectionButton", "collection_title", {0.0f, -420.0f}, menu,
               "collectionButtonWasPressed");
    menuButton(panel, "ChallengesButton", "challenges_title", {0.0f, -620.0f}, menu,
               "challengesButtonWasPressed");
    ProgressPanels::buildCollectionPanels(ui);
    ProgressPanels::buildChallengePanels(ui);
    // The autotest bot presses the panel's buttons at random (the progress panels carry
    // their own tasks).
    panel->addComponent<AutotestRandomPick>();

    GameObject* progress = scene.createObject("Progress");
    auto* storage = progress->addComponent<GameSpecificStorage>();
    // The demo offers every player toggle in its options (tuning values).
    storage->showScreenShake = true;
    storage->showVibrate = true;
    storage->googlePlayLeaderboardID = "scenebootdemo_high_scores";
    storage->collectibleIcons = {"icon_star", "icon_play", "icon_pause", "icon_back"};
    progress->addComponent<ChallengeManager>();
    progress->addComponent<CollectionController>();
    GameObject* collectionBoot = scene.createObject("CollectionBooter");
    collectionBoot->addComponent<CollectionControllerBooter>();
    GameObject* demoProgress = scene.createObject("DemoProgress");
    demoProgress->addComponent<DemoProgress>();

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<PlaytimeController>();
    control->addComponent<DemoProgress>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {analytics, ui, collectionBoot, demoProgress};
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
    game.localizationFolder = "games/scenebootdemo/localization";
    return game;
}

}  // namespace SceneBootDemo
