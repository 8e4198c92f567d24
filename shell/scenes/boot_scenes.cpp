#include "shell/scenes/boot_scenes.h"

#include <optional>
#include <string>
#include <utility>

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
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/boot_scene_loader.h"
#include "framework/core/boot/build_time_config.h"
#include "framework/core/boot/build_time_setup.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/configuration_controller_booter.h"
#include "framework/core/commands/remote_settings_controller.h"
#include "framework/core/log/set_zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/core/time/segment_controller.h"
#include "framework/core/time/time_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/localization/boot_localization.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/sound/sound_booter.h"
#include "framework/presentation/sound/sound_event_player.h"
#include "framework/presentation/sound/sound_scene.h"
#include "framework/services/ads/ad_network_controller_booter.h"
#include "framework/services/autotest/autotest_task.h"
#include "shell/achievements/achievement_controller.h"
#include "shell/flow/game_flow_controller.h"
#include "shell/flow/game_picker_panel.h"
#include "shell/flow/scene_load_button.h"
#include "shell/scenes/autotest_scene.h"
#include "shell/scenes/outreach_scene.h"
#include "shell/scenes/scene_building.h"
#include "shell/scenes/standard_panels.h"
#include "shell/support/code_redeem_controller.h"
#include "shell/support/deep_link_controller.h"

using engine::GameObject;
using engine::Ref;
using engine::Scene;
using SceneBuilding::child;
using SceneBuilding::label;
using SceneBuilding::panel;
using SceneBuilding::panelBackdrop;
using SceneBuilding::rootCanvas;

