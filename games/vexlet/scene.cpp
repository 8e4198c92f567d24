/*
 * Builds the game's whole scene in code: the panels, the stored progress, the sounds, the cameras
 * and one puzzle for each authored track. Each build function creates its objects, fills the
 * component fields that refer to them and binds button presses by method name, so those strings
 * have to match the handlers. Panels are likewise opened by name. buildScene calls the builders
 * and joins their results, making an object before the component that needs a pointer to it, and
 * ends with the boot chain. The module function offers that builder to the shell together with the
 * configuration and localisation paths.
 */
#include "engine/core/scene.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/text_asset.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/boot/scene_booter.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/simple_animation_members.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/motion/camera_shake.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/presentation/sound/sound_event.h"
#include "framework/presentation/sound/sound_library.h"
#include "framework/presentation/spline/bezier_spline.h"
#include "framework/presentation/spline/bezier_spline_mesh.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/shared/game_layers.h"
#include "games/shared/game_sound_library.h"
#include "games/vexlet/keyboard_controls.h"
#include "games/vexlet/particle_renderer.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/puzzle.h"
#include "games/vexlet/puzzle_setup.h"
#include "games/vexlet/vexlet.h"
#include "games/vexlet/vexlet_panels.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/challenges/challenge_panels.h"
#include "shell/moregames/more_games_views.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;

