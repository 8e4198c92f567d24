#include "shell/scenes/boot_scenes.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/text_asset.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/boot/application_pause_controller.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/boot_scene_loader.h"
#include "framework/core/boot/build_time_config.h"
#include "framework/core/boot/build_time_setup.h"
#include "framework/core/boot/playtime_controller.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/config/configuration_controller.h"
#include "framework/core/config/configuration_controller_booter.h"
#include "framework/core/config/remote_settings_controller.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/storage/internet_reachability.h"
#include "framework/core/time/cloud_time.h"
#include "framework/core/time/segment_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/sound/sound_booter.h"
#include "framework/presentation/sound/sound_event_player.h"
#include "framework/presentation/sound/sound_scene.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "shell/flow/game_flow_controller.h"
#include "shell/flow/game_picker_panel.h"
#include "shell/flow/scene_load_button.h"

using engine::GameObject;
using engine::Ref;
using engine::Scene;

namespace {

// The configuration text, in the assets folder.
constexpr std::string_view kConfigurationFile = "configuration.txt";

GameObject* child(GameObject* parent, std::string name) {
    return GameObject::create(std::move(name), parent->transform());
}

// A root canvas that fills the screen, laid out for a portrait phone.
GameObject* rootCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject* object = scene.createObject(std::move(name));
    object->addComponent<engine::RectTransform>();
    auto* canvas = object->addComponent<engine::Canvas>();
    canvas->setSortingOrder(sortingOrder);
    auto* scaler = object->addComponent<engine::CanvasScaler>();
    scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution(engine::Vector2(1080.0f, 1920.0f));  // tuning value
    return object;
}

// A full-screen panel with a title text.
GameObject* panel(GameObject* parent, std::string name, std::string title) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    rect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    rect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
    object->addComponent<PanelMover>();
    GameObject* label = child(object, "Title");
    label->addComponent<engine::RectTransform>();
    label->addComponent<engine::Text>()->setText(std::move(title));
    return object;
}

void buildBootScene(Scene& scene, const BootScenes::Options& options) {
    GameObject* settings = scene.createObject("BuildSettings");
    auto* config = settings->addComponent<BuildTimeConfig>();
    config->commandLineArgs = options.buildFlags;
    // The boot scene's own flags (tuning values).
    for (const char* token : {"-productName", "Arcade"}) {
        config->commandLineArgs.emplace_back(token);
    }
    config->gameScenes = {std::string(BootScenes::kDemo)};
    auto* setup = settings->addComponent<BuildTimeSetup>();
    setup->buildTimeConfigTemplate = config;

    auto* loader = scene.createObject("BootSceneLoader")->addComponent<BootSceneLoader>();
    loader->scenesToBoot = {std::string(BootScenes::kFramework),
                            std::string(BootScenes::kLoadingScreen)};
    loader->defaultActiveScene = std::string(BootScenes::kFramework);
    loader->buildTimeSetup = setup;
}