namespace {

// The configuration text, in the assets folder.
constexpr std::string_view kConfigurationFile = "configuration.txt";

// The application's configuration text followed by each game's configuration scripts.
std::optional<engine::TextAsset> configurationText(const GameModules& games) {
    std::optional<engine::TextAsset> config = engine::TextAsset::load(kConfigurationFile);
    if (!config) return config;
    std::string text = config->text();
    for (const GameModule& game : games) {
        if (game.configurationAsset.empty()) continue;
        if (std::optional<std::string> block = engine::Assets::readText(game.configurationAsset)) {
            if (!text.empty() && text.back() != '\n') text += '\n';
            text += *block;
        }
    }
    return engine::TextAsset(config->name(), std::move(text));
}

// A menu panel's title keeps clear of the shared corner buttons (close or back on the left,
// options on the right): it wraps inside the space between them instead of running under
// them.
void keepTitleClearOfCornerButtons(GameObject* panelObject) {
    engine::Transform* title = panelObject->transform()->find("TitleBar/Title");
    if (title == nullptr) return;
    auto* rect = title->gameObject()->getComponent<engine::RectTransform>();
    const float side =
        StandardPanels::kCornerButtonMargin * 2.0f + StandardPanels::kCornerButtonSize;
    rect->setOffsetMin(engine::Vector2(side, rect->offsetMin().y));
    rect->setOffsetMax(engine::Vector2(-side, rect->offsetMax().y));
}

// The picker's list: a scroll view from below the title bar to the panel's bottom, its
// content a grid that fits as many columns as the width allows and grows with its rows.
// Under a window too short for every row the list scrolls by wheel and drag; the title bar,
// drawn over the list, hides the rows scrolled up behind it and takes their presses.
engine::Transform* buildPickerList(GameObject* picker) {
    GameObject* view = child(picker, "SceneList");
    auto* viewRect = view->addComponent<engine::RectTransform>();
    viewRect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    viewRect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    viewRect->setAnchoredPosition(engine::Vector2(0.0f, 0.0f));
    viewRect->setOffsetMin(
        engine::Vector2(BootScenes::kPickerListMargin, BootScenes::kPickerListMargin));
    viewRect->setOffsetMax(
        engine::Vector2(-BootScenes::kPickerListMargin, -BootScenes::kPickerListTop));
    // Invisible, but a raycast target: a drag or a wheel between the buttons scrolls too.
    view->addComponent<engine::Image>()->setColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    auto* scroll = view->addComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    scroll->scrollSensitivity = BootScenes::kButtonHeight + BootScenes::kButtonSpacing;

    GameObject* content = child(view, "Content");
    auto* contentRect = content->addComponent<engine::RectTransform>();
    contentRect->setAnchorMin(engine::Vector2(0.0f, 1.0f));
    contentRect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    contentRect->setPivot(engine::Vector2(0.5f, 1.0f));
    contentRect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
    contentRect->setAnchoredPosition(engine::Vector2(0.0f, 0.0f));
    auto* grid = content->addComponent<engine::GridLayoutGroup>();
    grid->setCellSize(engine::Vector2(BootScenes::kButtonWidth, BootScenes::kButtonHeight));
    grid->setSpacing(engine::Vector2(BootScenes::kButtonSpacing, BootScenes::kButtonSpacing));
    grid->setConstraint(engine::GridLayoutGroup::Constraint::Flexible);
    grid->setFitsHeight(true);
    scroll->content = contentRect;

    // The title bar over the list: the panel's own look behind the title.
    engine::Transform* bar = picker->transform()->find("TitleBar");
    if (bar != nullptr) {
        GameObject* cover = child(bar->gameObject(), "Cover");
        auto* coverRect = cover->addComponent<engine::RectTransform>();
        coverRect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
        coverRect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
        coverRect->setSizeDelta(engine::Vector2(0.0f, BootScenes::kPickerListTop - 300.0f));
        coverRect->setPivot(engine::Vector2(0.5f, 1.0f));
        coverRect->setAnchoredPosition(engine::Vector2(0.0f, 0.0f));
        auto* shape = cover->addComponent<engine::VectorImage>();
        shape->setImageName(std::string(SceneBuilding::kPanelImage));
        shape->setColor(BootScenes::kMenuBackground);
        cover->transform()->setAsFirstSibling();  // behind the title's text
        bar->setAsLastSibling();
    }
    return content->transform();
}

void buildBootScene(Scene& scene, const BootScenes::Options& options) {
    GameObject* settings = scene.createObject("BuildSettings");
    // Warnings and errors reach the console unless the run asks for another level;
    // "-verboselogging yes" turns everything on later in the boot.
    settings->addComponent<SetZDebug>(options.logLevel.value_or(ZDebug::LogLevel::WarningAndAbove));
    auto* config = settings->addComponent<BuildTimeConfig>();
    config->commandLineArgs = options.buildFlags;
    // The boot scene's own flags (tuning values).
    for (const char* token : {"-productName", "Arcade"}) {
        config->commandLineArgs.emplace_back(token);
    }
    for (const GameModule& game : options.games) {
        config->gameScenes.insert(config->gameScenes.end(), game.pickerScenes.begin(),
                                  game.pickerScenes.end());
    }
    auto* setup = settings->addComponent<BuildTimeSetup>();
    setup->buildTimeConfigTemplate = config;

    auto* loader = scene.createObject("BootSceneLoader")->addComponent<BootSceneLoader>();
    loader->scenesToBoot = {std::string(BootScenes::kFramework),
                            std::string(BootScenes::kLoadingScreen)};
    loader->defaultActiveScene = std::string(BootScenes::kFramework);
    loader->buildTimeSetup = setup;
}

void buildFrameworkScene(Scene& scene, const GameModules& games, const std::string& openedLink) {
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

    // Achievements: "defineAchievement" is registered before the boot script runs; one
    // handler template, the plain counter.
    GameObject* achievements = scene.createObject("Achievements");
    auto* achievementController = achievements->addComponent<AchievementController>();
    GameObject* counter = child(achievements, "CounterAchievementTemplate");
    achievementController->handlerTemplates.emplace_back(
        counter->addComponent<AchievementHandler>());
    counter->setActive(false);
    achievements->addComponent<AchievementControllerBooter>();

    GameObject* configuration = scene.createObject("Configuration");
    configuration->addComponent<ConfigurationController>()->localConfig = configurationText(games);
    configuration->addComponent<ConfigurationControllerBooter>();

    GameObject* sound = SoundScene::build(scene);

    auto* flow = scene.createObject("GameFlow")->addComponent<GameFlowController>();

    auto* boot = scene.createObject("BootController")->addComponent<BootController>();
    boot->preBootEvent.addListener(Ref<engine::Component>(flow), "preBoot");
    boot->gameStartEvent.addListener(Ref<engine::Component>(flow), "gameStartAfterLoad");
    // Remote values and the saved state (with the player's segments, kept in it) first;
    // network time and the internet check read their addresses from configuration.
    boot->preConfigBootChain = {remote, gameState, segments, achievements};
    boot->configBooter = configuration;
    // Localisation reads its start switches and patch from configuration; the clocks load
    // from the saved state.
    std::vector<std::string> gameTexts;
    for (const GameModule& game : games)
        if (!game.localizationFolder.empty()) gameTexts.push_back(game.localizationFolder);
    GameObject* localization = addLocalization(scene, gameTexts);
    GameObject* time = scene.createObject("TimeController");
    time->addComponent<TimeController>();
    // The shared object pool; game scenes reach it through ObjectFactory::getObject and
    // pooledObject(template). Its templates are the games' own.
    GameObject* objectFactory = scene.createObject("ObjectFactory");
    objectFactory->addComponent<ObjectFactory>();
    // Advertising reads its switches from configuration and starts its network later.
    GameObject* ads = scene.createObject("AdNetwork");
    ads->addComponent<AdNetworkControllerBooter>();
    boot->postConfigBootChain = {sound, cloudTime,     reachability, localization,
                                 time,  objectFactory, ads};

    // The menu: the main panel and the game picker with its template button.
    GameObject* ui = rootCanvas(scene, "MenuCanvas", 0);
    auto* menu = ui->addComponent<MenuController>();
    menu->panelHelper = ui->addComponent<PanelHelper>();
    menu->myRect = ui->getComponent<engine::RectTransform>();
    menu->myScaler = ui->getComponent<engine::CanvasScaler>();

    scene.createObject("EventSystem")->addComponent<engine::EventSystem>();

    // The menus show the shared options button in their corner.
    GameObject* mainMenu = panel(ui, "MainMenu", "app_title", BootScenes::kMenuBackground);
    mainMenu->addComponent<UIPanelButtonSettings>()->showOptions = true;
    keepTitleClearOfCornerButtons(mainMenu);
    mainMenu->addComponent<AutotestRandomPick>();

    GameObject* picker =
        panel(ui, "GamePickerPanel", "game_picker_title", BootScenes::kMenuBackground);
    picker->addComponent<UIPanelButtonSettings>()->showOptions = true;
    keepTitleClearOfCornerButtons(picker);
    auto* pickerPanel = picker->addComponent<GamePickerPanel>();
    // The bot picks a game at random.
    picker->addComponent<AutotestRandomPick>();
    engine::Transform* list = buildPickerList(picker);
    GameObject* buttonObject = child(list->gameObject(), "SceneButton");
    auto* buttonRect = buttonObject->addComponent<engine::RectTransform>();
    buttonRect->setSizeDelta(engine::Vector2(BootScenes::kButtonWidth, BootScenes::kButtonHeight));
    auto* buttonShape = buttonObject->addComponent<engine::VectorImage>();
    buttonShape->setImageName(std::string(SceneBuilding::kButtonImage));
    buttonShape->setColor(BootScenes::kButtonColor);
    auto* button = buttonObject->addComponent<engine::Button>();
    auto* sceneButton = buttonObject->addComponent<SceneLoadButton>();
    sceneButton->nameLabel = label(buttonObject, "Label", "", BootScenes::kButtonFontSize);
    sceneButton->nameLabel->setColor(SceneBuilding::kButtonLabelColor);
    button->onClick().addListener(Ref<engine::Component>(sceneButton), "buttonWasPressed");
    auto* click = buttonObject->addComponent<SoundOnClickButton>();
    click->soundKey = "UI_Button_Press";
    button->onClick().addListener(Ref<engine::Component>(click), "onPointerClick");
    pickerPanel->firstButton = sceneButton;

    StandardPanels::build(scene, ui, menu);

    // Rate-me loads the player's answers from the saved state; the cross-promotion feed
    // reads its switches and hosts from configuration.
    const OutreachScene::BootItems outreach = OutreachScene::build(scene, ui);
    boot->postConfigBootChain.push_back(outreach.rateMe);
    boot->postConfigBootChain.push_back(outreach.moreGames);

    // Support codes: the redemption client serves every game scene; the deep-link item
    // reads the link scheme from configuration.
    GameObject* support = scene.createObject("Support");
    support->addComponent<CodeRedeemController>();
    support->addComponent<DeepLinkController>()->launchLink = openedLink;
    boot->postConfigBootChain.push_back(support);

    // The autotest bot, in mode none until a tool or the command line starts it.
    boot->postConfigBootChain.push_back(AutotestScene::build(scene, menu));
}

void buildLoadingScreen(Scene& scene) {
    GameObject* screen = rootCanvas(scene, "LoadingScreen", 100);
    GameObject* backdrop = panelBackdrop(screen, BootScenes::kLoadingBackground);
    // Shown before the texts have loaded: English until the language is set.
    engine::Text* loadingText = label(backdrop, "Loading", "Loading", 72);
    loadingText->gameObject()->addComponent<LocalizedUIText>()->key = "loading";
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

}  // namespace

void BootScenes::registerScenes(engine::SceneManager& scenes, const Options& options) {
    scenes.registerScene(std::string(kBoot),
                         [options](Scene& scene) { buildBootScene(scene, options); });
    scenes.registerScene(std::string(kFramework),
                         [games = options.games, link = options.openedLink](Scene& scene) {
                             buildFrameworkScene(scene, games, link);
                         });
    scenes.registerScene(std::string(kLoadingScreen), buildLoadingScreen);
    for (const GameModule& game : options.games) {
        for (const GameModule::Scene& scene : game.scenes)
            scenes.registerScene(scene.name, scene.build);
    }
}