namespace Vexlet {

namespace {

using SceneBuilding::box;
using SceneBuilding::child;

// The look (tuning values): the menus' backdrop, the buttons, the offer banners, the
// window over the track.
constexpr Color kBackground{0.12f, 0.16f, 0.26f, 1.0f};
constexpr Color kBanner{0.22f, 0.40f, 0.62f, 1.0f};
constexpr Color kWindowColour{1.0f, 0.97f, 0.80f, 1.0f};
constexpr Color kDefaultCameraBackground{0.10f, 0.11f, 0.16f, 1.0f};
constexpr Vector2 kButtonSize{700.0f, 140.0f};
// The world (tuning values): the camera shows 14 units from top to bottom; the ribbons'
// half-widths and depths (nearer the camera is smaller z).
constexpr float kCameraSize = 7.0f;
constexpr float kTrackWidth = 0.30f;
// Broader than the track (0.38 against 0.30), so the window's rim shows on both sides of the
// ribbon.
constexpr float kWindowWidth = 0.38f;

// A text of the current language, filled from the localisation key.
engine::Text* text(GameObject* parent, std::string name, std::string key, int size) {
    // The label starts blank; the localiser added to the same object holds the pointer through
    // which the text is written.
    engine::Text* t = SceneBuilding::label(parent, std::move(name), "", size);
    auto* localized = t->gameObject()->addComponent<LocalizedUIText>();
    localized->key = std::move(key);
    localized->myText = t;
    return t;
}

// A button drawn with the button image, its press bound by name to `operation` of
// `target`, its caption localised from `key`.
GameObject* button(GameObject* parent, std::string name, std::string key, Vector2 position,
                   engine::Component* target, const char* operation, Vector2 size = kButtonSize,
                   Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* object = box(parent, std::move(name), size, position, anchor);
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    // The listener keeps a reference to the component and the method's name, so the compiler does
    // not check that the two belong together.
    object->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(target),
                                                                  operation);
    text(object, "Label", std::move(key), 52)->setColor(SceneBuilding::kButtonLabelColor);
    return object;
}

GameObject* panel(GameObject* ui, std::string name, std::string titleKey) {
    GameObject* object = SceneBuilding::panel(ui, std::move(name), "", kBackground);
    // The path has to match the hierarchy that SceneBuilding::panel creates, because the result is
    // used straight away. The title itself was passed as empty text, and the localiser supplies
    // it.
    engine::Transform* title = object->transform()->find("TitleBar/Title");
    auto* localized = title->gameObject()->addComponent<LocalizedUIText>();
    localized->key = std::move(titleKey);
    localized->myText = title->gameObject()->getComponent<engine::Text>();
    return object;
}

// A panel without a backdrop, so that a touch on the track reaches the game.
GameObject* overlayPanel(GameObject* ui, std::string name) {
    GameObject* object = child(ui, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    // Anchors in opposite corners with a zero size delta stretch the panel over its parent at
    // every canvas size.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    rect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    object->addComponent<PanelMover>();
    return object;
}

// An offer banner with its caption (localised from `key`; empty: the panel writes it) and
// its button.
GameObject* banner(GameObject* parent, std::string name, std::string key, std::string actionKey,
                   engine::Component* target, const char* operation) {
    // Each banner lands at the same offset, (0, -120), so two shown together would cover each
    // other.
    GameObject* object = box(parent, std::move(name), {900.0f, 220.0f}, {0.0f, -120.0f});
    object->addComponent<engine::Image>()->setColor(kBanner);
    // The caption's 560 units and the button's 280 take up 840 of the banner's 900, which leaves
    // little room to widen either.
    GameObject* caption = box(object, "Caption", {560.0f, 200.0f}, {-150.0f, 0.0f});
    // With no key there is no localiser on the label, so nothing competes with the text that the
    // panel writes later.
    if (key.empty()) {
        SceneBuilding::label(caption, "Text", "", 44);
    } else {
        text(caption, "Text", std::move(key), 44);
    }
    button(object, "Button", std::move(actionKey), {280.0f, 0.0f}, target, operation,
           {280.0f, 120.0f});
    return object;
}

// ---- Panels -------------------------------------------------------------------------------

void buildMainMenu(GameObject* ui) {
    // The rows step down by 180 from 360 to -720. With buttons 140 high that leaves a gap of 40,
    // so a new row means moving those below it.
    GameObject* object = panel(ui, "MainMenu", "vexlet_title");
    auto* menu = object->addComponent<MainMenuUI>();
    button(object, "PlayButton", "button_play", {0.0f, 360.0f}, menu, "PlayButtonWasPressed");
    menu->challengesButton = button(object, "ChallengesButton", "vexlet_challenges", {0.0f, 180.0f},
                                    menu, "ChallengesButtonWasPressed");
    // The object's name is repeated in the bot's exclusion list at the end of this function, so a
    // rename has to change both.
    GameObject* more = button(object, "MoreGamesButton", "vexlet_more_games", {0.0f, 0.0f}, menu,
                              "MoreGamesButtonWasPressed");
    menu->moreGamesButton = more->getComponent<engine::Button>();
    // As a child of the button, the badge moves with it and disappears with it.
    GameObject* badge = box(more, "UpdateBadge", {70.0f, 70.0f}, {330.0f, 50.0f});
    badge->addComponent<engine::VectorImage>()->setImageName("icon_star");
    menu->moreGamesUpdateBadge = badge;
    button(object, "ShareButton", "vexlet_share", {0.0f, -180.0f}, menu, "ShareButtonWasPressed");
    button(object, "LeaderboardButton", "vexlet_leaderboard", {0.0f, -360.0f}, menu,
           "LeaderboardButtonWasPressed");
    button(object, "OptionsButton", "options_title", {0.0f, -540.0f}, menu,
           "OptionsButtonWasPressed");
    // This button needs no handler in the menu component: the link carries the name of the panel
    // to open, which must equal the one given in buildDeveloperPanels.
    auto* developer = object->addComponent<PanelLink>();
    developer->panelName = "Options";
    button(object, "DeveloperButton", "vexlet_developer", {0.0f, -720.0f}, developer, "open");
    // The autotest bot plays the menu but never follows the store link out of the game.
    object->addComponent<AutotestRandomPick>()->exclusionList = {"MoreGamesButton"};
}

// Carries the view component back to buildScene, which passes it to the keyboard controls.
struct GameViewParts {
    GameViewUI* view = nullptr;
};

GameViewParts buildGameView(GameObject* ui) {
    GameObject* object = overlayPanel(ui, "GameView");
    auto* view = object->addComponent<GameViewUI>();
    // The last argument of each box ties it to an edge or corner, so the offsets hold whatever the
    // canvas's shape: pause at the top right, coins at the top left, score and timers at the top
    // middle, the hint at the bottom middle.
    button(object, "OptionsButton", "vexlet_pause", {-130.0f, -110.0f}, view,
           "OptionsButtonWasPressed", {200.0f, 120.0f}, {1.0f, 1.0f});
    auto* score = box(object, "Score", {600.0f, 140.0f}, {0.0f, -130.0f}, {0.5f, 1.0f})
                      ->addComponent<GameScoreDisplay>();
    score->ScoreText = SceneBuilding::label(score->gameObject(), "Text", "0", 110);
    auto* coins = box(object, "Coins", {300.0f, 100.0f}, {180.0f, -110.0f}, {0.0f, 1.0f})
                      ->addComponent<CoinCount>();
    coins->CoinCountText = SceneBuilding::label(coins->gameObject(), "Text", "0", 56);
    GameObject* coinIcon = box(coins->gameObject(), "Icon", {80.0f, 80.0f}, {-110.0f, 0.0f});
    coinIcon->addComponent<engine::VectorImage>()->setImageName("icon_coin");
    // The icon lies over the playing area, so it is taken out of the raycast and does not catch
    // touches meant for the track.
    coinIcon->getComponent<engine::VectorImage>()->setRaycastTarget(false);
    auto* countdown = box(object, "Countdown", {600.0f, 100.0f}, {0.0f, -260.0f}, {0.5f, 1.0f})
                          ->addComponent<CountdownDisplay>();
    countdown->countdownText = SceneBuilding::label(countdown->gameObject(), "Text", "", 64);
    // Only the text's object is switched off. The display component sits on the parent, which
    // stays active and can switch the text on again. The time limit below is built the same way.
    countdown->countdownText->gameObject()->setActive(false);
    auto* limit = box(object, "TimeLimit", {600.0f, 100.0f}, {0.0f, -370.0f}, {0.5f, 1.0f})
                      ->addComponent<TimeLimitDisplay>();
    limit->timeLimitText = SceneBuilding::label(limit->gameObject(), "Text", "", 64);
    limit->timeLimitText->gameObject()->setActive(false);
    text(box(object, "Hint", {1000.0f, 120.0f}, {0.0f, 160.0f}, {0.5f, 0.0f}), "Text",
         "vexlet_hint", 44);
    // In a round the bot may press pause, which opens the in-game options.
    object->addComponent<AutotestRandomPick>();
    return {view};
}

// Fills the game-over component with every text, banner and button it has to write to or switch.
// The leaderboard and menu buttons are not stored, as they only need their press bound.
void buildGameOver(GameObject* ui) {
    GameObject* object = panel(ui, "GameOver", "vexlet_game_over");
    auto* over = object->addComponent<GameOverUI>();
    over->yourScoreText = SceneBuilding::label(
        box(object, "YourScore", {600.0f, 160.0f}, {0.0f, 560.0f}), "Text", "0", 120);
    text(box(object, "BestCaption", {600.0f, 80.0f}, {0.0f, 430.0f}), "Text", "vexlet_best", 44);
    over->highestScoreText = SceneBuilding::label(
        box(object, "Best", {600.0f, 100.0f}, {0.0f, 350.0f}), "Text", "0", 64);
    // The coin doubler, continue, mailing-list and more-games banners share one place, and so do
    // the rate and share buttons at (0, -420). The component keeps a pointer to each so that it
    // can choose which to show.
    over->coinDoublerBanner = banner(object, "CoinDoublerBanner", "", "vexlet_watch", over,
                                     "DoubleCoinsButtonWasPressed");
    over->continueBanner = banner(object, "ContinueBanner", "vexlet_keep_going", "vexlet_watch",
                                  over, "ContinueButtonWasPressed");
    over->signupForMailingListBanner =
        banner(object, "MailingListBanner", "vexlet_hear_about_games", "vexlet_sign_up", over,
               "mailingListWasPressed");
    // Built by hand rather than with banner(), because here the whole picture is the button and
    // its press goes to the banner's own view, not to the game-over component.
    GameObject* moreGames = box(object, "MoreGamesBanner", {900.0f, 220.0f}, {0.0f, -120.0f});
    moreGames->addComponent<engine::Image>()->setColor(kBanner);
    auto* moreView = moreGames->addComponent<MoreGamesAdBanner>();
    moreView->contentRect = moreGames->getComponent<engine::RectTransform>();
    moreView->label = SceneBuilding::label(moreGames, "Text", "", 44);
    moreGames->addComponent<engine::Button>()->onClick().addListener(
        Ref<engine::Component>(moreView), "GoToLink");
    over->moreGamesBanner = moreGames;
    // The bot's exclusion list names this object and the more-games banner by their object names,
    // so renaming either would let the bot press it.
    over->rateButton = button(object, "RateButton", "vexlet_rate", {0.0f, -420.0f}, over,
                              "RateUsButtonWasPressed");
    over->shareButton = button(object, "ShareButton", "vexlet_share", {0.0f, -420.0f}, over,
                               "ShareButtonWasPressed");
    button(object, "LeaderboardButton", "vexlet_leaderboard", {0.0f, -600.0f}, over,
           "LeaderboardButtonWasPressed");
    button(object, "PlayButton", "vexlet_menu", {0.0f, -780.0f}, over, "PlayButtonWasPressed");
    // Rating and the cross-promotion banner lead out of the game.
    object->addComponent<AutotestRandomPick>()->exclusionList = {"RateButton", "MoreGamesBanner"};
}

// The tutorial's hint over the track; touches pass through it.
void buildTutorial(GameObject* ui) {
    GameObject* object = overlayPanel(ui, "FTUEOverlay");
    // overlayPanel has just added the mover, so this lookup finds it.
    object->getComponent<PanelMover>()->panelIsModal = true;
    text(box(object, "Hint", {1000.0f, 200.0f}, {0.0f, 520.0f}), "Text", "vexlet_tutorial", 72);
}

// The panels are chained by name: the main menu's link opens "Options", whose own link opens
// "DevOptionsPanel". The names given here and the panelName values have to stay equal.
void buildDeveloperPanels(GameObject* ui) {
    GameObject* options = panel(ui, "Options", "vexlet_game_options");
    options->addComponent<UIPanelButtonSettings>()->showClose = true;
    options->addComponent<AutotestJustClose>();
    auto* developer = options->addComponent<PanelLink>();
    developer->panelName = "DevOptionsPanel";
    button(options, "DeveloperButton", "vexlet_developer", {0.0f, 0.0f}, developer, "open");

    GameObject* dev = panel(ui, "DevOptionsPanel", "vexlet_developer");
    auto* devOptions = dev->addComponent<DevOptionsUI>();
    button(dev, "PickPuzzleButton", "vexlet_pick_puzzle", {0.0f, 200.0f}, devOptions,
           "PickPuzzleWasPressed");
    button(dev, "CloseButton", "button_close", {0.0f, -700.0f}, devOptions,
           "CloseButtonWasPressed");
    dev->addComponent<AutotestRandomPick>();

    GameObject* picker = panel(ui, "PickPuzzle", "vexlet_pick_puzzle");
    auto* pick = picker->addComponent<PickPuzzleUI>();
    picker->addComponent<UIPanelButtonSettings>()->showClose = true;
    picker->addComponent<AutotestRandomPick>();
    GameObject* list = box(picker, "Puzzles", {800.0f, 1200.0f}, {0.0f, -50.0f});
    pick->buttonParent = list;
    // Each copy's caption is the puzzle's own name.
    GameObject* entry = box(list, "PuzzleButton", {700.0f, 130.0f}, {0.0f, 500.0f});
    // The look repeats that of button(), which cannot be used here because it would attach a
    // localiser to the caption.
    auto* shape = entry->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(SceneBuilding::kButtonImage));
    shape->setColor(SceneBuilding::kButtonColor);
    // The press is bound to the picker panel's component, so a single handler serves the entries.
    entry->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(pick),
                                                                 "PuzzleWasPicked");
    SceneBuilding::label(entry, "Label", "", 52)->setColor(SceneBuilding::kButtonLabelColor);
    pick->buttonTemplate = entry;

