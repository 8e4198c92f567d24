#include "engine/core/scene.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/template/template.h"
#include "games/template/template_panels.h"
#include "shell/moregames/more_games_views.h"
#include "shell/scenes/scene_building.h"
#include "shell/ui/ad_test_panel.h"
#include "shell/ui/camera_adjusters.h"

using engine::GameObject;
using engine::Scene;
using engine::Vector2;

namespace Template {

namespace {

using SceneBuilding::box;
using SceneBuilding::label;

// The rest of the look (tuning values).
constexpr engine::Color kBanner{0.22f, 0.40f, 0.62f, 1.0f};
constexpr Vector2 kButtonSize{700.0f, 140.0f};

// A button drawn with the button image showing the localised text of `key`, its press bound
// by name to `operation` of `target` (the name resolves to the most-derived operation of the
// target's class).
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position,
                   engine::Component* target, const char* operation, Vector2 size = kButtonSize) {
    GameObject* object = box(parent, std::move(name), size, position);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(kButton);
    object->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(target), operation);
    SceneBuilding::localizedLabel(object, "Label", std::move(key), 52)
        ->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

// An offer banner of the game-over panel with its button (the texts are localisation keys).
GameObject* banner(GameObject* parent, std::string name, std::string text, std::string action,
                   engine::Component* target, const char* operation) {
    GameObject* object = box(parent, std::move(name), {900.0f, 220.0f}, {0.0f, -120.0f});
    object->addComponent<engine::Image>()->setColor(kBanner);
    GameObject* caption = box(object, "Caption", {560.0f, 200.0f}, {-150.0f, 0.0f});
    SceneBuilding::localizedLabel(caption, "Text", std::move(text), 44);
    button(object, "Button", std::move(action), {280.0f, 0.0f}, target, operation,
           {280.0f, 120.0f});
    return object;
}

void buildMainMenu(GameObject* ui) {
    GameObject* panel = SceneBuilding::panel(ui, "MainMenu", "template_title", kBackground);
    auto* menu = panel->addComponent<MainMenuUI>();
    // The shared options button in its corner opens the options, as on the picker.
    panel->addComponent<UIPanelButtonSettings>()->showOptions = true;
    button(panel, "PlayButton", "button_play", {0.0f, 300.0f}, menu, "PlayButtonWasPressed");
    GameObject* more = button(panel, "MoreGamesButton", "more_games_title", {0.0f, 120.0f}, menu,
                              "MoreGamesButtonWasPressed");
    menu->moreGamesButton = more->getComponent<engine::Button>();
    GameObject* badge = box(more, "UpdateBadge", {70.0f, 70.0f}, {330.0f, 50.0f});
    badge->addComponent<engine::VectorImage>()->setImageName("icon_star");
    menu->moreGamesUpdateBadge = badge;
    button(panel, "ShareButton", "button_share", {0.0f, -60.0f}, menu, "ShareButtonWasPressed");
    button(panel, "LeaderboardButton", "button_leaderboard", {0.0f, -240.0f}, menu,
           "LeaderboardButtonWasPressed");
    button(panel, "OptionsButton", "options_title", {0.0f, -420.0f}, menu,
           "OptionsButtonWasPressed");
    button(panel, "CreditsButton", "credits_title", {0.0f, -600.0f}, menu,
           "CreditsButtonWasPressed");
    // The autotest bot plays the menu, but never follows the store link out of the game, and
    // leaves the starter's round (it has nothing to play) and its share, which logs an error
    // until a game hooks it up.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"MoreGamesButton", "PlayButton",
                                                                "ShareButton"};
}

void buildGameView(GameObject* ui) {
    GameObject* panel = SceneBuilding::panel(ui, "GameView", "template_playing", kBackground);
    auto* view = panel->addComponent<GameViewUI>();
    // The view's own options button stands in for the shared one.
    panel->addComponent<UIPanelButtonSettings>();
    button(panel, "EndRoundButton", "template_end_round", {0.0f, -520.0f}, view,
           "EndRoundButtonWasPressed");
    button(panel, "OptionsButton", "options_title", {0.0f, -700.0f}, view,
           "OptionsButtonWasPressed");
    auto* score =
        box(panel, "Score", {600.0f, 120.0f}, {0.0f, 600.0f})->addComponent<GameScoreDisplay>();
    score->ScoreText = label(score->gameObject(), "Text", "0", 72);
    auto* coins = box(panel, "Coins", {600.0f, 100.0f}, {0.0f, 480.0f})->addComponent<CoinCount>();
    coins->CoinCountText = label(coins->gameObject(), "Text", "0", 56);
    // In a round the bot may open the in-game options, which pauses.
    panel->addComponent<AutotestRandomPick>();
}