void buildFrameworkScene(Scene& scene) {
    GameObject* services = scene.createObject("FrameworkServices");
    services->addComponent<AnimationHelper>();
    services->addComponent<ApplicationPauseController>();

    GameObject* remote = scene.createObject("RemoteSettings");
    remote->addComponent<RemoteSettingsController>();
    GameObject* gameState = scene.createObject("GameState");
    gameState->addComponent<GameStateController>();
    GameObject* segments = scene.createObject("Segments");
    segments->addComponent<SegmentController>();
    GameObject* cloudTime = scene.createObject("CloudTime");
    cloudTime->addComponent<CloudTime>();
    GameObject* reachability = scene.createObject("InternetReachability");
    reachability->addComponent<InternetReachability>();

    GameObject* configuration = scene.createObject("Configuration");
    configuration->addComponent<ConfigurationController>()->localConfig =
        engine::TextAsset::load(kConfigurationFile);
    configuration->addComponent<ConfigurationControllerBooter>();

    GameObject* sound = SoundScene::build(scene);

    auto* flow = scene.createObject("GameFlow")->addComponent<GameFlowController>();

    auto* boot = scene.createObject("BootController")->addComponent<BootController>();
    boot->preBootEvent.addListener(Ref<engine::Component>(flow), "preBoot");
    boot->gameStartEvent.addListener(Ref<engine::Component>(flow), "gameStartAfterLoad");
    // Remote values and the saved state (with the player's segments, kept in it) first;
    // network time and the internet check read their addresses from configuration.
    boot->preConfigBootChain = {remote, gameState, segments};
    boot->configBooter = configuration;
    boot->postConfigBootChain = {sound, cloudTime, reachability};

    // The menu: the main panel and the game picker with its template button.
    GameObject* ui = rootCanvas(scene, "MenuCanvas", 0);
    auto* menu = ui->addComponent<MenuController>();
    menu->panelHelper = ui->addComponent<PanelHelper>();
    menu->myRect = ui->getComponent<engine::RectTransform>();
    menu->myScaler = ui->getComponent<engine::CanvasScaler>();

    panel(ui, "MainMenu", "Arcade");

    GameObject* picker = panel(ui, "GamePickerPanel", "Choose a game");
    auto* pickerPanel = picker->addComponent<GamePickerPanel>();
    GameObject* buttonObject = child(picker, "SceneButton");
    auto* buttonRect = buttonObject->addComponent<engine::RectTransform>();
    buttonRect->setSizeDelta(engine::Vector2(600.0f, 120.0f));  // tuning value
    auto* button = buttonObject->addComponent<engine::Button>();
    auto* sceneButton = buttonObject->addComponent<SceneLoadButton>();
    GameObject* label = child(buttonObject, "Label");
    label->addComponent<engine::RectTransform>();
    sceneButton->nameLabel = label->addComponent<engine::Text>();
    button->onClick().addListener(Ref<engine::Component>(sceneButton), "buttonWasPressed");
    auto* click = buttonObject->addComponent<SoundOnClickButton>();
    click->soundKey = "UI_Button_Press";
    button->onClick().addListener(Ref<engine::Component>(click), "onPointerClick");
    pickerPanel->firstButton = sceneButton;
}

void buildLoadingScreen(Scene& scene) {
    GameObject* screen = rootCanvas(scene, "LoadingScreen", 100);
    GameObject* intro = child(screen, "Intro");
    auto* introAnimator = intro->addComponent<SimpleAnimator>();
    introAnimator->duration = 0.5f;  // tuning value
    GameObject* close = child(screen, "Close");
    auto* closeAnimator = close->addComponent<SimpleAnimator>();
    closeAnimator->duration = 0.25f;  // tuning value
    auto* loading = screen->addComponent<BootLoadingPanel>();
    loading->bootAnimation = introAnimator;
    loading->closeAnimation = closeAnimator;
    loading->rootUIObjectToDestroy = screen;
}

void buildDemoScene(Scene& scene) {
    GameObject* ui = scene.createObject("GameUI");
    ui->addComponent<engine::RectTransform>();
    ui->addComponent<engine::Canvas>();
    ui->addComponent<SubMenuController>();
    panel(ui, "AdTestPanel", "Scene boot demo");

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<PlaytimeController>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {analytics, ui};
    booter->gameSpecificConfig = std::string(BootScenes::kDemo);
    booter->gameStartObject = control;
}

}  // namespace

void BootScenes::registerScenes(engine::SceneManager& scenes, const Options& options) {
    scenes.registerScene(std::string(kBoot),
                         [options](Scene& scene) { buildBootScene(scene, options); });
    scenes.registerScene(std::string(kFramework), buildFrameworkScene);
    scenes.registerScene(std::string(kLoadingScreen), buildLoadingScreen);
    scenes.registerScene(std::string(kDemo), buildDemoScene);
}