    GameObject* credits = panel(ui, "CreditsPanel", "vexlet_credits");
    credits->addComponent<UIPanelButtonSettings>()->showClose = true;
    credits->addComponent<AutotestJustClose>();
    text(box(credits, "Names", {900.0f, 300.0f}, {0.0f, 0.0f}), "Text", "vexlet_credits_text", 52);
}

void buildMailingList(GameObject* ui) {
    GameObject* object = panel(ui, "MailingListSignupPanel", "vexlet_mailing_list");
    // Depends on the mover that SceneBuilding::panel puts on its panels.
    object->getComponent<PanelMover>()->panelIsModal = true;
    auto* signup = object->addComponent<MailingListSignupUI>();
    text(box(object, "Text", {900.0f, 300.0f}, {0.0f, 200.0f}), "Text", "vexlet_mailing_list_text",
         52);
    button(object, "OKButton", "vexlet_sign_up", {0.0f, -200.0f}, signup, "OKButtonWasPressed");
    button(object, "CancelButton", "button_close", {0.0f, -380.0f}, signup,
           "CancelButtonWasPressed");
    // Signing up opens the browser, out of the game.
    object->addComponent<AutotestRandomPick>()->exclusionList = {"OKButton"};
}

// Two panels that work as a pair: the list holds one template entry for its challenges, and the
// description panel can start the chosen challenge or go back to the list.
void buildChallengePanels(GameObject* ui) {
    GameObject* listObject = panel(ui, "ChallengesPanel", "vexlet_challenges");
    listObject->addComponent<UIPanelButtonSettings>()->showClose = true;
    auto* list = listObject->addComponent<ChallengeUI>();
    list->progressCountText = SceneBuilding::label(
        box(listObject, "Count", {600.0f, 100.0f}, {0.0f, 620.0f}), "Text", "", 56);
    GameObject* buttonObject = box(listObject, "ChallengeButton", {860.0f, 130.0f}, {0.0f, 450.0f});
    buttonObject->addComponent<engine::VectorImage>()->setImageName(
        std::string(SceneBuilding::kButtonImage));
    auto* entry = buttonObject->addComponent<ChallengeButton>();
    entry->button = buttonObject->addComponent<engine::Button>();
    // The press goes to the ChallengeButton on the same object, whereas an entry of the puzzle
    // picker reports to its panel.
    entry->button->onClick().addListener(Ref<engine::Component>(entry), "ShowChallenge");
    entry->numberText = SceneBuilding::label(
        box(buttonObject, "Number", {120.0f, 120.0f}, {-360.0f, 0.0f}), "Text", "", 48);
    entry->nameText = SceneBuilding::label(
        box(buttonObject, "Name", {600.0f, 120.0f}, {0.0f, 0.0f}), "Text", "", 44);
    GameObject* done = box(buttonObject, "Done", {80.0f, 80.0f}, {370.0f, 0.0f});
    done->addComponent<engine::VectorImage>()->setImageName("icon_star");
    entry->completedIndicator = done;
    // Switched off only after its fields are wired. The list keeps the ChallengeButton component
    // as its template, not the bare object.
    buttonObject->setActive(false);
    list->buttonTemplate = entry;
    // This is also the template's own parent, so the template's offset of (0, 450) means the same
    // for entries placed under it.
    list->buttonParent = listObject->transform();
    listObject->addComponent<AutotestRandomPick>();

    GameObject* describe = panel(ui, "ChallengeDescriptionPanel", "vexlet_challenge");
    auto* description = describe->addComponent<ChallengeDescriptionUI>();
    description->description = SceneBuilding::label(
        box(describe, "Description", {900.0f, 500.0f}, {0.0f, 200.0f}), "Text", "", 56);
    button(describe, "StartButton", "vexlet_start", {0.0f, -400.0f}, description, "StartChallenge");
    button(describe, "BackButton", "button_back", {0.0f, -580.0f}, description,
           "ReturnToChallengeMenu");
    describe->addComponent<AutotestRandomPick>();
}

