/*
 * Builds the game's user interface and its sound objects in code. buildPanels makes the GameUI
 * canvas, adds the panels one after another, then makes two passes over them that need every panel
 * to be in place, and last adds the coin counter on a canvas of its own. The build functions
 * create a panel's objects with the small helpers at the top and store pointers to the parts in
 * the panel's component, which is how that component reaches them later. Presses and value changes
 * are wired by operation name. finishPanels is a separate step that needs the CorvantideControl:
 * it hands over the ship list and sets up the mixer and the music layers.
 */
#include "games/corvantide/panels_scene.h"

#include <string>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/vector_image.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/services/autotest/autotest_task.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/corvantide_panels.h"
#include "games/corvantide/corvantide_sound.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/shop.h"
#include "games/corvantide/tuning.h"
#include "shell/moregames/more_games_views.h"
#include "shell/scenes/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using SceneBuilding::child;
using SceneBuilding::label;

namespace Corvantide {

namespace {

// A rectangle under parent, pinned at `anchor` of it, centred at position.
GameObject* box(GameObject* parent, std::string name, Vector2 size, Vector2 position,
                Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    // With both anchors on the same point the rectangle doesn't stretch with its parent, so the
    // size delta set below is its full size.
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

// Answers the image so that a caller can keep it or turn off its raycast target, as is done for
// pictures that lie on top of something pressable.
engine::VectorImage* shape(GameObject* object, std::string_view image, const Color& colour) {
    auto* v = object->addComponent<engine::VectorImage>();
    v->setImageName(std::string(image));
    v->setColor(colour);
    return v;
}

// The given name goes to the surrounding box, while the text itself is made under the name "Text".
// The pointer answered is the text component, so position and size belong to the box, not to what
// the caller gets back.
engine::Text* text(GameObject* parent, std::string name, std::string value, int size,
                   Vector2 boxSize, Vector2 position, const Color& colour = Color::white) {
    engine::Text* t = label(box(parent, name, boxSize, position), "Text", std::move(value), size);
    t->setColor(colour);
    return t;
}

// A button of the shared look, its press bound by name to `operation` of `target`.
GameObject* button(GameObject* parent, std::string name, std::string caption, Vector2 position,
                   engine::Component* target, const char* operation,
                   Vector2 size = {Tuning::kPanelButtonWidth, Tuning::kPanelButtonHeight},
                   const Color& colour = Palette::kButton) {
    GameObject* object = box(parent, std::move(name), size, position);
    shape(object, SceneBuilding::kButtonImage, colour);
    // The operation is a plain string, so the compiler can't check it against the target. Renaming
    // such a method on a panel component means changing the string here as well.
    object->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(target),
                                                                  operation);
    label(object, "Label", std::move(caption), 56)->setColor(Palette::kButtonText);
    return object;
}

// Mind the order of the two flags: showCoins first, then modal. The pause, options, credits, ships
// and ship info panels pass true for modal; the start, game over and challenges panels leave it
// false.
GameObject* panel(GameObject* ui, std::string name, std::string title, bool showCoins,
                  bool modal = false) {
    GameObject* object =
        SceneBuilding::panel(ui, std::move(name), std::move(title), Palette::kMenuBackground);
    // Relies on SceneBuilding::panel having put a PanelMover on the object, as the pointer is used
    // without a check.
    object->getComponent<PanelMover>()->panelIsModal = modal;
    object->addComponent<CorvantidePanelSettings>()->showCoins = showCoins;
    return object;
}

// The PanelCloser goes on the panel itself, not on the button, and a new one is added per call, so
// call this once for a panel.
GameObject* closeButton(GameObject* panelObject, Vector2 position) {
    return button(panelObject, "CloseButton", "Close", position,
                  panelObject->addComponent<PanelCloser>(), "Close");
}

// A fill bar: a dark track with a fill from the left; answers the fill's rectangle.
engine::RectTransform* fillBar(GameObject* parent, std::string name, Vector2 size,
                               Vector2 position) {
    GameObject* track = box(parent, std::move(name), size, position);
    track->addComponent<engine::Image>()->setColor(Palette::kTrack);
    GameObject* fillObject = child(track, "Fill");
    auto* fill = fillObject->addComponent<engine::RectTransform>();
    // Anchors from corner to corner with no size delta make the fill cover the whole track, so a
    // new bar looks full. The part shown follows from the right anchor: at an anchorMax x of 0.25,
    // a track 340 wide would show a fill of 85.
    fill->setAnchorMin(Vector2(0.0f, 0.0f));
    fill->setAnchorMax(Vector2(1.0f, 1.0f));
    fill->setSizeDelta(Vector2(0.0f, 0.0f));
    fill->setAnchoredPosition(Vector2(0.0f, 0.0f));
    auto* image = fillObject->addComponent<engine::Image>();
    image->setColor(Palette::kFill);
    // Keeps the fill from catching presses meant for what lies beneath it.
    image->setRaycastTarget(false);
    return fill;
}

// The layout decides size and place of the children from here on, so the size and position given
// to a box inside the list don't place it.
void grid(GameObject* list, Vector2 cell, Vector2 spacing, int columns) {
    auto* layout = list->addComponent<engine::GridLayoutGroup>();
    layout->setCellSize(cell);
    layout->setSpacing(spacing);
    layout->setConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    layout->setConstraintCount(columns);
}

// ---- Panels ----

void buildMainMenu(GameObject* ui) {
    GameObject* p = panel(ui, "StartPanel", "Corvantide", true);
    auto* menu = p->addComponent<MainMenu>();
    // Positions are offsets from the panel's centre with y growing upwards, so 560 is near the top
    // and -430 in the lower half.
    text(p, "BestLabel", "Best score", 48, {900.0f, 70.0f}, {0.0f, 560.0f}, Palette::kSoftText);
    menu->highScoreText = text(p, "HighScore", "0", 110, {900.0f, 130.0f}, {0.0f, 460.0f});
    text(p, "LevelLabel", "Best level", 48, {900.0f, 70.0f}, {0.0f, 350.0f}, Palette::kSoftText);
    menu->highLevelText = text(p, "HighLevel", "1", 80, {900.0f, 100.0f}, {0.0f, 270.0f});
    const float w = Tuning::kPanelButtonWidth;
    const float h = Tuning::kPanelButtonHeight;
    button(p, "PlayButton", "Play", {0.0f, 80.0f}, menu, "StartGame", {w, h * 1.25f});
    // The buttons below stand in pairs: 460 wide and centred at -250 and 250, they reach from -480
    // to -20 and from 20 to 480, which leaves a gap of 40 in the middle.
    button(p, "ChallengesButton", "Challenges", {-250.0f, -110.0f}, menu, "ShowChallenges",
           {460.0f, h});
    button(p, "ShopButton", "Ships", {250.0f, -110.0f}, menu, "ShowShop", {460.0f, h});
    button(p, "OptionsButton", "Options", {-250.0f, -270.0f}, menu, "ShowOptions", {460.0f, h});
    button(p, "ShareButton", "Share", {250.0f, -270.0f}, menu, "Share", {460.0f, h});
    GameObject* leaderboard = button(p, "LeaderboardButton", "Leaderboard", {-250.0f, -430.0f},
                                     menu, "ShowLeaderboard", {460.0f, h});
    menu->leaderboardButton = leaderboard->getComponent<engine::Button>();
    GameObject* more = button(p, "MoreGamesButton", "More games", {250.0f, -430.0f}, menu,
                              "ShowMoreGames", {460.0f, h});
    menu->moreGamesButton = more->getComponent<engine::Button>();
    // A child of the button, so it moves and hides with it. Its centre at 200 plus half its width,
    // 35, gives 235, so it stands 5 out over the button's right edge at 230.
    GameObject* badge = box(more, "UpdateBadge", {70.0f, 70.0f}, {200.0f, 50.0f});
    shape(badge, "icon_star", Color::white);
    menu->moreGamesUpdateBadge = badge;
    // The strip kept free at the bottom for a banner.
    GameObject* strip = box(p, "BannerAdSpace", {0.0f, 200.0f}, {0.0f, 0.0f});
    auto* stripRect = strip->getComponent<engine::RectTransform>();
    // Replaces the centre pin that box has set: the strip now spans the bottom edge from left to
    // right, and the pivot at its foot makes it grow upwards from there.
    stripRect->setAnchorMin(Vector2(0.0f, 0.0f));
    stripRect->setAnchorMax(Vector2(1.0f, 0.0f));
    stripRect->setPivot(Vector2(0.5f, 0.0f));
    // Size and position are set again because they are measured from the new anchors: a width of 0
    // now means exactly as wide as the panel, not empty.
    stripRect->setSizeDelta(Vector2(0.0f, 200.0f));
    stripRect->setAnchoredPosition(Vector2(0.0f, 0.0f));
    menu->bannerAdLayoutElement = stripRect;
    menu->bannerAdMinHeight = Tuning::kBannerAdMinHeight;
}

void buildPause(GameObject* ui) {
    GameObject* p = panel(ui, "PausePanel", "Paused", false, true);
    auto* pause = p->addComponent<PausePanel>();
    button(p, "ResumeButton", "Resume", {0.0f, 100.0f}, pause, "Unpause");
    button(p, "SettingsButton", "Options", {0.0f, -100.0f}, pause, "ShowSettings");
}

// An offer strip of the game over panel: a caption and its button.
GameObject* offer(GameObject* parent, std::string name, std::string caption, std::string action,
                  engine::Component* target, const char* operation) {
    // The place is fixed, so all offers made here lie on the same spot, as does the
    // cross-promotion banner. They are alternatives: two of them active at once would cover each
    // other.
    GameObject* object = box(parent, std::move(name), {940.0f, 220.0f}, {0.0f, -130.0f});
    shape(object, SceneBuilding::kPanelImage, Palette::kOffer);
    text(object, "Caption", std::move(caption), 50, {560.0f, 200.0f}, {-170.0f, 0.0f});
    button(object, "Button", std::move(action), {280.0f, 0.0f}, target, operation,
           {300.0f, 130.0f});
    return object;
}

void buildGameOver(GameObject* ui) {
    GameObject* p = panel(ui, "GameOverPanel", "Game over", true);
    auto* over = p->addComponent<GameOverPanel>();
    text(p, "ScoreLabel", "Score", 48, {500.0f, 70.0f}, {-240.0f, 520.0f}, Palette::kSoftText);
    over->scoreText = text(p, "Score", "0", 100, {500.0f, 130.0f}, {-240.0f, 420.0f});
    text(p, "BestLabel", "Best", 48, {500.0f, 70.0f}, {240.0f, 520.0f}, Palette::kSoftText);
    over->highScoreText = text(p, "HighScore", "0", 100, {500.0f, 130.0f}, {240.0f, 420.0f});
    text(p, "LevelLabel", "Level", 44, {500.0f, 60.0f}, {-240.0f, 300.0f}, Palette::kSoftText);
    over->levelText = text(p, "Level", "1", 72, {500.0f, 100.0f}, {-240.0f, 220.0f});
    text(p, "BestLevelLabel", "Best level", 44, {500.0f, 60.0f}, {240.0f, 300.0f},
         Palette::kSoftText);
    over->highLevelText = text(p, "HighLevel", "1", 72, {500.0f, 100.0f}, {240.0f, 220.0f});

    over->continueOption =
        offer(p, "ContinueOption", "Keep going?", "Watch", over, "ContinueButtonPress");
    over->doubleCoinsOption =
        offer(p, "DoubleCoinsOption", "Double your coins", "Watch", over, "DoubleCoinsButtonPress");
    over->signupForMailingListBanner = offer(p, "MailingListBanner", "Hear about new games",
                                             "Sign up", over, "MailingListButtonPress");
    // The cross-promotion banner: the shell's banner view, filled from the feed.
    GameObject* moreBox = box(p, "MoreGamesBox", {940.0f, 220.0f}, {0.0f, -130.0f});
    moreBox->addComponent<engine::Image>()->setColor(Palette::kOffer);
    auto* view = moreBox->addComponent<MoreGamesAdBanner>();
    view->bannerContext = BannerContext::PostGame;
    view->contentRect = moreBox->getComponent<engine::RectTransform>();
    GameObject* picture = box(moreBox, "Banner", {920.0f, 200.0f}, {0.0f, 0.0f});
    view->bannerImage = picture->addComponent<engine::Image>();
    // Lets a press on the picture go through to the button, which sits on the surrounding box.
    view->bannerImage->setRaycastTarget(false);
    view->label = text(moreBox, "Text", "", 44, {900.0f, 90.0f}, {0.0f, -50.0f});
    // The button is on the box itself, so the whole banner area is the link and there is no
    // separate button object. The autotest exclusion below names MoreGamesBox for that reason.
    moreBox->addComponent<engine::Button>()->onClick().addListener(Ref<engine::Component>(view),
                                                                   "GoToLink");
    over->moreGamesBox = moreBox;
    over->moreGamesBanner = view;

    // Shares its place with the share button below, at (-250, -360), so the two are alternatives.
    // For both the whole object is kept, which lets the panel hide one and show the other.
    over->rateUsButton = button(p, "RateUsButton", "Rate us", {-250.0f, -360.0f}, over,
                                "ShowRateUsConfirmation", {460.0f, 140.0f});
    over->shareButton = button(p, "ShareButton", "Share", {-250.0f, -360.0f}, over,
                               "ShareButtonPress", {460.0f, 140.0f});
    GameObject* leaderboard = button(p, "LeaderboardButton", "Leaderboard", {250.0f, -360.0f}, over,
                                     "ShowLeaderboards", {460.0f, 140.0f});
    over->leaderboardButton = leaderboard->getComponent<engine::Button>();
    button(p, "ShopButton", "Ships", {-250.0f, -530.0f}, over, "ShowShop", {460.0f, 140.0f});
    button(p, "MenuButton", "Menu", {250.0f, -530.0f}, over, "BackToMainMenu", {460.0f, 140.0f});
}

// One mode toggle: a row with a box that shows a tick while on.
engine::Toggle* modeToggle(GameObject* parent, engine::ToggleGroup* group, std::string name,
                           std::string caption, Vector2 position, OptionsPanel* options,
                           const char* operation) {
    GameObject* row = box(parent, std::move(name), {900.0f, 120.0f}, position);
    shape(row, SceneBuilding::kButtonImage, Palette::kToggleRow);
    auto* toggle = row->addComponent<engine::Toggle>();
    GameObject* check = box(row, "Box", {90.0f, 90.0f}, {-380.0f, 0.0f});
    // The pictures take no presses, so a press on the box or the tick reaches the toggle on the
    // row.
    shape(check, "toggle_off", Color::white)->setRaycastTarget(false);
    GameObject* tick = box(check, "On", {90.0f, 90.0f}, {0.0f, 0.0f});
    shape(tick, "toggle_on", Color::white)->setRaycastTarget(false);
    // The tick has the size of the box and lies right over it, so showing or hiding it is enough
    // to change the look. It starts hidden, and as the toggle's graphic it then goes with the
    // toggle's state.
    tick->setActive(false);
    toggle->graphic = tick;
    text(row, "Caption", std::move(caption), 52, {700.0f, 110.0f}, {60.0f, 0.0f},
         Palette::kButtonText);
    toggle->setGroup(group);
    // The listener is added last, so nothing done while the row is being set up can call the
    // options panel.
    toggle->onValueChanged().addListener(Ref<engine::Component>(options), operation);
    return toggle;
}

engine::Slider* volumeSlider(GameObject* parent, std::string name, std::string caption,
                             Vector2 position, OptionsPanel* options, const char* operation) {
    // Makes the label before the track because name is still needed here; the box below moves it
    // away. The given position is the label's, and the track hangs 80 below it.
    text(parent, name + "Label", std::move(caption), 52, {900.0f, 70.0f}, position);
    GameObject* track =
        box(parent, std::move(name), {800.0f, 60.0f}, Vector2(position.x, position.y - 80.0f));
    track->addComponent<engine::Image>()->setColor(Palette::kTrack);
    auto* slider = track->addComponent<engine::Slider>();
    GameObject* fillObject = child(track, "Fill");
    auto* fill = fillObject->addComponent<engine::RectTransform>();
    fill->setAnchorMin(Vector2(0.0f, 0.0f));
    fill->setAnchorMax(Vector2(1.0f, 1.0f));
    fill->setSizeDelta(Vector2(0.0f, 0.0f));
    fill->setAnchoredPosition(Vector2(0.0f, 0.0f));
    auto* fillImage = fillObject->addComponent<engine::Image>();
    fillImage->setColor(Palette::kFill);
    fillImage->setRaycastTarget(false);
    slider->fillRect = fill;
    GameObject* handleObject = child(track, "Handle");
    auto* handle = handleObject->addComponent<engine::RectTransform>();
    // Pinned to the middle of the track's right edge, which fits the starting value of 1 and the
    // full fill. The handle is 90 high on a track of 60, so it stands out by 15 above and below.
    handle->setAnchorMin(Vector2(1.0f, 0.5f));
    handle->setAnchorMax(Vector2(1.0f, 0.5f));
    handle->setSizeDelta(Vector2(90.0f, 90.0f));
    handle->setAnchoredPosition(Vector2(0.0f, 0.0f));
    shape(handleObject, "icon_play", Palette::kButton)->setRaycastTarget(false);
    slider->handleRect = handle;
    // Set before the listener is added, so this starting value isn't reported to the options panel
    // as if the player had chosen it.
    slider->setValue(1.0f, false);
    slider->onValueChanged().addListener(Ref<engine::Component>(options), operation);
    return slider;
}

void buildOptions(GameObject* ui) {
    GameObject* p = panel(ui, "CorvantideOptionsMenu", "Options", false, true);
    auto* options = p->addComponent<OptionsPanel>();
    text(p, "ControlsLabel", "Steering", 52, {900.0f, 70.0f}, {0.0f, 670.0f}, Palette::kSoftText);
    // One group for the four modes, so that switching one on switches the others off.
    auto* group = box(p, "ControlModes", {900.0f, 600.0f}, {0.0f, 350.0f})
                      ->addComponent<engine::ToggleGroup>();
    // The rows are children of the group's box, so their positions count from its centre at 350: a
    // row at 210 sits at 560 on the panel. Rows 120 high at steps of 140 leave gaps of 20.
    GameObject* modes = group->gameObject();
    options->directModeToggle = modeToggle(modes, group, "DirectToggle", "Follow the pointer",
                                           {0.0f, 210.0f}, options, "SetDirectMode");
    options->leftRightModeToggle = modeToggle(modes, group, "LeftRightToggle", "Left and right",
                                              {0.0f, 70.0f}, options, "SetLeftRightMode");
    options->circularModeToggle = modeToggle(modes, group, "CircularToggle", "Circle around",
                                             {0.0f, -70.0f}, options, "SetCircularMode");
    options->virtualStickModeToggle =
        modeToggle(modes, group, "VirtualStickToggle", "Virtual stick", {0.0f, -210.0f}, options,
                   "SetVirtualStickMode");
    // The position is that of the caption, so the effects track lies at -100. The music caption
    // follows at -220 and its track at -300, clear of the buttons below.
    options->sfxVolumeSlider =
        volumeSlider(p, "SfxSlider", "Effects", {0.0f, -20.0f}, options, "SetSFXVolume");
    options->musicVolumeSlider =
        volumeSlider(p, "MusicSlider", "Music", {0.0f, -220.0f}, options, "SetMusicVolume");
    button(p, "CreditsButton", "Credits", {-250.0f, -480.0f}, options, "ShowCredits",
           {460.0f, 140.0f});
    options->quitGameButton = button(p, "QuitButton", "Quit round", {250.0f, -480.0f}, options,
                                     "QuitGame", {460.0f, 140.0f});
    closeButton(p, {0.0f, -660.0f});
}

void buildCredits(GameObject* ui) {
    GameObject* p = panel(ui, "CreditsPanel", "Credits", false, true);
    engine::Text* names = text(p, "Names",
                               "Corvantide\n\nA tunnel shooter of the arcade shell\n\n"
                               "Design, code, art and music\nthe arcade team",
                               56, {900.0f, 800.0f}, {0.0f, 150.0f});
    // The line breaks in the text stay as they are; wrapping just catches a line that is wider
    // than the box.
    names->setWordWrap(true);
    closeButton(p, {0.0f, -600.0f});
}

void buildChallenges(GameObject* ui) {
    GameObject* p = panel(ui, "ChallengesMenu", "Challenges", false);
    auto* menu = p->addComponent<ChallengesMenu>();
    menu->progressCountText = text(p, "Progress", "0 / 15", 60, {900.0f, 90.0f}, {0.0f, 690.0f});
    GameObject* list = box(p, "ButtonList", {960.0f, 1000.0f}, {0.0f, 60.0f});
    // Three columns take 3 * 260 + 2 * 40 = 860 of the 960 in width. Fifteen buttons make five
    // rows, 5 * 160 + 4 * 30 = 920 of the 1000 in height, so a further row would no longer fit.
    grid(list, {260.0f, 160.0f}, {40.0f, 30.0f}, 3);
    menu->buttonParent = list->transform();
    // The template, kept inactive; the grid places the copies.
    GameObject* templ = box(list, "ButtonTemplate", {260.0f, 160.0f}, {0.0f, 0.0f});
    shape(templ, SceneBuilding::kButtonImage, Palette::kButton);
    auto* b = templ->addComponent<ChallengeButton>();
    b->button = templ->addComponent<engine::Button>();
    b->button->onClick().addListener(Ref<engine::Component>(b), "ShowChallenge");
    b->nameText = label(templ, "Number", "", 64);
    b->nameText->setColor(Palette::kButtonText);
    // Flush with the top right corner of the button: 95 + 35 = 130 and 45 + 35 = 80 are just half
    // its width and half its height.
    GameObject* done = box(templ, "Completed", {70.0f, 70.0f}, {95.0f, 45.0f});
    shape(done, "icon_star", Color::white)->setRaycastTarget(false);
    b->completedIndicator = done;
    templ->setActive(false);
    menu->buttonTemplate = b;
    closeButton(p, {0.0f, -700.0f});

    // The popup: description, goal icon, start and close.
    GameObject* popup = box(p, "DetailPopup", {960.0f, 1100.0f}, {0.0f, -20.0f});
    shape(popup, SceneBuilding::kPanelImage, Palette::kPopup);
    GameObject* icon = box(popup, "GoalIcon", {220.0f, 220.0f}, {0.0f, 330.0f});
    menu->detailIcon = shape(icon, "enemy_spike", Color::white);
    menu->detailIcon->setRaycastTarget(false);
    menu->goalIcons = {"enemy_spike", "enemy_4", "enemy_6"};
    menu->detailText = text(popup, "Description", "", 56, {860.0f, 400.0f}, {0.0f, 20.0f});
    menu->detailText->setWordWrap(true);
    button(popup, "StartButton", "Start", {0.0f, -280.0f}, menu, "StartChallenge");
    // Bound to the menu and not to a PanelCloser, unlike the panel's own close button: this one is
    // for the popup, not for the whole panel.
    button(popup, "CloseButton", "Close", {0.0f, -440.0f}, menu, "HideChallenge", {460.0f, 130.0f});
    popup->setActive(false);
    menu->detailPopup = popup;
}

void buildShop(GameObject* ui) {
    GameObject* p = panel(ui, "ShopPanel", "Ships", true, true);
    auto* shop = p->addComponent<ShopPanel>();
    // The starting text agrees with shipList: four ships, one of them unlocked from the start.
    shop->progressCountText = text(p, "Progress", "1 / 4", 60, {900.0f, 90.0f}, {0.0f, 690.0f});
    GameObject* list = box(p, "ButtonList", {960.0f, 1100.0f}, {0.0f, 40.0f});
    // Two columns take 2 * 420 + 40 = 880 of the 960 in width, and two rows 2 * 480 + 40 = 1000 of
    // the 1100 in height, which is just enough for four ships.
    grid(list, {420.0f, 480.0f}, {40.0f, 40.0f}, 2);
    shop->buttonParent = list->getComponent<engine::RectTransform>();

    GameObject* templ = box(list, "ButtonTemplate", {420.0f, 480.0f}, {0.0f, 0.0f});
    shape(templ, SceneBuilding::kPanelImage, Palette::kShopCard);
    auto* b = templ->addComponent<ShopButton>();
    b->button = templ->addComponent<engine::Button>();
    b->button->onClick().addListener(Ref<engine::Component>(b), "Press");
    // Smaller than the card by 20 each way, so a rim of 10 stays visible around it. It is made
    // before the icons so that they are drawn on top of it.
    GameObject* selected = box(templ, "Selected", {400.0f, 460.0f}, {0.0f, 0.0f});
    shape(selected, SceneBuilding::kPanelImage, Palette::kSelected)->setRaycastTarget(false);
    b->selectedFill = selected;
    GameObject* iconObject = box(templ, "ShipIcon", {260.0f, 260.0f}, {0.0f, 60.0f});
    b->shipIcon = shape(iconObject, "corvantide_ship_default", Color::white);
    b->shipIcon->setRaycastTarget(false);
    // The play icon, the price and the progress bar are all centred at (0, -150). They show
    // different states of a ship, and ShopButton gets a pointer to each so that it can switch
    // between them.
    GameObject* play = box(templ, "PlayIcon", {110.0f, 110.0f}, {0.0f, -150.0f});
    shape(play, "icon_play", Color::white)->setRaycastTarget(false);
    b->playIcon = play;
    GameObject* lock = box(templ, "LockIcon", {80.0f, 80.0f}, {150.0f, 180.0f});
    shape(lock, "icon_lock", Color::white)->setRaycastTarget(false);
    b->lockIcon = lock;
    GameObject* price = box(templ, "PriceLabel", {360.0f, 100.0f}, {0.0f, -150.0f});
    GameObject* coin = box(price, "Coin", {70.0f, 70.0f}, {-110.0f, 0.0f});
    shape(coin, "icon_coin", Color::white)->setRaycastTarget(false);
    b->priceText = text(price, "Price", "0", 60, {240.0f, 90.0f}, {40.0f, 0.0f});
    b->priceLabel = price;
    GameObject* progress = box(templ, "ProgressBar", {360.0f, 100.0f}, {0.0f, -150.0f});
    b->progressFill = fillBar(progress, "Track", {340.0f, 40.0f}, {0.0f, -20.0f});
    b->progressText = text(progress, "Progress", "0/0", 44, {340.0f, 60.0f}, {0.0f, 30.0f});
    // The group around track and text, so hiding it takes away both; progressFill above is just
    // the moving part inside the track.
    b->progressBar = progress;
    templ->setActive(false);
    shop->buttonTemplate = b;
    closeButton(p, {0.0f, -700.0f});
}

void buildShopInfo(GameObject* ui) {
    GameObject* p = panel(ui, "ShopItemInfoPanel", "Unlock this ship", true, true);
    auto* info = p->addComponent<ShopItemInfoPanel>();
    GameObject* icon = box(p, "GoalIcon", {260.0f, 260.0f}, {0.0f, 380.0f});
    info->icon = shape(icon, "enemy_4", Color::white);
    info->icon->setRaycastTarget(false);
    info->iconElement = icon->getComponent<engine::RectTransform>();
    info->description = text(p, "Description", "", 60, {900.0f, 300.0f}, {0.0f, 80.0f});
    info->description->setWordWrap(true);
    info->fill = fillBar(p, "Track", {800.0f, 60.0f}, {0.0f, -160.0f});
    info->countText = text(p, "Count", "0/0", 60, {800.0f, 90.0f}, {0.0f, -260.0f});
    closeButton(p, {0.0f, -600.0f});
}

void buildFloatingCoins(engine::Scene& scene) {
    GameObject* canvas = SceneBuilding::rootCanvas(scene, "FloatingUI", 5);
    auto* floating = canvas->addComponent<FloatingUI>();
    // Pinned to the top right corner of the canvas: the centre lies 200 in from the right edge,
    // and with half the width, 180, that leaves a margin of 20.
    GameObject* counter =
        box(canvas, "CoinCount", {360.0f, 100.0f}, {-200.0f, -325.0f}, {1.0f, 1.0f});
    shape(counter, SceneBuilding::kButtonImage, Palette::kCoinStrip)->setRaycastTarget(false);
    GameObject* coin = box(counter, "Coin", {80.0f, 80.0f}, {-120.0f, 0.0f});
    shape(coin, "icon_coin", Color::white)->setRaycastTarget(false);
    auto* count = counter->addComponent<CoinCount>();
    count->coinsText = text(counter, "Coins", "0", 64, {220.0f, 100.0f}, {50.0f, 0.0f});
    floating->coinCount = counter;
}

// How the autotest bot plays each panel (tuning values): the menus press a button at
// random, never one that leads out of the game (the store, rating, the cross-promotion
// banner); the head-up display may press pause and the pause panel resumes; the credits
// close. Share is left out while the game has no share picture: without one a share logs
// an error and shares nothing.
void addAutotestTasks(GameObject* ui) {
    // Looks a panel up by the name its build function gave it and uses the result without a check.
    // The panel must therefore exist already, and renaming one means changing the name here too.
    const auto panelObject = [ui](const char* name) {
        return ui->transform()->find(name)->gameObject();
    };
    panelObject("StartPanel")->addComponent<AutotestRandomPick>()->exclusionList = {
        "MoreGamesButton", "ShareButton"};
    // Of the two buttons that buildPause makes, this leaves the one that resumes.
    panelObject("PausePanel")->addComponent<AutotestRandomPick>()->exclusionList = {
        "SettingsButton"};
    panelObject("GameOverPanel")->addComponent<AutotestRandomPick>()->exclusionList = {
        "RateUsButton", "MoreGamesBox", "ShareButton"};
    for (const char* name :
         {"CorvantideOptionsMenu", "ChallengesMenu", "ShopPanel", "ShopItemInfoPanel", "HUDPanel"})
        panelObject(name)->addComponent<AutotestRandomPick>();
    panelObject("CreditsPanel")->addComponent<AutotestJustClose>();
}

}  // namespace

std::vector<std::shared_ptr<ShopItem>> shipList() {
    // The locked ships use one of two ways. arrowShip has a coin cost and a goal left at 1;
    // stingShip and bladeShip cost 0 and have a goal, the key of the tally that counts towards it
    // and an icon for it. New items are made on every call, so a change to an item from one list
    // doesn't show in another.
    const auto ship = [](const char* id, int cost, int goal, const char* icon, bool always,
                         const char* key, const char* goalIcon) {
        auto item = std::make_shared<ShopItem>();
        item->itemID = id;
        item->coinCost = cost;
        item->countGoal = goal;
        item->icon = icon;
        item->alwaysUnlocked = always;
        item->countKey = key;
        item->goalIcon = goalIcon;
        return item;
    };
    return {
        ship("defaultShip", 0, 1, "corvantide_ship_default", true, "", ""),
        ship("arrowShip", Tuning::kArrowShipCost, 1, "corvantide_ship_arrow", false, "", ""),
        ship("stingShip", 0, Tuning::kStingShipGoal, "corvantide_ship_sting", false,
             "enemies killed", "enemy_4"),
        ship("bladeShip", 0, Tuning::kBladeShipGoal, "corvantide_ship_blade", false,
             "spikes destroyed", "enemy_spike"),
    };
}

GameObject* buildPanels(engine::Scene& scene) {
    GameObject* ui = SceneBuilding::rootCanvas(scene, "GameUI", 0);
    ui->addComponent<SubMenuController>();
    // The order of these calls is also the stacking order: a later panel lies over an earlier one,
    // so the ship info appears on top of the ships panel that it belongs to.
    buildMainMenu(ui);
    buildPause(ui);
    buildGameOver(ui);
    buildOptions(ui);
    buildCredits(ui);
    buildChallenges(ui);
    buildShop(ui);
    buildShopInfo(ui);
    // The head-up display stays clear so that the tube shows through it; its contents
    // belong with the ship's controls. Last of the panels, so that it is on top before the
    // menu has parked the others.
    GameObject* hud = SceneBuilding::panel(ui, "HUDPanel", "", Color(0.0f, 0.0f, 0.0f, 0.0f));
    hud->addComponent<CorvantidePanelSettings>()->showCoins = false;
    // The game has its own options and close buttons: the application's shared corner
    // buttons stay hidden on every panel of the game (over the HUD they would stand beside
    // the game's pause button).
    for (PanelMover* panel : ui->getComponentsInChildren<PanelMover>(true)) {
        // A panel that already has these settings keeps its own; a second component is not added.
        // The loop has to come after the last panel is built, or that panel would be missed.
        if (panel->getComponent<UIPanelButtonSettings>() == nullptr)
            panel->gameObject()->addComponent<UIPanelButtonSettings>();
    }
    // Must follow the head-up display, because HUDPanel is among the names it looks up.
    addAutotestTasks(ui);
    buildFloatingCoins(scene);
    return ui;
}

void finishPanels(engine::Scene& scene, CorvantideControl& control) {
    control.shopItems = shipList();

    GameObject* soundObject = scene.createObject("CorvantideSound");
    auto mixer = std::make_shared<engine::AudioMixer>("CorvantideMixer");
    engine::AudioMixerGroup::Ptr sfx = mixer->createGroup("SFX");
    engine::AudioMixerGroup::Ptr music = mixer->createGroup("Music");
    // The parameter names come from CorvantideSound, so the class that uses them and the mixer set
    // up here can't drift apart. Effects and music get a group each so that their volumes can be
    // set separately.
    mixer->exposeVolume(std::string(CorvantideSound::kSfxParameter), sfx);
    mixer->exposeVolume(std::string(CorvantideSound::kMusicParameter), music);
    auto* sound = soundObject->addComponent<CorvantideSound>();
    sound->mixer = mixer;
    sound->sfxGroup = sfx;
    sound->musicGroup = music;
    sound->fallbackFadeDuration = Tuning::kLevelTransitionDuration;
    // Counts from 1 because the number goes into the object and asset names, while the list counts
    // from 0: MusicLayer1 with corvantide_layer1.wav ends up as musicSources[0].
    for (int layer = 1; layer <= 3; ++layer) {
        GameObject* o =
            GameObject::create("MusicLayer" + std::to_string(layer), soundObject->transform());
        auto* source = o->addComponent<engine::AudioSource>();
        source->setClip(engine::AudioClip::loadAsset("sound/corvantide_layer" +
                                                     std::to_string(layer) + ".wav"));
        source->setLoop(true);
        // A layer is silent until its volume is raised. Music volume as a whole is a separate
        // matter, handled by the mixer group that all three layers feed.
        source->setVolume(0.0f);
        source->setOutputAudioMixerGroup(music);
        sound->musicSources.emplace_back(source);
    }
}

}  // namespace Corvantide