void buildGameOver(GameObject* ui) {
    GameObject* panel = SceneBuilding::panel(ui, "GameOver", "game_over_title", kBackground);
    panel->addComponent<UIPanelButtonSettings>();
    auto* over = panel->addComponent<GameOverUI>();
    over->yourScoreText =
        label(box(panel, "YourScore", {600.0f, 140.0f}, {0.0f, 560.0f}), "Text", "0", 96);
    over->highestScoreText =
        label(box(panel, "Best", {600.0f, 100.0f}, {0.0f, 420.0f}), "Text", "0", 56);
    over->coinDoublerBanner = banner(panel, "CoinDoublerBanner", "double_your_coins",
                                     "button_watch", over, "DoubleCoinsButtonWasPressed");
    over->continueBanner = banner(panel, "ContinueBanner", "keep_going", "button_watch", over,
                                  "ContinueButtonWasPressed");
    over->signupForMailingListBanner = banner(panel, "MailingListBanner", "mailing_list_offer",
                                              "button_sign_up", over, "mailingListWasPressed");
    GameObject* moreGames = box(panel, "MoreGamesBanner", {900.0f, 220.0f}, {0.0f, -120.0f});
    moreGames->addComponent<engine::Image>()->setColor(kBanner);
    auto* moreView = moreGames->addComponent<MoreGamesAdBanner>();
    moreView->contentRect = moreGames->getComponent<engine::RectTransform>();
    moreView->label = label(moreGames, "Text", "", 44);
    moreGames->addComponent<engine::Button>()->onClick().addListener(
        engine::Ref<engine::Component>(moreView), "GoToLink");
    over->moreGamesBanner = moreGames;
    over->rateButton = button(panel, "RateButton", "button_rate_us", {0.0f, -420.0f}, over,
                              "RateUsButtonWasPressed");
    over->shareButton = button(panel, "ShareButton", "button_share", {0.0f, -420.0f}, over,
                               "ShareButtonWasPressed");
    button(panel, "LeaderboardButton", "button_leaderboard", {0.0f, -600.0f}, over,
           "LeaderboardButtonWasPressed");
    button(panel, "PlayButton", "button_menu", {0.0f, -780.0f}, over, "PlayButtonWasPressed");
    // Rating and the cross-promotion banner lead out of the game.
    panel->addComponent<AutotestRandomPick>()->exclusionList = {"RateButton", "MoreGamesBanner"};

    // The mailing-list banner's sign-up, over the game-over panel.
    GameObject* signup =
        SceneBuilding::panel(ui, "MailingListSignupPanel", "mailing_list_offer", kBackground);
    signup->getComponent<PanelMover>()->panelIsModal = true;
    auto* signupUI = signup->addComponent<MailingListSignupUI>();
    button(signup, "OKButton", "button_sign_up", {0.0f, -200.0f}, signupUI, "OKButtonWasPressed");
    button(signup, "CancelButton", "button_back", {0.0f, -400.0f}, signupUI,
           "CancelButtonWasPressed");
    // The sign-up page leads out of the game.
    signup->addComponent<AutotestRandomPick>()->exclusionList = {"OKButton"};
}

// The game's own options ("Options", apart from the shell's "OptionsMenu") lead to the
// developer options.
void buildOptions(GameObject* ui) {
    GameObject* options = SceneBuilding::panel(ui, "Options", "template_game_options", kBackground);
    options->addComponent<UIPanelButtonSettings>()->showClose = true;
    options->addComponent<AutotestJustClose>();
    GameObject* dev =
        SceneBuilding::panel(ui, "DevOptionsPanel", "template_developer_options", kBackground);
    auto* devOptions = dev->addComponent<DevOptionsUI>();
    // The advertising checks: an interstitial, a rewarded video and how it ended.
    auto* adTest = dev->addComponent<AdTestPanel>();
    adTest->status = label(box(dev, "AdStatus", {900.0f, 100.0f}, {0.0f, 400.0f}), "Text", "", 48);
    button(dev, "InterstitialButton", "template_interstitial", {0.0f, 220.0f}, adTest,
           "showInterstitialWasPressed");
    button(dev, "RewardedButton", "template_rewarded_video", {0.0f, 40.0f}, adTest,
           "showRewardedWasPressed");
    auto* buttonTest = dev->addComponent<ButtonTestScript>();
    button(dev, "ButtonTest", "template_button_test", {0.0f, -140.0f}, buttonTest,
           "MyButtonWasClicked");
    button(dev, "CloseButton", "button_close", {0.0f, -700.0f}, devOptions,
           "CloseButtonWasPressed");
    dev->addComponent<AutotestRandomPick>();
    GameObject* credits = SceneBuilding::panel(ui, "CreditsPanel", "credits_title", kBackground);
    credits->addComponent<UIPanelButtonSettings>()->showClose = true;
    credits->addComponent<AutotestJustClose>();
    SceneBuilding::localizedLabel(box(credits, "Names", {900.0f, 300.0f}, {0.0f, 0.0f}), "Text",
                                  "template_credits", 52);
}

void buildScene(Scene& scene) {
    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildMainMenu(ui);
    buildGameView(ui);
    buildGameOver(ui);
    buildOptions(ui);

    GameObject* progress = scene.createObject("Progress");
    auto* storage = progress->addComponent<GameSpecificStorage>();
    storage->postgameShareMessageKeys = {"template_share_postgame"};

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();

    GameObject* control = scene.createObject("GameControl");
    control->addComponent<TemplateControl>();

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    booter->bootChain = {analytics, ui};
    // No configuration script of its own: a game that needs one names it here and puts it in
    // assets/games/<name>/configuration.txt (see docs/adding-a-game.md).
    booter->gameStartObject = control;
}

}  // namespace

GameModule module() {
    GameModule game;
    game.name = "Template";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.localizationFolder = "games/template/localization";
    return game;
}

}  // namespace Template