// ---- The world ----------------------------------------------------------------------------

// One authored track: its control points (3n + 1 for n segments, in the puzzle's plane).
struct TrackShape {
    // Becomes the name of the puzzle's root object, which is what the "puzzleConfig" command looks
    // up without regard to case. Renaming a track here means changing the configuration script as
    // well.
    const char* name;
    std::vector<Vector3> points;
    bool tutorial;
};

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// Neighbouring segments share a point: the 7 points of "Wave" make two segments, 0 to 3 and 3 to
// 6. A joint is smooth when the points on both sides lie on one line through it; around (0, 0.3)
// both steps are (0.6, 1.5).
const std::vector<TrackShape>& trackShapes() {
    static const std::vector<TrackShape> shapes = {
        {"Arc", {{-3.2f, -2.8f, 0}, {-2.6f, 3.6f, 0}, {2.6f, 3.6f, 0}, {3.2f, -2.8f, 0}}, true},
        {"Wave",
         {{-3.3f, -3.6f, 0},
          {-3.3f, 1.2f, 0},
          {-0.6f, -1.2f, 0},
          {0.0f, 0.3f, 0},
          {0.6f, 1.8f, 0},
          {3.3f, -0.6f, 0},
          {3.3f, 3.6f, 0}},
         true},
        {"Swoop", {{-3.4f, 0.5f, 0}, {-1.2f, 3.0f, 0}, {1.2f, -3.0f, 0}, {3.4f, -0.5f, 0}}, true},
        {"Hook",
         {{-3.0f, 3.6f, 0},
          {3.4f, 3.6f, 0},
          {3.4f, -0.8f, 0},
          {0.0f, -0.8f, 0},
          {-3.4f, -0.8f, 0},
          {-2.2f, -4.0f, 0},
          {2.6f, -3.6f, 0}},
         false},
    };
    return shapes;
}

// The offset moves the whole ribbon: x and y shift it off the curve, as for the shadow and the
// highlight, and z sets its depth against the other ribbons. The caller still has to add the mesh
// to the spline's list.
BezierSplineMesh* ribbon(GameObject* track, const char* name, float width, Vector3 offset) {
    GameObject* object = GameObject::create(name, track->transform());
    object->transform()->setLocalPosition(offset);
    object->addComponent<engine::MeshRenderer>();
    auto* mesh = object->addComponent<BezierSplineMesh>();
    mesh->meshWidth = width;
    return mesh;
}

// Scales the object that carries the animator. The curves passed in run from time 0 to 1, with the
// length in seconds given separately as the duration.
SimpleAnimator* popAnimation(GameObject* object, float duration, engine::AnimationCurve curve) {
    auto* animator = object->addComponent<SimpleAnimator>();
    animator->duration = duration;
    auto* scale = object->addComponent<SimpleAnimationScale>();
    scale->targetTransform = object->transform();
    scale->scaleAll = std::move(curve);
    return animator;
}

// Returns the renderer so that the caller can set the size through pixels per unit: at 150, a
// picture 150 pixels wide covers one world unit, and a larger number makes it smaller.
engine::VectorRenderer* icon(GameObject* object, const char* image) {
    auto* renderer = object->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    return renderer;
}

// Everything belonging to the track hangs under one root, the object that carries the Puzzle.
// Switching that object off, as PuzzleSetupController does at boot, therefore hides the ribbons,
// target, paddle and effects together.
Puzzle* buildPuzzle(Scene& scene, const TrackShape& shape) {
    GameObject* root = scene.createObject(shape.name);
    root->addComponent<Playfield>();
    auto* puzzle = root->addComponent<Puzzle>();
    puzzle->includeAsOptionForTutorial = shape.tutorial;

    GameObject* track = GameObject::create("Track", root->transform());
    auto* spline = track->addComponent<BezierSpline>();
    spline->points = shape.points;
    // The points must be in place first, since the number of modes is taken from PointCount. Free
    // mode leaves the handles as authored, so the smoothness of a joint rests on the points alone.
    spline->modes.assign(static_cast<std::size_t>(spline->PointCount() + 1),
                         BezierControlPointMode::Free);
    puzzle->spline = spline;
    // Listed from back to front. Depth falls from 0.40 for the shadow through 0.30, 0.25 and 0.22
    // to the window at 0.15, then the target at 0.05, the paddle at -0.10 and the miss icon at
    // -0.20. A new layer needs a z that keeps this order.
    puzzle->splineMeshes = {
        ribbon(track, "Shadow", kTrackWidth + 0.02f, {0.10f, -0.10f, 0.40f}),
        ribbon(track, "Main", kTrackWidth, {0.0f, 0.0f, 0.30f}),
        ribbon(track, "Highlight", kTrackWidth * 0.55f, {-0.04f, 0.04f, 0.25f}),
        ribbon(track, "Inner", kTrackWidth * 0.25f, {-0.04f, 0.04f, 0.22f}),
    };
    // Kept out of splineMeshes and given to the puzzle through its own field, since it covers only
    // part of the curve and has its own fixed colour.
    BezierSplineMesh* window = ribbon(track, "Window", kWindowWidth, {0.0f, 0.0f, 0.15f});
    window->meshColor = kWindowColour;
    window->renderPartialSpline = true;
    // A starting stretch of one tenth of the spline, centred on its middle.
    window->partialSplineStart = 0.45f;
    window->partialSplineEnd = 0.55f;
    puzzle->partialSplineMesh = window;
    // The spline has its own list of all five meshes. The window is added separately because the
    // loop covers only the puzzle's full-length ribbons.
    for (const Ref<BezierSplineMesh>& mesh : puzzle->splineMeshes) spline->meshes.push_back(mesh);
    spline->meshes.emplace_back(window);

    GameObject* target = GameObject::create("Target", root->transform());
    target->transform()->setLocalPosition(Vector3(0.0f, 0.0f, 0.05f));
    icon(target, "vexlet_target")->setPixelsPerUnit(150.0f);
    // Grows from 0.4 past full size to 1.2 and settles at 1. The last key has to be 1, or the
    // target would be left at the wrong size after the animation.
    popAnimation(target, 0.35f,
                 engine::AnimationCurve({engine::Keyframe(0.0f, 0.4f), engine::Keyframe(0.6f, 1.2f),
                                         engine::Keyframe(1.0f, 1.0f)}));
    puzzle->target = target;
    puzzle->targetNormalSVG = "vexlet_target";
    puzzle->targetCoinSVG = "vexlet_target_coin";

    GameObject* paddleObject = GameObject::create("Paddle", root->transform());
    paddleObject->transform()->setLocalPosition(Vector3(0.0f, 0.0f, -0.10f));
    auto* paddle = paddleObject->addComponent<Paddle>();
    // The same picture comes first among the storage's collectibleIcons in buildScene, so the
    // paddle starts with an icon from that list.
    paddle->paddleIcon = icon(paddleObject, "vexlet_paddle_bar");
    paddle->paddleIcon->setPixelsPerUnit(110.0f);
    puzzle->paddle = paddle;

    GameObject* miss = GameObject::create("MissIcon", root->transform());
    miss->transform()->setLocalPosition(Vector3(0.0f, 0.0f, -0.20f));
    icon(miss, "vexlet_miss")->setPixelsPerUnit(120.0f);
    // The arguments are start time, start value, end time and end value, so the icon swells from
    // 0.2 to 1.4 of its size and stays enlarged at the end.
    popAnimation(miss, 0.4f, engine::AnimationCurve::easeInOut(0.0f, 0.2f, 1.0f, 1.4f));
    // Hidden from the start, unlike the target, as there is no miss to show yet.
    miss->setActive(false);
    puzzle->missIcon = miss;

    // An empty object: the puzzle uses only its transform, as a place for the effect.
    GameObject* effect = GameObject::create("HitEffect", root->transform());
    puzzle->hitEffectTransform = effect->transform();
    return puzzle;
}

engine::Camera* buildCamera(Scene& scene) {
    GameObject* object = scene.createObject("GameCamera");
    object->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = object->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // The size is half the visible height, so the view spans y from -7 to 7. The control points
    // stay between -4 and 3.6, which leaves room above and below for the score and the hint.
    camera->setOrthographicSize(kCameraSize);
    camera->setBackgroundColor(kDefaultCameraBackground);
    // The particle view's layer is its own camera's alone.
    camera->setCullingMask(camera->cullingMask() & ~(1 << Tovin::GameLayers::kParticleView));
    object->addComponent<GameCamera>()->theCamera = camera;
    object->addComponent<CameraShake>();
    return camera;
}

void buildSounds(Scene& scene) {
    GameObject* sounds = scene.createObject("GameSounds");
    auto* library = sounds->addComponent<SoundLibrary>();
    // The event names come from the overseer's own constants, so the sounds are registered under
    // the same names that it declares.
    library->soundEvents.push_back(
        GameSoundLibrary::soundEvent(PlaytimeOverseer::kLevelPassSound, "vexlet_levelpass.wav"));
    library->soundEvents.push_back(
        GameSoundLibrary::soundEvent(PlaytimeOverseer::kLevelFailSound, "vexlet_levelfail.wav"));
    sounds->addComponent<GameSoundLibrary>()->library = library;
}

// The picture the share action sends: a view of a track (assets/games/vexlet/share.png),
// kept among the sprites under its name. A missing or bad file leaves the game without one
// (the share controller then says so).
std::string sharePicture() {
    static const std::string name = "vexlet_share";
    // A picture already loaded is reused, so building the scene again does not read the file
    // twice. A failed read stores nothing, and the next build tries again.
    if (engine::Sprites::find(name)) return name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!engine::Png::read(engine::Assets::path("games/vexlet/share.png"), width, height, rgba))
        return {};
    auto texture = std::make_shared<engine::Texture2D>();
    texture->setPixels(width, height, std::move(rgba));
    // The pixels are set and applied before the texture goes among the sprites, so a later lookup
    // finds a finished picture.
    texture->apply();
    engine::Sprites::add(name, std::move(texture));
    return name;
}

// The pooled particle view: an overlay canvas with the display, and a camera of its own
// that draws the "ParticleView" layer into the view's texture. It waits inactive until an effect
// takes it through the pool protocol (tuning values: its size and sorting).
void buildParticleView(Scene& scene) {
    namespace Layers = Tovin::GameLayers;
    Layers::nameLayers();
    GameObject* view = scene.createObject("ParticleView");
    view->addComponent<engine::RectTransform>();
    // A higher sorting order is drawn later, so the particles appear over canvases with a lower
    // one.
    view->addComponent<engine::Canvas>()->setSortingOrder(20);
    auto* particles = view->addComponent<ParticleRenderer>();
    particles->tex_width = 768;
    // The camera stands apart: under the view's canvas it would move with the canvas's
    // screen rectangle.
    GameObject* cameraObject = scene.createObject("ParticleCamera");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // Position and size repeat those of the game camera, so a world unit takes the same share of
    // the height in both views. Changing only one of them would put effects out of place against
    // the track.
    camera->setOrthographicSize(kCameraSize);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    // Zero alpha in the cleared background keeps the texture transparent wherever there is no
    // particle, so the track stays visible through the display.
    camera->setBackgroundColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The counterpart of the bit that buildCamera removes: what lies on this layer is drawn by
    // this camera and left out by the game's.
    camera->setCullingMask(1 << Layers::kParticleView);
    // Switched off by itself because the camera is not a child of the view: deactivating the view
    // below would not stop it from rendering.
    camera->setEnabled(false);
    particles->particleCamera = camera;
    GameObject* display = GameObject::create("ParticleDisplay", view->transform());
    auto* rect = display->addComponent<engine::RectTransform>();
    // With both anchors at the centre the size delta is the real size, 256 by 256, and not a
    // margin added to the parent's.
    rect->setAnchorMin(Vector2(0.5f, 0.5f));
    rect->setAnchorMax(Vector2(0.5f, 0.5f));
    rect->setSizeDelta(Vector2(256.0f, 256.0f));
    particles->particleDisplay = display->addComponent<engine::RawImage>();
    view->setActive(false);
}

}  // namespace

// Creates the objects in an order that lets each one receive those it refers to: the game view
// before the keyboard controls, the camera before the overseer, the puzzles before the boot chain.
// Moving a step up can leave a component without its reference.
void buildScene(Scene& scene) {
    // The shell's portrait canvas: it shrinks to a wider window's height.
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    buildMainMenu(ui);
    const GameViewParts gameView = buildGameView(ui);
    buildGameOver(ui);
    buildTutorial(ui);
    buildDeveloperPanels(ui);
    buildMailingList(ui);
    buildChallengePanels(ui);

    GameObject* progress = scene.createObject("Progress");
    auto* storage = progress->addComponent<GameSpecificStorage>();
    storage->collectibleIcons = {"vexlet_paddle_bar", "vexlet_paddle_pill",
                                 "vexlet_paddle_diamond"};
    storage->pregameShareMessageKeys = {"vexlet_share_pregame_1", "vexlet_share_pregame_2"};
    storage->postgameShareMessageKeys = {"vexlet_share_postgame_1", "vexlet_share_postgame_2"};
    // An empty name is a valid result here and means that there is no picture to share.
    storage->shareImage = sharePicture();
    progress->addComponent<ChallengeManager>();

    GameObject* analytics = scene.createObject("Analytics");
    analytics->addComponent<FernlotAnalyticsController>();
    scene.createObject("AnimationHelper")->addComponent<AnimationHelper>();
    buildSounds(scene);
    buildParticleView(scene);

    engine::Camera* camera = buildCamera(scene);
    GameObject* driverObject = scene.createObject("PlaytimeOverseer");
    auto* driver = driverObject->addComponent<PlaytimeOverseer>();
    // The overseer gets the game camera, not the particle camera, which belongs to the particle
    // view alone.
    driver->gameCamera = camera;
    auto* keys = driverObject->addComponent<KeyboardControls>();
    keys->gameView = gameView.view;

    GameObject* setupObject = scene.createObject("PuzzleSetup");
    auto* setup = setupObject->addComponent<PuzzleSetupController>();
    // The puzzles are active when built; the boot step switches them off, and the configuration
    // decides which ones come into play. The list takes the order of trackShapes.
    for (const TrackShape& shape : trackShapes())
        setup->puzzleMasterList.emplace_back(buildPuzzle(scene, shape));
    GameObject* puzzleBoot = scene.createObject("PuzzleBooter");
    puzzleBoot->addComponent<PuzzleBooter>();

    // The storage stands on the game-start object, where the entry component takes it.
    GameObject* control = progress;
    auto* entry = control->addComponent<VexletControl>();
    // Must equal the name that buildMainMenu gives its panel.
    entry->initialGamePanel = "MainMenu";

    auto* booter = scene.createObject("SceneBooter")->addComponent<SceneBooter>();
    // The order counts: analytics and the interface come before the puzzles. An item passes
    // control on by calling its completion, as PuzzleBooter does, so one that did not would hold
    // up those after it.
    booter->bootChain = {analytics, ui, puzzleBoot};
    booter->gameSpecificConfig = std::string(kScene);
    booter->gameStartObject = control;
}

// Only describes the game: buildScene is handed over as a function, so calling this creates no
// objects. The scene is registered, offered in the picker and named as the booter's configuration
// under the same constant, kScene.
GameModule module() {
    GameModule game;
    game.name = "Vexlet";
    game.scenes.push_back({std::string(kScene), buildScene});
    game.pickerScenes = {std::string(kScene)};
    game.configurationAsset = "games/vexlet/configuration.txt";
    game.localizationFolder = "games/vexlet/localization";
    return game;
}

}  // namespace Vexlet
